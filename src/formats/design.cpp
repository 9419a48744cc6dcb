// The store copied into a design.
#include "formats/design.h"

#include <set>
#include <string>

#include "store/store.h"

Design design_from_store() {
  Design design;
  std::set<std::string> seen;
  // Slots and connections are numbered from 1, so both loops include the count itself.
  for (int i = 1; i <= drawing_store.component_count; ++i) {
    const ComponentSlot& slot = drawing_store.slots[i];
    // insert reports false for a designation already seen, so the lowest slot wins.
    if (!seen.insert(slot.designation).second) continue;
    design.components.push_back(
        {i, slot.name, slot.designation, slot.definition_file, slot.pin_count, slot.pad_size_code});
  }
  for (int i = 1; i <= drawing_store.connection_count; ++i) {
    const ConnectionRecord& c = drawing_store.connections[i];
    // Connections name their ends by designation, so those of a skipped duplicate fall to the
    // component kept.
    design.connections.push_back({c.source_designation, c.source_pin, c.destination_designation, c.destination_pin});
  }
  return design;
}
