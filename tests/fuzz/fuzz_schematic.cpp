// Reads arbitrary bytes as a schematic file. The store must stay consistent
// whatever was read, and a file read whole must write out and read back to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "io/schematic_file.h"
#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/new_diagram.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  screen_layout.max_x = 639;
  screen_layout.max_y = 479;
  clear_drawing();
  bool whole = parse_schematic(reinterpret_cast<const char*>(data), size);
  check_store();
  // An empty string field writes an empty line, which the reader skips by
  // design; only files without one can be expected to come back whole. The
  // view line is left out: its far corner is recomputed through the scale.
  std::string first = format_schematic();
  if (whole && first.find("\n\r\n") == std::string::npos) {
    free_all_records();
    clear_drawing();
    if (!parse_schematic(first.data(), first.size())) abort();
    std::string second = format_schematic();
    if (second.substr(second.find('\n')) != first.substr(first.find('\n'))) abort();
  }
  free_all_records();
  return 0;
}
