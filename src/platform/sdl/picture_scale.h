// Where the program's picture goes in the window and how it is scaled
// there: the largest 4:3 rectangle that fits, each screen pixel first
// repeated a whole number of times and then smoothed down to the final
// size, so edges stay sharp (at most one blended window pixel per edge).
// Kept apart from SDL so the arithmetic can be tested on its own.
#pragma once
#include <cstdint>
#include <vector>

struct PictureRect {
  int x, y, w, h;  // in window-area pixels
};

// The rectangle for a screen screen_w pixels wide (shown 4:3 whatever its
// number of lines) in an area_w x area_h area, centred. integer_only keeps
// to whole multiples of screen_w x (screen_w * 3 / 4) where one fits.
// False when nothing can be shown.
bool picture_rect(int screen_w, int area_w, int area_h, bool integer_only, PictureRect* rect);

// An area pixel to the screen pixel shown there, held to the screen (a
// pointer on the border still points at the edge).
void area_to_screen(const PictureRect& rect, int screen_w, int screen_h, int ax, int ay, int* x, int* y);
// The area pixel in the middle of a screen pixel; maps back to that pixel.
void screen_to_area(const PictureRect& rect, int screen_w, int screen_h, int x, int y, int* ax, int* ay);

// One axis of the scaling: for each output pixel the two screen pixels it
// blends and the weight of the second (0..256).
struct ScaleAxis {
  std::vector<uint16_t> first, second;
  std::vector<uint16_t> weight;
};
void scale_axis(int source, int output, ScaleAxis* axis);

// Scales an indexed picture into 32-bit output pixels through colours (one
// output value per palette index; the blend works on each byte alone, so
// any 32-bit channel order works). rows holds scratch rows between calls.
struct PictureScaler {
  int source_w = 0, source_h = 0, out_w = 0, out_h = 0;
  ScaleAxis across, down;
  std::vector<uint32_t> rows;  // two scaled source rows
  int cached[2] = {-1, -1};
};
void scaler_prepare(PictureScaler* scaler, int source_w, int source_h, int out_w, int out_h);
// out points at the rectangle's top-left output pixel; pitch in pixels.
void scaler_run(PictureScaler* scaler, const uint8_t* pixels, const uint32_t colours[16], uint32_t* out, int pitch);

// Blends two 32-bit pixels byte by byte: weight 0 gives a, 256 gives b.
inline uint32_t blend_pixels(uint32_t a, uint32_t b, uint32_t weight) {
  uint32_t keep = 256 - weight;
  uint32_t low = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  uint32_t high = ((((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight)) & 0xFF00FF00u;
  return low | high;
}
