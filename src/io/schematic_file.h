// The schematic file: File > Save Diagram and Load Diagram, and the load at
// start-up.
#pragma once
#include <cstddef>
#include <string>

#include "store/store.h"

void save_schematic(char* file_name);  // asks for a name when it is empty
// The same, telling whether the file was written (false when the user left
// the dialogue or the write failed; the user has been told why).
bool try_save_schematic(char* file_name);
void load_schematic(char* file_name);  // asks for a name when it is empty
long free_clusters_on_drive(const char* path);

// The file's bytes for the drawing in the store.
std::string format_schematic();
// The same bytes in their pieces, for a writer that keeps the blocks of
// slots and connections that did not change: the view and snap lines, then
// the count of slots, their blocks, the count of connections and theirs.
void append_schematic_head(std::string* out);
void append_component_block(std::string* out, const ComponentSlot& slot);
void append_connection_block(std::string* out, const ConnectionRecord& connection);
// Load's reading of a schematic held in memory: into the store, the drawing
// window regenerated, and the message of a file that could not be read
// completely. Returns whether it was complete.
bool load_schematic_bytes(const std::string& contents);
// Reads a schematic into the store (appending, as the load does) and sets
// the view and snap from it. Returns false when the file could not be read
// completely; what was read stays consistent.
bool parse_schematic(const char* data, size_t size);
