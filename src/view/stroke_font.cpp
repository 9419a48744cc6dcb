/*
 * Turns characters into line strokes for text in the drawing. build_stroke_font copies the
 * constant glyph table into the shared stroke_font, then reduces each glyph to a grid: its
 * distinct x and y values in ascending order, with the stroke ends held as indexes into them.
 * char_grid places such a grid at a position and size, so a coordinate shared by several strokes
 * is computed once, and char_strokes expands the result into separate segments. The build has to
 * run first, because the lookups read stroke_font and not the constant table.
 */
#include "view/stroke_font.h"

#include <algorithm>
#include <cstring>

// Within this file only the build writes it; building again gives the same content.
StrokeFont stroke_font;

namespace {

// Strokes of each glyph in slot order, in hundredths of the cell; slots not
// listed stay 0, and the first all-zero slot ends a glyph.
const Stroke GLYPHS[GLYPH_COUNT][STROKE_SLOTS] = {
    /*  0 0 */ {{60, 0, 80, 22}, {20, 0, 60, 0}, {0, 22, 20, 0}, {0, 22, 0, 67}, {0, 67, 20, 90}, {20, 90, 60, 90}, {80, 67, 60, 90}, {80, 22, 80, 67}, {0, 90, 80, 0}},
    /*  1 1 */ {{40, 0, 40, 90}, {12, 90, 68, 90}, {40, 0, 20, 22}},
    /*  2 2 */ {{0, 22, 20, 0}, {20, 0, 60, 0}, {60, 0, 80, 22}, {0, 90, 80, 90}, {80, 22, 0, 90}},
    /*  3 3 */ {{0, 22, 20, 0}, {20, 0, 60, 0}, {60, 0, 80, 22}, {80, 22, 60, 45}, {60, 45, 80, 67}, {80, 67, 60, 90}, {20, 90, 60, 90}, {0, 67, 20, 90}, {40, 45, 60, 45}},
    /*  4 4 */ {{60, 0, 60, 90}, {0, 45, 64, 45}, {60, 0, 0, 45}},
    /*  5 5 */ {{0, 67, 20, 90}, {20, 90, 60, 90}, {80, 67, 60, 90}, {60, 45, 80, 67}, {0, 45, 60, 45}, {0, 45, 0, 0}, {0, 0, 80, 0}},
    /*  6 6 */ {{60, 0, 80, 22}, {20, 0, 60, 0}, {0, 22, 20, 0}, {0, 22, 0, 67}, {0, 67, 20, 90}, {20, 90, 60, 90}, {80, 67, 60, 90}, {60, 45, 80, 67}, {20, 45, 60, 45}, {20, 45, 0, 67}},
    /*  7 7 */ {{0, 0, 80, 0}, {80, 0, 0, 90}, {28, 45, 52, 45}},
    /*  8 8 */ {{0, 22, 20, 0}, {20, 0, 60, 0}, {60, 0, 80, 22}, {80, 22, 60, 45}, {60, 45, 80, 67}, {80, 67, 60, 90}, {0, 67, 20, 90}, {20, 90, 60, 90}, {20, 45, 60, 45}, {0, 22, 20, 45}, {20, 45, 0, 67}},
    /*  9 9 */ {{20, 45, 60, 45}, {0, 22, 20, 45}, {0, 22, 20, 0}, {20, 0, 60, 0}, {60, 0, 80, 22}, {80, 22, 60, 45}, {60, 45, 20, 90}},
    /* 10 A */ {{0, 90, 0, 22}, {0, 22, 20, 0}, {20, 0, 60, 0}, {60, 0, 80, 22}, {80, 22, 80, 90}, {0, 45, 80, 45}},
    /* 11 B */ {{60, 0, 80, 22}, {80, 22, 60, 45}, {60, 45, 80, 67}, {80, 67, 60, 90}, {60, 90, 0, 90}, {0, 0, 0, 90}, {0, 0, 60, 0}, {0, 45, 60, 45}},
    /* 12 C */ {{60, 0, 80, 22}, {20, 0, 60, 0}, {0, 22, 20, 0}, {0, 22, 0, 67}, {0, 67, 20, 90}, {20, 90, 60, 90}, {80, 67, 60, 90}},
    /* 13 D */ {{0, 0, 0, 90}, {0, 0, 60, 0}, {60, 0, 80, 22}, {80, 67, 60, 90}, {60, 90, 0, 90}, {80, 22, 80, 67}},
    /* 14 E */ {{0, 0, 0, 90}, {0, 45, 60, 45}, {0, 0, 80, 0}, {0, 90, 80, 90}},
    /* 15 F */ {{0, 0, 80, 0}, {0, 0, 0, 90}, {0, 45, 60, 45}},
    /* 16 G */ {{60, 0, 80, 22}, {20, 0, 60, 0}, {0, 22, 20, 0}, {0, 22, 0, 60}, {0, 67, 20, 90}, {20, 90, 60, 90}, {80, 67, 60, 90}, {40, 67, 80, 67}},
    /* 17 H */ {{0, 0, 0, 90}, {0, 45, 80, 45}, {80, 0, 80, 90}},
    /* 18 I */ {{40, 0, 40, 90}, {0, 0, 80, 0}, {0, 90, 80, 90}},
    /* 19 J */ {{0, 67, 20, 90}, {20, 90, 60, 90}, {80, 67, 60, 90}, {80, 0, 80, 67}},
    /* 20 K */ {{0, 0, 0, 90}, {0, 45, 80, 0}, {0, 45, 80, 90}},
    /* 21 L */ {{0, 0, 0, 90}, {0, 90, 80, 90}},
    /* 22 M */ {{0, 0, 0, 90}, {80, 0, 80, 90}, {0, 0, 40, 45}, {40, 45, 80, 0}},
    /* 23 N */ {{0, 0, 0, 90}, {80, 0, 80, 90}, {0, 0, 80, 90}},
    /* 24 O */ {{60, 0, 80, 22}, {20, 0, 60, 0}, {0, 22, 20, 0}, {0, 22, 0, 67}, {0, 67, 20, 90}, {20, 90, 60, 90}, {80, 67, 60, 90}, {80, 22, 80, 67}},
    /* 25 P */ {{0, 0, 0, 90}, {0, 0, 60, 0}, {0, 45, 60, 45}, {60, 0, 80, 22}, {80, 22, 60, 45}},
    /* 26 Q */ {{60, 0, 80, 22}, {20, 0, 60, 0}, {0, 22, 20, 0}, {0, 22, 0, 67}, {0, 67, 20, 90}, {20, 90, 60, 90}, {80, 67, 60, 90}, {80, 22, 80, 67}, {60, 67, 80, 90}},
    /* 27 R */ {{0, 0, 0, 90}, {0, 0, 60, 0}, {0, 45, 60, 45}, {60, 0, 80, 22}, {80, 22, 60, 45}, {40, 45, 80, 90}},
    /* 28 S */ {{60, 0, 80, 22}, {20, 0, 60, 0}, {0, 22, 20, 0}, {0, 22, 20, 45}, {20, 45, 60, 45}, {60, 45, 80, 67}, {80, 67, 60, 90}, {20, 90, 60, 90}, {0, 67, 20, 90}},
    /* 29 T */ {{0, 0, 80, 0}, {40, 0, 40, 90}},
    /* 30 U */ {{0, 0, 0, 67}, {0, 67, 20, 90}, {20, 90, 60, 90}, {60, 90, 80, 67}, {80, 67, 80, 0}},
    /* 31 V */ {{0, 0, 40, 90}, {40, 90, 80, 0}},
    /* 32 W */ {{0, 0, 0, 90}, {80, 0, 80, 90}, {0, 90, 40, 45}, {40, 45, 80, 90}},
    /* 33 X */ {{0, 0, 80, 90}, {0, 90, 80, 0}},
    /* 34 Y */ {{0, 0, 40, 45}, {40, 45, 80, 0}, {40, 45, 40, 90}},
    /* 35 Z */ {{0, 90, 80, 0}, {0, 0, 80, 0}, {0, 90, 80, 90}},
    /* 36 + */ {{40, 22, 40, 67}, {20, 45, 60, 45}},
    /* 37 - */ {{20, 45, 60, 45}},
    /* 38 blank  */ {},
    /* 39 / */ {{80, 0, 0, 90}},
    /* 40 * */ {{0, 0, 80, 90}, {0, 90, 80, 0}, {0, 45, 80, 45}},
    /* 41 , */ {{36, 90, 44, 90}, {44, 90, 44, 82}, {44, 82, 36, 82}, {36, 82, 36, 90}},
    /* 42 ) */ {{50, 0, 80, 0}, {80, 0, 80, 90}, {80, 90, 50, 90}},
    /* 43 ( */ {{30, 0, 0, 0}, {0, 0, 0, 90}, {0, 90, 30, 90}},
};

// Stops at the first all-zero slot or after STROKE_SLOTS, so a glyph that fills its slots needs no
// end marker and the blank glyph gives 0. An all-zero stroke placed in the middle of a glyph would
// hide the strokes after it.
int stroke_count(int glyph) {
  int n = 0;
  while (n < STROKE_SLOTS) {
    const Stroke& s = stroke_font.glyphs[glyph][n];
    if (s.x1 == 0 && s.y1 == 0 && s.x2 == 0 && s.y2 == 0) break;
    ++n;
  }
  return n;
}

// The numbers returned must match the row order of GLYPHS. Letters ignore case: 'b' becomes 'B',
// then 66 - 65 + 10 = 11. Square brackets share the glyphs of the round ones, '.' shares that of
// ',', and whatever has no glyph, the space included, gets the blank one, 38.
int glyph_number(unsigned char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  switch (c) {
    case '+': return 36;
    case '-': return 37;
    case '/': return 39;
    case '*': return 40;
    case ',':
    case '.': return 41;
    case ')':
    case ']': return 42;
    case '(':
    case '[': return 43;
    default: return 38;
  }
}

// The index of value among the first *count of list, added when missing.
uint8_t index_of(uint8_t value, uint8_t* list, uint8_t* count) {
  for (uint8_t i = 0; i < *count; ++i)
    if (list[i] == value) return i;
  // There is no bounds check here. A stroke adds at most two values to a list, so 2 * STROKE_SLOTS
  // is the most it can hold, the size sort_coordinates gives its buffers.
  list[*count] = value;
  return (*count)++;
}

// Sorts the first count values of list ascending and renumbers the ends'
// indexes at k and k + 2 to match.
void sort_coordinates(uint8_t* list, uint8_t count, uint8_t (*ends)[4], int stroke_count, int k) {
  // An end row is x1, y1, x2, y2, so k is 0 to renumber the x indexes and 1 for the y indexes.
  uint8_t sorted[2 * STROKE_SLOTS];
  std::memcpy(sorted, list, count);
  std::sort(sorted, sorted + count);
  // Maps an old index to its sorted one. Glyph 1 meets its x values as 40, 12, 68, 20; sorted they
  // are 12, 20, 40, 68, so rank is 2, 0, 3, 1 and its first stroke's x indexes change from 0, 0 to
  // 2, 2.
  uint8_t rank[2 * STROKE_SLOTS];
  for (uint8_t i = 0; i < count; ++i) rank[i] = static_cast<uint8_t>(std::find(sorted, sorted + count, list[i]) - sorted);
  for (int i = 0; i < stroke_count; ++i) {
    ends[i][k] = rank[ends[i][k]];
    ends[i][k + 2] = rank[ends[i][k + 2]];
  }
  // Overwritten last, since the ranks are worked out from the list's old order.
  std::memcpy(list, sorted, count);
}

void build_grid(int glyph) {
  GlyphGrid& g = stroke_font.grids[glyph];
  // index_of appends at the current counts, so they must be back at 0 or a rebuild would add to
  // the old lists.
  g = GlyphGrid{};
  g.stroke_count = static_cast<uint8_t>(stroke_count(glyph));
  for (int i = 0; i < g.stroke_count; ++i) {
    const Stroke& s = stroke_font.glyphs[glyph][i];
    g.ends[i][0] = index_of(s.x1, g.xs, &g.x_count);
    g.ends[i][1] = index_of(s.y1, g.ys, &g.y_count);
    g.ends[i][2] = index_of(s.x2, g.xs, &g.x_count);
    g.ends[i][3] = index_of(s.y2, g.ys, &g.y_count);
  }
  // Sorting waits until every stroke is indexed, as a later stroke can still add a smaller value.
  sort_coordinates(g.xs, g.x_count, g.ends, g.stroke_count, 0);
  sort_coordinates(g.ys, g.y_count, g.ends, g.stroke_count, 1);
  for (int i = 0; i < g.x_count; ++i) g.x_cells[i] = g.xs[i] * 0.01;
  for (int i = 0; i < g.y_count; ++i) g.y_cells[i] = g.ys[i] * 0.01;
}

}  // namespace

