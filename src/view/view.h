// The view transform, the drawing primitives, regeneration and extents.
// All drawing goes to the current window, whose view origin is its drawing
// area's top-left corner.
#pragma once
#include <cstdint>
#include "platform/kit/mplus.h"
#include "view/view_state.h"


// World to pixel, truncated toward zero. Results far outside the screen are
// held at +-(1 << 24) so that they never wrap around onto it; the screen
// layer clips what lies outside.
int world_to_pixel_x(float x);
int world_to_pixel_y(float y);
// Truncation toward zero of an unrounded pixel value, with the same hold.
constexpr float PIXEL_HOLD = static_cast<float>(1 << 24);
inline int truncate_pixel(float value) {
  if (!(value < PIXEL_HOLD)) return 1 << 24;  // NaN as well
  if (value <= -PIXEL_HOLD) return -(1 << 24);
  return static_cast<int>(value);
}

void draw_line_world(float x1, float y1, float x2, float y2, int16_t flags, int16_t colour);
void draw_dashed_line_world(float x1, float y1, float x2, float y2, int16_t flags, int16_t colour);
void draw_xor_line(float x1, float y1, float x2, float y2, int16_t colour);
void draw_arc_world(float cx, float cy, float radius, float start_x, float start_y, float end_x, float end_y,
                    int16_t tag, int16_t colour);
// One character of the stroke font (bit 7 set: overbarred) in a cell of the
// size with its top-left corner at (x, y).
void draw_char(unsigned char c, float size, float x, float y, int16_t colour);
void draw_text_world(float x, float y, const char* text, float size, int16_t orientation, int16_t colour);

// Clears the window and draws it anew: the snap grid when snap is on, then
// every slot's texts, arcs and lines, then the connections' wires.
void regenerate(WindowHandle window);
// The grid points of the snap grid for the window in the current colour:
// the drawing window's rule, or the pad's 0..5 square for any other window.
void draw_grid(WindowHandle window);
