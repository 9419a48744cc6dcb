// What the screen's rasteriser files share and nobody else calls: the
// framebuffer, the clip and the pen, for writing pixels directly once a
// primitive has been clipped.
#pragma once
#include <cstdint>

struct GrTarget {
  uint8_t* pixels;
  int64_t width;
  int64_t x1, y1, x2, y2;      // the clip, absolute and inclusive; empty when x1 > x2 or y1 > y2
  int64_t origin_x, origin_y;  // the view origin, absolute
  uint8_t colour;              // as stored
  bool xor_mode;
};

// The current target; false when no mode is set.
bool gr_target(GrTarget* target);
// Counts a change of the framebuffer, for gr_change_count.
void gr_note_change();

// Absolute pixels already known to lie inside the clip.
inline void gr_put(const GrTarget& t, int64_t x, int64_t y) {
  uint8_t* p = &t.pixels[y * t.width + x];
  *p = t.xor_mode ? static_cast<uint8_t>(*p ^ t.colour) : t.colour;
}
void gr_put_row(const GrTarget& t, int64_t y, int64_t x1, int64_t x2);  // x1 <= x2
// The set bits of an 8 x 8 mask (bit r * 8 + k: row r, column k) as pixels
// from the absolute corner (x, y), cut to the clip.
void gr_put_mask(const GrTarget& t, int64_t x, int64_t y, uint64_t mask);
// The same from the corner (x, y) relative to the view origin, with the
// pen's colour and write mode, counted as a change; nothing (and no change)
// without a mode. It spares a small shape the setting up of a whole target.
void gr_put_pen_mask(int64_t x, int64_t y, uint64_t mask);
