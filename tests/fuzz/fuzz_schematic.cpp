// Reads arbitrary bytes as a schematic file. The store must stay consistent
// whatever was read, and whatever was read, whole or not, must save as a
// file that reads back whole into the same drawing: the same values to the
// file's three decimals, and the same bytes when saved again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/record_lines.h"
#include "formats/schematic_file.h"
#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/new_diagram.h"
#include "view/view.h"

namespace {

template <class T>
void check_list(const EntityList<T>& list) {
  const T* previous = nullptr;
  for (const T* r = list.head; r; r = r->next) {
    if (r->prev != previous) abort();
    previous = r;
  }
  if (list.tail != previous) abort();
}

void check_store() {
  const DrawingStore& s = drawing_store;
  if (s.component_count < 0 || s.component_count > MAX_COMPONENTS) abort();
  if (s.connection_count < 0 || s.connection_count > MAX_CONNECTIONS) abort();
  for (int i = 0; i < SLOT_COUNT; ++i) {
    check_list(s.slots[i].lines);
    check_list(s.slots[i].arcs);
    check_list(s.slots[i].texts);
    if (i > s.component_count && (s.slots[i].lines.head || s.slots[i].arcs.head || s.slots[i].texts.head)) abort();
  }
  for (int i = 1; i < CONNECTION_TABLE; ++i) {
    check_list(s.connections[i].wires);
    if (i > s.connection_count && s.connections[i].wires.head) abort();
  }
}

// The drawing as a list of its values, reals as the file writes them, read
// from the store itself rather than from the saved bytes.
struct Values {
  std::vector<std::string> fields;
  void real(float v) {
    std::string s;
    append_real_line(&s, v);
    fields.push_back(s);
  }
  void number(long v) { fields.push_back(std::to_string(v)); }
  void text(const char* t) { fields.push_back(std::string("'") + t); }
  void line(const LineEntity& l) {
    real(l.x1), real(l.y1), real(l.x2), real(l.y2), number(l.flags);
  }
};

Values drawing_values() {
  Values v;
  v.real(view_window.origin_x), v.real(view_window.origin_y), v.real(view_right()), v.real(view_bottom());
  v.real(snap_value);
  v.number(drawing_store.component_count);
  for (int i = 0; i <= drawing_store.component_count; ++i) {
    const ComponentSlot& s = drawing_store.slots[i];
    v.text(s.name), v.text(s.designation), v.text(s.definition_file);
    v.number(s.pin_count), v.number(s.pad_size_code);
    v.real(s.x1), v.real(s.y1), v.real(s.x2), v.real(s.y2);
    for (const LineEntity* l = s.lines.head; l; l = l->next) v.line(*l);
    v.number(-1);
    for (const ArcEntity* a = s.arcs.head; a; a = a->next) {
      v.real(a->cx), v.real(a->cy), v.real(a->radius), v.real(a->start_x), v.real(a->start_y);
      v.real(a->end_x), v.real(a->end_y), v.number(a->tag);
    }
    v.number(-2);
    for (const TextEntity* t = s.texts.head; t; t = t->next) {
      v.real(t->x), v.real(t->y), v.real(t->size), v.number(t->orientation), v.text(t->text);
    }
    v.number(-3);
  }
  v.number(drawing_store.connection_count);
  for (int i = 1; i <= drawing_store.connection_count; ++i) {
    const ConnectionRecord& c = drawing_store.connections[i];
    v.text(c.source_designation), v.text(c.destination_designation);
    v.number(c.source_pin), v.number(c.destination_pin);
    for (const LineEntity* w = c.wires.head; w; w = w->next) v.line(*w);
    v.number(-4);
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  screen_layout.max_x = 639;
  screen_layout.max_y = 479;
  clear_drawing();
  parse_schematic(reinterpret_cast<const char*>(data), size);
  check_store();
  const Values read = drawing_values();
  const std::string saved = format_schematic();
  free_all_records();
  clear_drawing();
  if (!parse_schematic(saved.data(), saved.size())) abort();
  check_store();
  if (drawing_values().fields != read.fields) abort();
  if (format_schematic() != saved) abort();
  free_all_records();
  if (store_records_held() != 0) abort();  // a record no list holds
  return 0;
}
