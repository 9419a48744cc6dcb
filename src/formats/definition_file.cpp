// Pin layout definition files as read, and the pad sizes.
#include "formats/definition_file.h"

#include <algorithm>
#include <cctype>

#include "formats/record_lines.h"

namespace {

constexpr long PIN_CELL_LIMIT = 0x7FFF;
constexpr float PAD_DIAMETERS[PAD_SIZE_COUNT] = {0.05f, 0.06f, 0.07f, 0.08f, 0.10f, 0.12f, 0.15f};

// An integer of the definition file: "%d" followed by white space or the
// end, so that "4.5" is not taken as 4 with ".5" left for the next number.
bool read_whole_int(RecordReader* reader, long* value) {
  if (!read_int(reader, value)) return false;
  if (reader->pos < reader->size && !std::isspace(static_cast<unsigned char>(reader->data[reader->pos]))) {
    reader->failed = true;
    return false;
  }
  return true;
}

// The six numbers before the pins. Rows, columns and the pin count must
// make sense too: the pin count is kept in a byte.
bool read_header(RecordReader* reader, PinLayout* layout) {
  long numbers[6];
  for (long& n : numbers)
    if (!read_whole_int(reader, &n)) return false;
  if (numbers[0] < 0 || numbers[1] < 0 || numbers[5] < 0 || numbers[5] > 255) return false;
  if (numbers[0] > 0x7FFF || numbers[1] > 0x7FFF) return false;
  layout->rows = static_cast<int>(numbers[0]);
  layout->columns = static_cast<int>(numbers[1]);
  for (int i = 0; i < 3; ++i) layout->unused[i] = static_cast<int>(numbers[2 + i]);
  layout->pin_count = static_cast<int>(numbers[5]);
  return true;
}

}  // namespace

bool read_pin_layout_header(const char* data, size_t size, PinLayout* layout) {
  RecordReader reader;
  reader_init(&reader, data, size);
  return read_header(&reader, layout);
}

bool read_pin_layout(const char* data, size_t size, PinLayoutContents* contents) {
  *contents = PinLayoutContents{};
  RecordReader reader;
  reader_init(&reader, data, size);
  if (!read_header(&reader, &contents->layout)) return false;
  for (int pin = 1; pin <= contents->layout.pin_count; ++pin) {
    long r, c;
    if (!read_whole_int(&reader, &r) || !read_whole_int(&reader, &c)) return false;
    // Grid cells far beyond any screen are held where the arithmetic stays sound.
    contents->pins.push_back({std::clamp(r, -PIN_CELL_LIMIT, PIN_CELL_LIMIT), std::clamp(c, -PIN_CELL_LIMIT, PIN_CELL_LIMIT)});
  }
  // The cells are kept only as far as the file holds them, so a layout far
  // larger than its file costs no more than the file.
  const long long cells = 3LL * contents->layout.rows * contents->layout.columns;
  for (long long k = 0; k < cells; ++k) {
    long code;
    if (!read_whole_int(&reader, &code)) return false;
    contents->cells.push_back(code);
  }
  return true;
}

unsigned cell_pixels(long code) {
  switch (code & 31) {
    case 2:
    case 11: return CELL_TOP_LEFT | CELL_BOTTOM_LEFT;
    case 3:
    case 9: return CELL_BOTTOM_LEFT | CELL_BOTTOM_RIGHT;
    case 4:
    case 10:
    case 12: return CELL_TOP_LEFT | CELL_BOTTOM_LEFT | CELL_BOTTOM_RIGHT;
    case 5: return CELL_BOTTOM_RIGHT;
    case 6: return CELL_TOP_RIGHT;
    case 7: return CELL_TOP_LEFT;
    case 8: return CELL_BOTTOM_LEFT;
    default: return 0;
  }
}

float pad_diameter(int code) {
  // Codes outside the table come only from files written elsewhere.
  if (code < 0 || code > 6) return 0.0f;
  return PAD_DIAMETERS[code];
}
