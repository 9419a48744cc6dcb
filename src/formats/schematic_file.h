// The schematic file: the drawing store, the view and the snap value as the
// file's lines, and back. Bytes only: what asks for names and shows boxes is
// in files/schematic_commands.h.
#pragma once
#include <cstddef>
#include <string>

#include "store/store.h"

// The file's bytes for the drawing in the store.
std::string format_schematic();
// The same bytes in their pieces, for a writer that keeps the blocks of
// slots and connections that did not change: the view and snap lines, then
// the count of slots, their blocks, the count of connections and theirs.
void append_schematic_head(std::string* out);
void append_component_block(std::string* out, const ComponentSlot& slot);
void append_connection_block(std::string* out, const ConnectionRecord& connection);
// Reads a schematic into the store (appending, as the load does) and sets
// the view and snap from it. Returns false when the file could not be read
// completely; what was read stays consistent.
bool parse_schematic(const char* data, size_t size);
