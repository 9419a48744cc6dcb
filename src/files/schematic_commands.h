// File > Save Diagram and Load Diagram, and the load at start-up: the
// schematic file's dialogues.
#pragma once
#include <string>

void save_schematic(char* file_name);  // asks for a name when it is empty
// The same, telling whether the file was written (false when the user left
// the dialogue or the write failed; the user has been told why).
bool try_save_schematic(char* file_name);
void load_schematic(char* file_name);  // asks for a name when it is empty
long free_clusters_on_drive(const char* path);

// Load's reading of a schematic held in memory: into the store, the drawing
// window regenerated, and the message of a file that could not be read
// completely. Returns whether it was complete.
bool load_schematic_bytes(const std::string& contents);
