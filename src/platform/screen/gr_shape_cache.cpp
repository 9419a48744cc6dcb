/*
 * Finds or creates a box's shape in the shared map, whose clearing at 1024 entries invalidates
 * pointers handed out earlier.
 */
#include "platform/screen/gr_shape_cache.h"

#include <cstddef>

namespace {

constexpr uint64_t KEPT_HEIGHT_MAX = 4096;
constexpr size_t KEPT_SHAPES_MAX = 1024;

}  // namespace

GrKeptShape* gr_kept_large_shape(uint64_t w, uint64_t h) {
  if (h > KEPT_HEIGHT_MAX) return nullptr;
  auto& other = gr_shape_store().other;
  if (other.size() >= KEPT_SHAPES_MAX) other.clear();
  return &other[w << 32 | h];
}
