// Reads arbitrary bytes as a pin layout definition file with the reader the
// component editor's preview uses, pins and layout cells included, and makes
// the KiCad footprint of what was read whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "components/definition_files.h"
#include "formats/kicad_export.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  PinLayout header{};
  const bool header_read = read_pin_layout_header(bytes, size, &header);
  PinLayoutContents contents;
  const bool whole = read_pin_layout(bytes, size, &contents);
  const PinLayout& layout = contents.layout;
  // The header the editor checks is the one the preview draws from.
  if (header_read && (header.rows != layout.rows || header.columns != layout.columns ||
                      header.pin_count != layout.pin_count))
    abort();
  if (!header_read && (!contents.pins.empty() || !contents.cells.empty() || whole)) abort();
  // An accepted header always fits the component record's byte.
  if (layout.pin_count < 0 || layout.pin_count > 255 || layout.rows < 0 || layout.columns < 0) abort();
  if (contents.pins.size() > static_cast<size_t>(layout.pin_count)) abort();
  for (const PinCell& pin : contents.pins)
    if (pin.row < -0x7FFF || pin.row > 0x7FFF || pin.column < -0x7FFF || pin.column > 0x7FFF) abort();
  const unsigned long long cells = 3ULL * static_cast<unsigned>(layout.rows) * static_cast<unsigned>(layout.columns);
  if (contents.cells.size() > cells) abort();
  if (!contents.cells.empty() && contents.pins.size() != static_cast<size_t>(layout.pin_count)) abort();
  if (whole && (contents.pins.size() != static_cast<size_t>(layout.pin_count) || contents.cells.size() != cells))
    abort();
  if (whole) {
    // One pad for each pin, and a footprint that ends where it should.
    const std::string footprint = format_kicad_footprint("F", "F.DEF", contents, pad_diameter(size % 7));
    size_t pads = 0;
    for (size_t at = footprint.find("(pad \""); at != std::string::npos; at = footprint.find("(pad \"", at + 1)) ++pads;
    if (pads != contents.pins.size() || footprint.compare(footprint.size() - 2, 2, ")\n") != 0) abort();
  }
  return 0;
}
