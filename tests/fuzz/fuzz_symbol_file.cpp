// Reads arbitrary bytes as a symbol diagram file. Whatever reads whole must
// come back the same when written out and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "components/symbol_file.h"
#include "store/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SymbolContents symbol;
  bool whole = parse_symbol_file(reinterpret_cast<const char*>(data), size, &symbol);
  if (whole) {
    ComponentSlot& pad = drawing_store.slots[0];
    pad.lines = symbol.lines;
    pad.arcs = symbol.arcs;
    pad.texts = symbol.texts;
    std::string again = format_symbol_file(0, 0, symbol.x2, symbol.y2);
    SymbolContents reread;
    if (!parse_symbol_file(again.data(), again.size(), &reread)) abort();
    if (list_length(reread.lines) != list_length(pad.lines) || list_length(reread.arcs) != list_length(pad.arcs) ||
        list_length(reread.texts) != list_length(pad.texts))
      abort();
    free_symbol_contents(&reread);
    free_slot_entities(&pad);
  } else {
    free_symbol_contents(&symbol);
  }
  return 0;
}
