/*
 * Packs a small character's shape and pixel steps into one key, and builds the stroke mask stored
 * under that key.
 */
#include "view/char_masks.h"

bool char_mask_key(int shape, int x_count, int y_count, const int* px, const int* py, uint64_t* key) {
  uint64_t k = static_cast<uint64_t>(shape);
  for (int i = 1; i < x_count; ++i) {
    // Widened to 64 bits so that far-apart coordinates cannot overflow the subtraction.
    const int64_t step = int64_t(px[i]) - px[i - 1];
    if (step < 0 || step > 1) return false;
    // Column 1 owns bit 7, column 2 bit 8.
    k |= static_cast<uint64_t>(step) << (CHAR_X_STEP_SHIFT + i);
  }
  for (int i = 1; i < y_count; ++i) {
    const int64_t step = int64_t(py[i]) - py[i - 1];
    if (step < 0 || step > 1) return false;
    k |= static_cast<uint64_t>(step) << (CHAR_Y_STEP_SHIFT + i);
  }
  *key = k | GR_MASK_KEPT;
  return true;
}

bool char_mask_make(const CharPixels& c, GrKeptMask* entry) {
  int ends[CHAR_STROKES_MAX][4];
  char_ends(c, ends);
  int corner_x, corner_y;
  uint64_t mask;
  // On failure *entry keeps its old key and mask.
  if (!gr_line_mask(ends, c.stroke_count, &corner_x, &corner_y, &mask)) return false;
  *entry = GrKeptMask{c.key, mask};
  return true;
}
