// The rasteriser's mask path: small shapes as 8 x 8 pixel masks (bit
// r * 8 + k: row r, column k) from their corner, and a table of fixed size
// that keeps such masks by a key, for callers whose shapes repeat at other
// places (the view's characters, the screen's arcs). Speed alone: every
// mask draws what the shape's own primitive would.
#pragma once
#include <cstdint>

// The pixels gr_line_batch sets for lines spanning less than 8 x 8 pixels,
// as an 8 x 8 mask (bit r * 8 + k: row r, column k) from the corner of their
// smallest x and y; false when they span more. The screen is not touched, so
// a caller may keep the mask of lines that repeat at other places.
bool gr_line_mask(const int (*ends)[4], int count, int* corner_x, int* corner_y, uint64_t* mask);
// Whether gr_put_line_mask draws what gr_line_batch would: a mode is set,
// the write mode is replace and the style solid.
bool gr_line_mask_drawable();
// Draws a gr_line_mask result with its corner at (x, y) in the current
// colour, the current point left at (end_x, end_y): the last line's end.
void gr_put_line_mask(int x, int y, uint64_t mask, int end_x, int end_y);

// A mask kept by its key. Keys carry GR_MASK_KEPT, so an empty entry
// matches none.
constexpr uint64_t GR_MASK_KEPT = uint64_t(1) << 63;
struct GrKeptMask {
  uint64_t key, mask;
};

// 2^Bits kept masks, an entry replaced when another key lands on it.
template <int Bits>
struct GrMaskTable {
  GrKeptMask entries[1 << Bits];
  GrKeptMask& entry(uint64_t key) { return entries[(key * 0x9E3779B97F4A7C15ull) >> (64 - Bits)]; }
};
