// The stroke font: 44 glyphs of straight strokes on a 100 x 100 cell, and
// where a character's strokes fall in the world. It draws nothing itself:
// the view draws the strokes it gives.
#pragma once
#include <cstdint>

constexpr int GLYPH_COUNT = 44;
constexpr int STROKE_SLOTS = 12;

struct Stroke {
  uint8_t x1, y1, x2, y2;
};

// What follows, to char_grid, serves the view's own text drawing and its
// kept masks; others take a character's strokes from char_strokes.

// A glyph's strokes over its distinct cell coordinates, each list ascending:
// each end names an x and a y by index, so that a character places each
// coordinate once.
struct GlyphGrid {
  uint8_t x_count, y_count, stroke_count;
  uint8_t xs[2 * STROKE_SLOTS], ys[2 * STROKE_SLOTS];  // hundredths of the cell
  uint8_t ends[STROKE_SLOTS][4];                       // x1, y1, x2, y2 indexes
  double x_cells[2 * STROKE_SLOTS], y_cells[2 * STROKE_SLOTS];  // xs and ys * 0.01
};

struct StrokeFont {
  Stroke glyphs[GLYPH_COUNT][STROKE_SLOTS];
  GlyphGrid grids[GLYPH_COUNT];  // made from glyphs by build_stroke_font
  uint8_t glyph_of[128];         // the character map
};

extern StrokeFont stroke_font;

// The grid of character c's glyph, bit 7 cleared.
inline const GlyphGrid& glyph_grid(unsigned char c) { return stroke_font.grids[stroke_font.glyph_of[c & 0x7F]]; }
// Where a plain character's cell coordinate lies in the world, for a cell of
// the size from at: the font's double arithmetic, rounded once to a float.
inline float cell_coordinate(float at, double cells, float size) { return static_cast<float>(at + cells * size); }

void build_stroke_font();
// Glyph number by the character map and the index of its last stroke
// (strokes - 1; -1 for the blank glyph). c is taken with bit 7 cleared.
void glyph_for_char(unsigned char c, int16_t* glyph, int16_t* last_stroke);

struct WorldStroke {
  float x1, y1, x2, y2;
};
constexpr int CHAR_STROKES_MAX = STROKE_SLOTS + 1;  // an overbarred glyph adds its bar

// The strokes of character c (bit 7 set: overbarred) in a cell of the size
// with its top-left corner at (x, y), in drawing order; returns their count.
int char_strokes(unsigned char c, float size, float x, float y, WorldStroke out[CHAR_STROKES_MAX]);

// The same strokes over the character's distinct world coordinates: stroke
// i runs from (xs[ends[i][0]], ys[ends[i][1]]) to (xs[ends[i][2]],
// ys[ends[i][3]]), the very values char_strokes gives.
constexpr int CHAR_COORDS_MAX = 2 * STROKE_SLOTS + 2;
// Characters of equal shape have the same ends over the same number of
// coordinates; a plain character's coordinates come in ascending order of
// the cell's, the overbarred ones end with the bar's x1, x2 and y.
struct CharGrid {
  int shape;  // the glyph number, plus GLYPH_COUNT when overbarred
  int x_count, y_count, stroke_count;
  float xs[CHAR_COORDS_MAX], ys[CHAR_COORDS_MAX];
  uint8_t ends[CHAR_STROKES_MAX][4];
};
void char_grid(unsigned char c, float size, float x, float y, CharGrid* grid);
