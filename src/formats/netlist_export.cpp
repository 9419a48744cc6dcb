// The netlist file: the components and their pin-to-pin connections.
#include "formats/netlist_export.h"

#include <cstring>
#include <string>

#include "formats/record_lines.h"
#include "store/store.h"

namespace {

constexpr int PAD_SIZE_STEP = 32;

}  // namespace

bool first_with_designation(int slot) {
  for (int earlier = 1; earlier < slot; ++earlier)
    if (std::strcmp(drawing_store.slots[earlier].designation, drawing_store.slots[slot].designation) == 0)
      return false;
  return true;
}

std::string format_netlist() {
  std::string out;
  int distinct = 0;
  for (int i = 1; i <= drawing_store.component_count; ++i)
    if (first_with_designation(i)) ++distinct;
  append_count_line(&out, distinct);
  for (int i = 1; i <= drawing_store.component_count; ++i) {
    if (!first_with_designation(i)) continue;
    const ComponentSlot& slot = drawing_store.slots[i];
    append_string_line(&out, slot.name);
    append_string_line(&out, slot.designation);
    append_string_line(&out, slot.definition_file);
    append_pair_line(&out, slot.pin_count, static_cast<int8_t>(slot.pad_size_code) * PAD_SIZE_STEP);
  }
  append_count_line(&out, drawing_store.connection_count);
  for (int i = 1; i <= drawing_store.connection_count; ++i) {
    const ConnectionRecord& connection = drawing_store.connections[i];
    append_string_line(&out, connection.source_designation);
    append_count_line(&out, connection.source_pin);
    append_string_line(&out, connection.destination_designation);
    append_count_line(&out, connection.destination_pin);
  }
  return out;
}
