// Pin layout definition files, the file lists, the pad sizes and the symbol
// preview.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

int16_t show_pin_layout(const char* file_name, const char* designation, const char* name);
void list_definition_files();
void list_diagram_files();
// Fills buffer (of capacity bytes) with the matching names of the current
// directory, each lower case and zero-terminated, and a final empty name.
void collect_file_names(const char* pattern, char* buffer, size_t capacity);
int16_t choose_pad_size();
float pad_diameter(int code);
int16_t preview_symbol(const char* file_name);

// The numbers of a definition file as read.
struct PinLayout {
  int rows, columns;
  int unused[3];
  int pin_count;
};
// Reads the first six integers; returns false when the file ends early or
// holds something other than integers there.
bool read_pin_layout_header(const char* data, size_t size, PinLayout* layout);

// A whole definition file: the header, each pin's row and column (held
// within +-32767), then the three layers of rows x columns cell codes.
struct PinCell {
  long row, column;
};
struct PinLayoutContents {
  PinLayout layout;
  std::vector<PinCell> pins;
  std::vector<long> cells;  // layer by layer, row by row
};
// Reads the file; returns false when it ends early or holds something else,
// with what was read before the fault kept.
bool read_pin_layout(const char* data, size_t size, PinLayoutContents* contents);
