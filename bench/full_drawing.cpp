/*
 * Fills the global drawing store with a synthetic drawing whose every coordinate and pin number
 * follows from an index by plain arithmetic, so each run works on the same data.
 * build_full_drawing empties the store, fills the component slots and then the connections, whose
 * wires are routed from the corners of the slots already placed. set_up_bench_screen prepares the
 * screen and window and ends by clearing the drawing, so it has to come before build_full_drawing,
 * not after.
 */
#include "full_drawing.h"

#include <cstdio>

#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/new_diagram.h"

namespace {

constexpr int GRID_COLUMNS = 20;
constexpr float PITCH = 0.4f;
constexpr float BODY = 0.3f;

void fill_component(int16_t slot) {
  ComponentSlot& s = drawing_store.slots[slot];
  char text[NAME_CAPACITY];
  std::snprintf(text, sizeof text, "COMP%03d", slot);
  copy_field(s.name, NAME_CAPACITY, text);
  std::snprintf(text, sizeof text, "U%d", slot);
  copy_field(s.designation, DESIGNATION_CAPACITY, text);
  copy_field(s.definition_file, DEFINITION_FILE_CAPACITY, "DIP14.DEF");
  s.pad_size_code = 1;
  s.pin_count = 14;
  // Slots count from 1, so the grid's first cell stays empty. Slot 45 falls in column 5, row 2,
  // with its corner at (2.1, 0.9); the pitch leaves 0.1 between bodies.
  s.x1 = 0.1f + static_cast<float>(slot % GRID_COLUMNS) * PITCH;
  s.y1 = 0.1f + static_cast<float>(slot / GRID_COLUMNS) * PITCH;
  s.x2 = s.x1 + BODY;
  s.y2 = s.y1 + BODY;
  // Coordinates relative to the slot's first corner, as the store keeps them.
  for (int i = 0; i < FULL_DRAWING_LINES_PER_COMPONENT; ++i) {
    // The cast keeps the division from truncating to 0; t runs from 0 to just under BODY.
    float t = static_cast<float>(i) / FULL_DRAWING_LINES_PER_COMPONENT * BODY;
    if (i % 2)
      add_line_entity(slot, t, 0, t, BODY, static_cast<int16_t>(i % 7 == 0 ? DOT_AT_START : 0));
    else
      add_line_entity(slot, 0, t, BODY, BODY - t, 0);
  }
  for (int i = 0; i < FULL_DRAWING_ARCS_PER_COMPONENT; ++i) {
    // The largest radius, 0.13 at i = 11, is below half of BODY, so the curves stay inside the
    // body.
    float r = 0.02f + 0.01f * static_cast<float>(i);
    float c = BODY * 0.5f;
    if (i % 2)
      add_arc_entity(slot, c, c, 0, 0, 0, 0, r, 0);
    else
      add_arc_entity(slot, c, c, c + r, c, c, c - r, r, 0);
  }
  for (int i = 0; i < FULL_DRAWING_TEXTS_PER_COMPONENT; ++i) {
    std::snprintf(text, sizeof text, "%d", i + 1);
    add_text_entity(slot, 0.02f + 0.035f * static_cast<float>(i), 0.02f, text, 0.03f, static_cast<int16_t>(i % 2));
  }
}

void fill_connection(int16_t index) {
  ConnectionRecord& c = drawing_store.connections[index];
  // Index 1 joins U2 to U8. At multiples of MAX_COMPONENTS both formulas give 1, and the
  // connection runs from U1 to itself.
  int from = 1 + index % MAX_COMPONENTS, to = 1 + (index * 7) % MAX_COMPONENTS;
  char designation[DESIGNATION_CAPACITY + 8];
  std::snprintf(designation, sizeof designation, "U%d", from);
  copy_field(c.source_designation, DESIGNATION_CAPACITY, designation);
  std::snprintf(designation, sizeof designation, "U%d", to);
  copy_field(c.destination_designation, DESIGNATION_CAPACITY, designation);
  c.source_pin = static_cast<uint8_t>(1 + index % 14);
  // The source pin changes at each index, the destination pin at every 14th: index 30 gives pin 3
  // at both ends. Both stay within 1 to 14, the pin_count of the slots.
  c.destination_pin = static_cast<uint8_t>(1 + (index / 14) % 14);
  const ComponentSlot& a = drawing_store.slots[from];
  const ComponentSlot& b = drawing_store.slots[to];
  float ax = a.x2, ay = a.y1 + 0.02f * c.source_pin, bx = b.x1, by = b.y1 + 0.02f * c.destination_pin;
  float mid = (ax + bx) * 0.5f;
  add_wire_segment(index, ax, ay, mid, ay, 0);
  add_wire_segment(index, mid, ay, mid, by, DOT_AT_END);
  add_wire_segment(index, mid, by, bx, by, 0);
  // The route is complete after three segments; this short stub brings the count to four.
  add_wire_segment(index, bx, by, bx, by + 0.01f, 0);
}

}  // namespace

void build_full_drawing() {
  free_all_records();
  reset_store_records();
  for (int16_t slot = 1; slot <= MAX_COMPONENTS; ++slot) fill_component(slot);
  drawing_store.component_count = MAX_COMPONENTS;
  for (int16_t index = 1; index <= MAX_CONNECTIONS; ++index) fill_connection(index);
  drawing_store.connection_count = MAX_CONNECTIONS;
}

void set_up_bench_screen() {
  gr_reset();
  mplus_reset();
  mplus_set_video_mode(18);
  screen_layout_for_mode(18, &screen_layout);
  screen_layout.drawing_window = mplus_base_window_create(0, 18, screen_layout.max_x, screen_layout.max_y - 18, 2,
                                                          3, screen_layout.background_colour);
  clear_drawing();
}
