// The schematic file: the whole drawing store as plain text, and back.
#include "formats/schematic_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "formats/record_lines.h"
#include "store/store.h"
#include "view/view_state.h"

namespace {

constexpr int MAX_PAD_SIZE_CODE = 6;

// --- Reading. Every count is checked against the store's tables before it
// is used, and a record joins a list only when all of it has been read.

template <class T>
bool read_count(RecordReader* reader, T* count) {
  long value = 0;
  if (!read_int(reader, &value) || value < 0) return false;
  *count = static_cast<T>(value);
  return true;
}

bool read_byte(RecordReader* reader, long low, long high, uint8_t* field) {
  long value = 0;
  if (!read_int(reader, &value) || value < low || value > high) return false;
  *field = static_cast<uint8_t>(value);
  return true;
}

bool read_lines_into(RecordReader* reader, int16_t owner, bool wires) {
  long count = 0;
  if (!read_count(reader, &count)) return false;
  for (long i = 0; i < count; ++i) {
    LineEntity line;
    if (!read_line_record(reader, &line)) return false;
    if (wires)
      add_wire_segment(owner, line.x1, line.y1, line.x2, line.y2, line.flags);
    else
      add_line_entity(owner, line.x1, line.y1, line.x2, line.y2, line.flags);
  }
  return true;
}

// A record cut off after its first string line stays in the store; a string
// it never got is given the stand-in that a save would write for it.
void fill_unread(char* field, int capacity) {
  if (field[0] == '\0') copy_field(field, capacity, STAND_IN_STRING);
}

// *touched tells whether anything of the record reached the store.
bool read_slot_fields(RecordReader* reader, int16_t index, bool* touched) {
  ComponentSlot& slot = drawing_store.slots[index];
  *touched = false;
  if (!read_string_line(reader, slot.name, NAME_CAPACITY)) return false;
  *touched = true;
  // A record cut off before its numbers holds none of an earlier drawing's.
  slot.pin_count = 0;
  slot.pad_size_code = 0;
  if (
      !read_string_line(reader, slot.designation, DESIGNATION_CAPACITY) ||
      !read_string_line(reader, slot.definition_file, DEFINITION_FILE_CAPACITY))
    return false;
  long pad_code = 0;
  if (!read_byte(reader, 0, 255, &slot.pin_count) || !read_int(reader, &pad_code) || pad_code < 0 ||
      pad_code > MAX_PAD_SIZE_CODE)
    return false;
  slot.pad_size_code = static_cast<uint8_t>(pad_code);
  float x1, y1, x2, y2;
  if (!read_real(reader, &x1) || !read_real(reader, &y1) || !read_real(reader, &x2) || !read_real(reader, &y2))
    return false;
  slot.x1 = x1;
  slot.y1 = y1;
  slot.x2 = x2;
  slot.y2 = y2;
  if (!read_lines_into(reader, index, false)) return false;
  long count = 0;
  if (!read_count(reader, &count)) return false;
  for (long i = 0; i < count; ++i) {
    ArcEntity arc;
    if (!read_arc_record(reader, &arc)) return false;
    add_arc_entity(index, arc.cx, arc.cy, arc.start_x, arc.start_y, arc.end_x, arc.end_y, arc.radius, arc.tag);
  }
  if (!read_count(reader, &count)) return false;
  for (long i = 0; i < count; ++i) {
    TextEntity text;
    if (!read_text_record(reader, &text)) return false;
    add_text_entity(index, text.x, text.y, text.text, text.size, text.orientation);
  }
  return true;
}

bool read_slot(RecordReader* reader, int16_t index, bool* touched) {
  if (read_slot_fields(reader, index, touched)) return true;
  if (*touched) {
    ComponentSlot& slot = drawing_store.slots[index];
    fill_unread(slot.designation, DESIGNATION_CAPACITY);
    fill_unread(slot.definition_file, DEFINITION_FILE_CAPACITY);
  }
  return false;
}

bool read_connection(RecordReader* reader, int16_t index, bool* touched) {
  ConnectionRecord& connection = drawing_store.connections[index];
  *touched = false;
  if (!read_string_line(reader, connection.source_designation, DESIGNATION_CAPACITY)) return false;
  *touched = true;
  if (read_string_line(reader, connection.destination_designation, DESIGNATION_CAPACITY) &&
      read_byte(reader, 0, 255, &connection.source_pin) && read_byte(reader, 0, 255, &connection.destination_pin) &&
      read_lines_into(reader, index, true))
    return true;
  fill_unread(connection.destination_designation, DESIGNATION_CAPACITY);
  return false;
}

void append_view_line(std::string* out) {
  append_four_reals(out, view_window.origin_x, view_window.origin_y, view_right(), view_bottom());
}

// The line a save writes for the view in view_window, and the view that
// line reads back as; false when it reads as no view.
bool view_after_save(std::string* line, ViewWindow* view) {
  line->clear();
  append_view_line(line);
  RecordReader reader;
  reader_init(&reader, line->data(), line->size());
  float x1, y1, x2, y2;
  return read_real(&reader, &x1) && read_real(&reader, &y1) && read_real(&reader, &x2) && read_real(&reader, &y2) &&
         view_from_corners(x1, y1, x2, y2, view);
}

// The view line gives the world rectangle. It is taken only when the line a
// save writes for it reads back as a view that saves as the same line: a
// rectangle too thin for three decimals (or one whose far corner moves
// through the scale) would otherwise be saved as a line that the next load
// refuses or reads differently. Otherwise the view stays as it is.
bool read_view(RecordReader* reader) {
  float x1, y1, x2, y2;
  if (!read_real(reader, &x1) || !read_real(reader, &y1) || !read_real(reader, &x2) || !read_real(reader, &y2))
    return false;
  const ViewWindow before = view_window;
  ViewWindow read = view_window;
  std::string first, second;
  bool kept = view_from_corners(x1, y1, x2, y2, &read);
  if (kept) {
    view_window = read;
    ViewWindow saved = view_window;
    kept = view_after_save(&first, &saved);
    if (kept) {
      view_window = saved;
      kept = view_after_save(&second, &saved) && second == first;
    }
  }
  view_window = kept ? read : before;
  return kept;
}

// A count line and the records first..count that it announces, up to the
// table's end. On a failure the table's count covers what reached the store.
bool read_table(RecordReader* reader, int16_t first, long limit, int16_t* table_count,
                bool (*read_record)(RecordReader*, int16_t, bool*), bool* complete) {
  long count = 0;
  if (!read_count(reader, &count)) return false;
  if (count > limit) {
    count = limit;
    *complete = false;
  }
  const int16_t before = *table_count;
  for (int16_t i = first; i <= count; ++i) {
    bool touched = false;
    if (!read_record(reader, i, &touched)) {
      const int16_t reached = touched ? i : static_cast<int16_t>(i - 1);
      *table_count = reached > before ? reached : before;
      return false;
    }
  }
  *table_count = static_cast<int16_t>(count);
  return true;
}

}  // namespace

