// Masks of small characters by their shape and steps, kept for the view's
// texts. When each of a character's pixel columns is the one before it or
// the next (likewise its rows), its shape and which coordinates step fix
// every end relative to the first column and row, so its strokes' pixels
// are the same mask wherever it lies and at whatever zoom. Speed alone, and
// for the view's text drawing only.
#pragma once
#include <cstdint>

#include "platform/screen/gr_masks.h"
#include "view/stroke_font.h"

// The key: shape, then a bit per coordinate after the first, set where it
// steps: the bit of column i at CHAR_X_STEP_SHIFT + i and of row i at
// CHAR_Y_STEP_SHIFT + i; GR_MASK_KEPT on top.
constexpr int CHAR_X_STEP_SHIFT = 6, CHAR_Y_STEP_SHIFT = 31;
static_assert(2 * GLYPH_COUNT <= 1 << (CHAR_X_STEP_SHIFT + 1) &&
                  CHAR_X_STEP_SHIFT + CHAR_COORDS_MAX <= CHAR_Y_STEP_SHIFT + 1 &&
                  CHAR_Y_STEP_SHIFT + CHAR_COORDS_MAX <= 63,
              "the key's fields overlap");

// False when a step is not 0 or 1.
bool char_mask_key(int shape, int x_count, int y_count, const int* px, const int* py, uint64_t* key);

// A character's strokes over its coordinates' pixels, and the key of the
// mask that stands for them (0 when none can).
struct CharPixels {
  int shape, x_count, y_count, stroke_count;
  uint64_t key;
  const uint8_t (*ends)[4];
  int px[CHAR_COORDS_MAX], py[CHAR_COORDS_MAX];
};

// The pixels are left for the caller: filling them here would cost as much.
inline void set_shape(CharPixels* c, int shape, int x_count, int y_count, int stroke_count,
                      const uint8_t (*ends)[4]) {
  c->shape = shape;
  c->x_count = x_count;
  c->y_count = y_count;
  c->stroke_count = stroke_count;
  c->ends = ends;
}

inline void char_ends(const CharPixels& c, int (*ends)[4]) {
  for (int i = 0; i < c.stroke_count; ++i) {
    const uint8_t* e = c.ends[i];
    ends[i][0] = c.px[e[0]];
    ends[i][1] = c.py[e[1]];
    ends[i][2] = c.px[e[2]];
    ends[i][3] = c.py[e[3]];
  }
}

// The kept masks; an entry is made by char_mask_make when its key is missing.
inline GrMaskTable<11>& char_mask_table() {
  static GrMaskTable<11> table;  // zero-initialised: every entry empty
  return table;
}
// The mask of the character's strokes, kept under *entry; false when the
// strokes span more than a mask.
bool char_mask_make(const CharPixels& c, GrKeptMask* entry);

// Draws the character's strokes from its kept mask, making the mask when
// missing; false when the character has none. Inline: it runs for every
// character of every text, and mostly finds its mask.
inline bool draw_char_mask(const CharPixels& c) {
  const uint64_t key = c.key;
  if (!key) return false;
  GrKeptMask& kept = char_mask_table().entry(key);
  if (kept.key != key && !char_mask_make(c, &kept)) return false;
  // Every coordinate is some stroke's end, so the first column and row
  // (the smallest, the steps being upward) are the mask's corner.
  const uint8_t* last = c.ends[c.stroke_count - 1];
  gr_put_line_mask(c.px[0], c.py[0], kept.mask, c.px[last[2]], c.py[last[3]]);
  return true;
}
