// Tracing a definition file's outline and clipping it around the pads.
#include "formats/footprint_geometry.h"

#include <algorithm>

namespace {

// Draws a definition file's cells onto a pixel grid, reads straight runs off it and cuts lines
// back around boxes. trace_outline gathers lines by row, then by column, and marks their pixels so
// that the rest become dots. clip_segment takes a line and splits it at one box after another by
// recursion. The two box helpers stand alone, and nothing here keeps state between calls.
constexpr SexprLength HALF_PIXEL = FOOTPRINT_CELL / 4;  // a cell is 2 x 2 pixels

}  // namespace

void trace_outline(const PinLayoutContents& layout, SexprLength origin_x, SexprLength origin_y,
                   std::vector<FootprintSegment>* lines, std::vector<FootprintSegment>* dots) {
  const size_t rows = static_cast<size_t>(layout.layout.rows), columns = static_cast<size_t>(layout.layout.columns);
  const size_t layer = rows * columns;
  if (layer == 0) return;
  const size_t width = 2 * columns, height = 2 * rows;
  std::vector<unsigned char> set(width * height, 0);
  for (size_t k = 0; k < layout.cells.size(); ++k) {
    // k % layer folds all layers onto one grid, so a pixel set in any of them counts.
    const size_t l = (k % layer) / columns, j = k % columns;
    const unsigned pixels = cell_pixels(layout.cells[k]);
    if (pixels & CELL_TOP_LEFT) set[(2 * l) * width + 2 * j] = 1;
    if (pixels & CELL_TOP_RIGHT) set[(2 * l) * width + 2 * j + 1] = 1;
    if (pixels & CELL_BOTTOM_LEFT) set[(2 * l + 1) * width + 2 * j] = 1;
    if (pixels & CELL_BOTTOM_RIGHT) set[(2 * l + 1) * width + 2 * j + 1] = 1;
  }
  // Pixel p of a row or column has its centre a quarter cell before or after
  // its cell's centre: (2p - 1) half pixels from cell 0's centre.
  auto x_of = [&](size_t p) { return (2 * static_cast<SexprLength>(p) - 1) * HALF_PIXEL - origin_x; };
  // Pixel 0 lies at -3175, pixel 1 at 3175 and pixel 2 at 9525, before the origin is taken off.
  auto y_of = [&](size_t p) { return (2 * static_cast<SexprLength>(p) - 1) * HALF_PIXEL - origin_y; };
  std::vector<unsigned char> in_line(set.size(), 0);
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width;) {
      size_t end = x;
      while (end < width && set[y * width + end]) ++end;
      // A run of one pixel stays unmarked: the other direction may still take it into a line, else
      // it ends as a dot.
      if (end - x >= 2) {
        lines->push_back({x_of(x), y_of(y), x_of(end - 1), y_of(y)});
        for (size_t k = x; k < end; ++k) in_line[y * width + k] = 1;
      }
      // An unset pixel leaves end at x, so step on by one or the loop would not finish.
      x = end > x ? end : x + 1;
    }
  for (size_t x = 0; x < width; ++x)
    for (size_t y = 0; y < height;) {
      size_t end = y;
      while (end < height && set[end * width + x]) ++end;
      if (end - y >= 2) {
        lines->push_back({x_of(x), y_of(y), x_of(x), y_of(end - 1)});
        for (size_t k = y; k < end; ++k) in_line[k * width + x] = 1;
      }
      y = end > y ? end : y + 1;
    }
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width; ++x)
      if (set[y * width + x] && !in_line[y * width + x]) dots->push_back({x_of(x), y_of(y), x_of(x), y_of(y)});
}

void clip_segment(const FootprintSegment& s, const std::vector<FootprintBox>& keep_out, size_t from,
                  std::vector<FootprintSegment>* out) {
  for (size_t k = from; k < keep_out.size(); ++k) {
    const FootprintBox& b = keep_out[k];
    if (s.x2 < b.left || s.x1 > b.right || s.y2 < b.top || s.y1 > b.bottom) continue;
    const bool horizontal = s.y1 == s.y2;
    const SexprLength lo = horizontal ? s.x1 : s.y1, hi = horizontal ? s.x2 : s.y2;
    const SexprLength cut_lo = horizontal ? b.left : b.top, cut_hi = horizontal ? b.right : b.bottom;
    auto piece = [&](SexprLength a, SexprLength z) {
      return horizontal ? FootprintSegment{a, s.y1, z, s.y2} : FootprintSegment{s.x1, a, s.x2, z};
    };
    // The recursion goes on at k + 1: earlier boxes missed the whole line, and the piece still
    // touches box k at the cut, so testing that box again would never end.
    if (lo < cut_lo) clip_segment(piece(lo, cut_lo), keep_out, k + 1, out);
    if (hi > cut_hi) clip_segment(piece(cut_hi, hi), keep_out, k + 1, out);
    return;
  }
  if (s.x1 != s.x2 || s.y1 != s.y2) out->push_back(s);
}

void grow_box(FootprintBox* box, const FootprintBox& more) {
  box->left = std::min(box->left, more.left);
  box->top = std::min(box->top, more.top);
  box->right = std::max(box->right, more.right);
  box->bottom = std::max(box->bottom, more.bottom);
}

SexprLength round_to_grid(SexprLength v, SexprLength grid, bool up) {
  // Division truncates toward zero, so the result may lie on the wrong side of v: with grid 100,
  // -250 gives -200, which is right for up and goes on to -300 for down; 250 gives 200, and 300
  // for up.
  SexprLength q = v / grid * grid;
  if (up && q < v) q += grid;
  if (!up && q > v) q -= grid;
  return q;
}
