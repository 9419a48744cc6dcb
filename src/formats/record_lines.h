// The record lines shared by the schematic file and the symbol diagram file,
// and the reader for them: formatted input in which blanks match any run of
// white space and string lines run from their first non-blank character to
// the end of the line.
#pragma once
#include <cstddef>
#include <string>
#include "store/store.h"

// "%d\n", "%5.3f  %5.3f  %5.3f  %5.3f\n" and the three entity records, each
// point moved by (-dx, -dy) (the symbol file writes relative to a corner).
// Line ends are CR LF.
void append_count_line(std::string* out, int count);
void append_real_line(std::string* out, float value);  // "%5.3f\n"
void append_four_reals(std::string* out, float x1, float y1, float x2, float y2);
void append_pair_line(std::string* out, int a, int b);  // "%d  %d\n"
void append_line_record(std::string* out, const LineEntity& line, float dx = 0, float dy = 0);
void append_arc_record(std::string* out, const ArcEntity& arc, float dx = 0, float dy = 0);
// The text record and its string line.
void append_text_record(std::string* out, const TextEntity& text, float dx = 0, float dy = 0);
void append_string_line(std::string* out, const char* text);
// A string field of the schematic or symbol file, written so that the reader
// takes it back: leading white space, which the reader skips, is left out,
// and a string of nothing else is written as the stand-in (an empty line
// would be skipped too, and every later field read one line off).
constexpr const char* STAND_IN_STRING = "?";
void append_field_line(std::string* out, const char* text);

struct RecordReader {
  const char* data;
  size_t size;
  size_t pos;
  bool failed;  // set by the first read that found no value; later reads fail at once
  bool cut;     // set when a string line was longer than its field
};

void reader_init(RecordReader* reader, const char* data, size_t size);
// Like formatted input's %d and %f after skipping white space. Digits beyond
// the range of a long saturate. A real that is not finite (an infinity, a
// NaN, a value beyond the range of a float) is refused like any other text,
// since no coordinate can hold one.
bool read_int(RecordReader* reader, long* value);
bool read_real(RecordReader* reader, float* value);
// Skips white space (blank lines included), takes the rest of the line with
// its line end removed, cut to capacity - 1 characters.
bool read_string_line(RecordReader* reader, char* field, int capacity);

// Entity records as read, before they are appended anywhere.
bool read_line_record(RecordReader* reader, LineEntity* line);
bool read_arc_record(RecordReader* reader, ArcEntity* arc);
// The text record and its string line.
bool read_text_record(RecordReader* reader, TextEntity* text);
