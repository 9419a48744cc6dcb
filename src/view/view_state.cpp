/*
 * Keeps the view window and snap value as globals, and measures the drawing store against them.
 * The extents functions walk the component slots, adding each slot's position to its entities' own
 * coordinates. One builds the extents from arcs, lines, text points and wires, and the other then
 * widens that result in place by the texts' full size. Corners are turned into scales and back
 * using the screen layout's maxima, so the layout must be set first.
 */
#include "view/view_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/stroke_font.h"

ViewWindow view_window;
float snap_value;

void compute_extents(float* xmin, float* ymin, float* xmax, float* ymax) {
  // Starting inverted lets the first point set all four sides.
  float x_lo = 1.0E20f, y_lo = 1.0E20f, x_hi = -1.0E20f, y_hi = -1.0E20f;
  auto widen = [&](float x, float y) {
    if (x <= x_lo) x_lo = x;
    if (y <= y_lo) y_lo = y;
    if (x >= x_hi) x_hi = x;
    if (y >= y_hi) y_hi = y;
  };
  const DrawingStore& store = drawing_store;
  for (int s = 0; s <= store.component_count && s < SLOT_COUNT; ++s) {
    const ComponentSlot& slot = store.slots[s];
    const float ox = slot.x1, oy = slot.y1;
    for (const ArcEntity* a = slot.arcs.head; a; a = a->next) {
      widen(ox + a->cx - a->radius, oy + a->cy - a->radius);
      widen(ox + a->cx + a->radius, oy + a->cy + a->radius);
    }
    for (const LineEntity* l = slot.lines.head; l; l = l->next) {
      widen(l->x1 + ox, l->y1 + oy);
      widen(l->x2 + ox, l->y2 + oy);
    }
    for (const TextEntity* t = slot.texts.head; t; t = t->next) widen(ox + t->x, oy + t->y);
  }
  // Connections count from 1, while slots count from 0. Wire ends are world coordinates already,
  // so no offset is added.
  for (int c = 1; c <= store.connection_count && c < CONNECTION_TABLE; ++c)
    for (const LineEntity* w = store.connections[c].wires.head; w; w = w->next) {
      widen(w->x1, w->y1);
      widen(w->x2, w->y2);
    }
  *xmin = x_lo;
  *ymin = y_lo;
  *xmax = x_hi;
  *ymax = y_hi;
}

void widen_extents_by_texts(float* xmin, float* ymin, float* xmax, float* ymax) {
  const DrawingStore& store = drawing_store;
  for (int s = 0; s <= store.component_count && s < SLOT_COUNT; ++s) {
    const ComponentSlot& slot = store.slots[s];
    for (const TextEntity* t = slot.texts.head; t; t = t->next) {
      float x = slot.x1 + t->x, y = slot.y1 + t->y;
      // Five characters of size 2 run 10 units along and 2 across.
      float along = static_cast<float>(std::strlen(t->text)) * t->size;
      float x_end = x + (t->orientation == 1 ? along : t->size);
      float y_end = y + (t->orientation == 1 ? t->size : along);
      *xmin = std::min(*xmin, std::min(x, x_end));
      *ymin = std::min(*ymin, std::min(y, y_end));
      *xmax = std::max(*xmax, std::max(x, x_end));
      *ymax = std::max(*ymax, std::max(y, y_end));
    }
  }
}

float view_right() { return view_window.origin_x + static_cast<float>(screen_layout.max_x) / view_window.scale_x; }
float view_bottom() { return view_window.origin_y + static_cast<float>(screen_layout.max_y) / view_window.scale_y; }

bool view_from_corners(float x1, float y1, float x2, float y2, ViewWindow* view) {
  float scale_x = screen_layout.max_x / (x2 - x1);
  float scale_y = screen_layout.max_y / (y2 - y1);
  // Written as negated comparisons so that NaN corners fail too. The finite test catches sides so
  // short that the quotient overflows. On false, *view is untouched.
  if (!(x2 > x1) || !(y2 > y1) || !std::isfinite(scale_x) || !std::isfinite(scale_y)) return false;
  view->origin_x = x1;
  view->origin_y = y1;
  view->scale_x = scale_x;
  view->scale_y = scale_y;
  return true;
}

void clear_drawing() {
  build_stroke_font();
  reset_store_records();
  // Whole-number scales, from integer quotients, as the view always began.
  view_window.scale_x = static_cast<float>(screen_layout.max_x / 8);
  // The integer division drops the fraction: a max_y of 479 gives 79, not 79.83.
  view_window.scale_y = static_cast<float>(screen_layout.max_y / 6);
  view_window.origin_x = 0.0f;
  view_window.origin_y = 0.0f;
  snap_value = 0.0f;
  drawing_store.connection_count = 0;
  drawing_store.component_count = 0;
}
