// The ellipse shapes the rasteriser keeps by size. The rows' half-widths of
// a box depend on its size alone, so the junction dots and the arcs a
// drawing repeats cost a table look-up a row: small boxes (the dots, arcs of
// a drawing seen whole) in a table, others of screen height in a map that
// starts again when full. For the screen's ellipse files only.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

struct GrKeptShape {
  bool has_flat = false;
  uint64_t u_flat = 0, v_flat = 0;
  std::vector<int32_t> half;  // empty until first used
  // Boxes of up to 8 x 8 pixels (the junction dots): the solid shape and
  // the outline as pixel masks from the box's corner, once made.
  bool masks_made = false;
  uint64_t solid_mask = 0, outline_mask = 0;
};

constexpr uint64_t GR_KEPT_SMALL_SIDE = 64;

struct GrShapeStore {
  GrKeptShape small[GR_KEPT_SMALL_SIDE][GR_KEPT_SMALL_SIDE];
  std::unordered_map<uint64_t, GrKeptShape> other;
};

inline GrShapeStore& gr_shape_store() {
  static GrShapeStore* store = new GrShapeStore;  // lives as long as the program; never freed on purpose
  return *store;
}

// The kept shape of a box whose doubled semi-axes are w and h, from the map.
// nullptr for a box too tall to keep.
GrKeptShape* gr_kept_large_shape(uint64_t w, uint64_t h);

// The same for any box: the small ones straight from the table.
inline GrKeptShape* gr_kept_shape(uint64_t w, uint64_t h) {
  if (w < GR_KEPT_SMALL_SIDE && h < GR_KEPT_SMALL_SIDE) return &gr_shape_store().small[w][h];
  return gr_kept_large_shape(w, h);
}
