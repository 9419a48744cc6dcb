// The geometry of a footprint's outline: the pixels a definition file's
// cells set, traced into horizontal and vertical lines and dots, and lines
// clipped around keep-out boxes (the pads). Lengths in 0.1 micrometre.
#pragma once
#include <cstddef>
#include <vector>

#include "formats/definition_file.h"
#include "formats/sexpr_writer.h"

constexpr SexprLength FOOTPRINT_CELL = 12700;  // 0.05 inch, the definition file's grid

struct FootprintSegment {
  SexprLength x1, y1, x2, y2;  // horizontal or vertical (or a point), x1 <= x2 and y1 <= y2
};
struct FootprintBox {
  SexprLength left, top, right, bottom;
};

// The outline as lines through the centres of the pixels the cells set (a
// cell is 2 x 2 pixels): every horizontal and vertical run of two or more
// pixels is a line, a pixel in neither is a dot (a segment of one point).
// Positions relative to (origin_x, origin_y), cell (0, 0)'s centre at 0.
void trace_outline(const PinLayoutContents& layout, SexprLength origin_x, SexprLength origin_y,
                   std::vector<FootprintSegment>* lines, std::vector<FootprintSegment>* dots);

// What is left of a line once the keep-out boxes from index `from` on are
// taken from it (a box's edge is part of it), appended to out; nothing is
// left of a piece that shrinks to a point.
void clip_segment(const FootprintSegment& s, const std::vector<FootprintBox>& keep_out, size_t from,
                  std::vector<FootprintSegment>* out);

// The box grown to hold another.
void grow_box(FootprintBox* box, const FootprintBox& more);

// A length rounded to a multiple of grid, up or down (toward the outside
// for a box's right/bottom or left/top edge).
SexprLength round_to_grid(SexprLength v, SexprLength grid, bool up);