void build_stroke_font() {
  // Comes before the grids, which are built from this copy.
  std::memcpy(stroke_font.glyphs, GLYPHS, sizeof GLYPHS);
  for (int g = 0; g < GLYPH_COUNT; ++g) build_grid(g);
  // Covers the 7-bit codes only, so lookups mask the character with 0x7F.
  for (int c = 0; c < 128; ++c) stroke_font.glyph_of[c] = static_cast<uint8_t>(glyph_number(static_cast<unsigned char>(c)));
}

// Bit 7 is dropped, so an overbarred character gives its plain glyph. *last_stroke is an index,
// not a count: 'T' gives 29 and 1, while a space gives 38 and -1.
void glyph_for_char(unsigned char c, int16_t* glyph, int16_t* last_stroke) {
  int g = glyph_number(c & 0x7F);
  *glyph = static_cast<int16_t>(g);
  *last_stroke = static_cast<int16_t>(stroke_count(g) - 1);
}

// The cell fractions are double constants, as the font was always computed;
// each coordinate is rounded to a 32-bit real once, when it is stored.
void char_grid(unsigned char c, float size, float x, float y, CharGrid* grid) {
  const int glyph = stroke_font.glyph_of[c & 0x7F];
  const GlyphGrid& g = stroke_font.grids[glyph];
  // Overbarred shapes are numbered after the plain ones, keeping the two forms apart: 'A' is 10
  // plain and GLYPH_COUNT + 10 overbarred.
  grid->shape = c & 0x80 ? GLYPH_COUNT + glyph : glyph;
  grid->x_count = g.x_count;
  grid->y_count = g.y_count;
  grid->stroke_count = g.stroke_count;
  for (int i = 0; i < g.x_count; ++i) grid->xs[i] = cell_coordinate(x, g.x_cells[i], size);
  std::memcpy(grid->ends, g.ends, sizeof g.ends);
  if (!(c & 0x80)) {
    for (int i = 0; i < g.y_count; ++i) grid->ys[i] = cell_coordinate(y, g.y_cells[i], size);
    return;
  }
  // Overbarred: the glyph squeezed to 90 % and moved down a tenth of the
  // cell, under a bar along the whole top edge so neighbouring bars join.
  const float d = size * 0.1;
  // With y 0 and size 10, d is 1: a glyph top at fraction 0 lands on 1 and a bottom at 0.9 on
  // about 9.1, so the glyph stays in its cell, clear of the bar at 0.
  for (int i = 0; i < g.y_count; ++i) grid->ys[i] = static_cast<float>(y + d + g.y_cells[i] * size * 0.9);
  // The bar's coordinates go after the glyph's own, so the copied end indexes stay valid. The
  // lists may then no longer be ascending, and the arrays need room for two more x values, one
  // more y and one more stroke.
  const uint8_t bar_x1 = static_cast<uint8_t>(grid->x_count++), bar_x2 = static_cast<uint8_t>(grid->x_count++);
  const uint8_t bar_y = static_cast<uint8_t>(grid->y_count++);
  grid->xs[bar_x1] = x;
  grid->xs[bar_x2] = x + size;
  grid->ys[bar_y] = y;
  uint8_t* bar = grid->ends[grid->stroke_count++];
  bar[0] = bar_x1;
  bar[1] = bar_y;
  bar[2] = bar_x2;
  bar[3] = bar_y;
}

// Returns how many entries of out were filled: 0 for a plain space, 1 for an overbarred one, which
// is the bar alone.
int char_strokes(unsigned char c, float size, float x, float y, WorldStroke out[CHAR_STROKES_MAX]) {
  CharGrid grid;
  char_grid(c, size, x, y, &grid);
  for (int i = 0; i < grid.stroke_count; ++i) {
    const uint8_t* e = grid.ends[i];
    out[i] = {grid.xs[e[0]], grid.ys[e[1]], grid.xs[e[2]], grid.ys[e[3]]};
  }
  return grid.stroke_count;
}
