// Pin layout definition files as read, and the pad sizes a component can
// have. The component editor shows them; the KiCad export makes footprints
// of them.
#pragma once
#include <cstddef>
#include <vector>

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

// The pixels a cell code sets of its cell's 2 x 2 (only its low 5 bits count).
constexpr unsigned CELL_TOP_LEFT = 1, CELL_TOP_RIGHT = 2, CELL_BOTTOM_LEFT = 4, CELL_BOTTOM_RIGHT = 8;
unsigned cell_pixels(long code);

constexpr int PAD_SIZE_COUNT = 7;
// The diameter in inches of a pad size code 0 to 6; 0 for any other code.
float pad_diameter(int code);
