// Pin layout definition files, the file lists, the pad sizes and the symbol
// preview.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/definition_file.h"

int16_t show_pin_layout(const char* file_name, const char* designation, const char* name);
void list_definition_files();
void list_diagram_files();
// Fills buffer (of capacity bytes) with the matching names of the current
// directory, each lower case and zero-terminated, and a final empty name.
void collect_file_names(const char* pattern, char* buffer, size_t capacity);
int16_t choose_pad_size();
int16_t preview_symbol(const char* file_name);
