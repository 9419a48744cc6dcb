// Reads arbitrary bytes as the head of a pin layout definition file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "components/definition_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PinLayout layout{};
  if (read_pin_layout_header(reinterpret_cast<const char*>(data), size, &layout)) {
    // An accepted header always fits the component record's byte.
    if (layout.pin_count < 0 || layout.pin_count > 255 || layout.rows < 0 || layout.columns < 0) abort();
  }
  return 0;
}