void append_schematic_head(std::string* out) {
  append_view_line(out);
  append_real_line(out, snap_value);
}

void append_component_block(std::string* out, const ComponentSlot& slot) {
  append_field_line(out, slot.name);
  append_field_line(out, slot.designation);
  append_field_line(out, slot.definition_file);
  append_pair_line(out, slot.pin_count, static_cast<int8_t>(slot.pad_size_code));
  append_four_reals(out, slot.x1, slot.y1, slot.x2, slot.y2);
  append_count_line(out, list_length(slot.lines));
  for (const LineEntity* line = slot.lines.head; line; line = line->next) append_line_record(out, *line);
  append_count_line(out, list_length(slot.arcs));
  for (const ArcEntity* arc = slot.arcs.head; arc; arc = arc->next) append_arc_record(out, *arc);
  append_count_line(out, list_length(slot.texts));
  for (const TextEntity* text = slot.texts.head; text; text = text->next) append_text_record(out, *text);
}

void append_connection_block(std::string* out, const ConnectionRecord& connection) {
  append_field_line(out, connection.source_designation);
  append_field_line(out, connection.destination_designation);
  append_pair_line(out, connection.source_pin, connection.destination_pin);
  append_count_line(out, list_length(connection.wires));
  for (const LineEntity* wire = connection.wires.head; wire; wire = wire->next) append_line_record(out, *wire);
}

std::string format_schematic() {
  std::string out;
  out.reserve(4096);
  append_schematic_head(&out);
  const int components = drawing_store.component_count;
  append_count_line(&out, components);
  for (int i = 0; i <= components; ++i) append_component_block(&out, drawing_store.slots[i]);
  const int connections = drawing_store.connection_count;
  append_count_line(&out, connections);
  for (int i = 1; i <= connections; ++i) append_connection_block(&out, drawing_store.connections[i]);
  return out;
}

// The counts follow what has been read: a slot or connection is counted as
// soon as any of it is in the store, so its records are drawn and freed with
// the rest, and a count beyond the tables is read up to the table's end.
bool parse_schematic(const char* data, size_t size) {
  RecordReader reader;
  reader_init(&reader, data, size);
  bool complete = read_view(&reader);
  if (reader.failed) return false;
  float snap = 0;
  if (!read_real(&reader, &snap)) return false;
  if (snap >= 0)
    snap_value = snap;
  else
    complete = false;

  if (!read_table(&reader, 0, MAX_COMPONENTS, &drawing_store.component_count, read_slot, &complete)) return false;
  if (!read_table(&reader, 1, MAX_CONNECTIONS, &drawing_store.connection_count, read_connection, &complete))
    return false;
  return complete && !reader.cut;
}
