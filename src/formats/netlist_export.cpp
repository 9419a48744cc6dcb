// The netlist file: the components and their pin-to-pin connections.
#include "formats/netlist_export.h"

#include <cstdint>
#include <string>

#include "formats/record_lines.h"

namespace {

constexpr int PAD_SIZE_STEP = 32;

}  // namespace

// Each list starts with its count. A component then takes four lines, the last holding pin count
// and pad size; a connection takes four, designation and pin for the source, then for the
// destination.
std::string format_netlist(const Design& design) {
  std::string out;
  append_count_line(&out, static_cast<int>(design.components.size()));
  for (const DesignComponent& c : design.components) {
    append_string_line(&out, c.name.c_str());
    append_string_line(&out, c.designation.c_str());
    append_string_line(&out, c.definition_file.c_str());
    // The code is read as a signed byte before scaling: 2 gives 64, and 0xFF gives -32.
    append_pair_line(&out, c.pin_count, static_cast<int8_t>(c.pad_size_code) * PAD_SIZE_STEP);
  }
  append_count_line(&out, static_cast<int>(design.connections.size()));
  for (const DesignConnection& c : design.connections) {
    append_string_line(&out, c.source_designation.c_str());
    append_count_line(&out, c.source_pin);
    append_string_line(&out, c.destination_designation.c_str());
    append_count_line(&out, c.destination_pin);
  }
  return out;
}
