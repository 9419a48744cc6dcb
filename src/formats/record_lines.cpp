// The record lines of the schematic and symbol diagram files, and the
// reader that takes them back.
#include "formats/record_lines.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>

namespace {

// "%5.3f": every value with three decimals is at least five characters, so
// the width never pads. The float is converted as its exact double, as
// printf receives it; the digits are printf's, halfway cases included.
void append_real(std::string* out, float value) {
  fmt::format_to(std::back_inserter(*out), FMT_COMPILE("{:.3f}"), static_cast<double>(value));
}

void append_int(std::string* out, long value) { fmt::format_to(std::back_inserter(*out), FMT_COMPILE("{}"), value); }

void append_separator(std::string* out) { out->append("  ", 2); }
void append_line_end(std::string* out) { out->append("\r\n", 2); }

// The white space of formatted input, in the C locale.
bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void skip_white(RecordReader* reader) {
  while (reader->pos < reader->size && is_white(reader->data[reader->pos])) ++reader->pos;
}

bool fail(RecordReader* reader) {
  reader->failed = true;
  return false;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }


int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// A hexadecimal real after its "0x": digits, an optional point and digits,
// an optional binary exponent "p[+-]digits". Rounded once, to nearest even,
// subnormals included. Returns where the number ends (p itself when there
// are no digits); a value beyond a float's range comes back as infinity.
const char* parse_hex_real(const char* p, const char* end, float* value) {
  uint64_t mantissa = 0;  // the first 60 significant bits
  bool sticky = false;    // a nonzero digit beyond them
  long exponent = 0;      // binary exponent of mantissa's last bit
  bool any_digit = false, seen_point = false;
  for (; p < end; ++p) {
    if (*p == '.' && !seen_point) {
      seen_point = true;
      continue;
    }
    if (!is_hex_digit(*p)) break;
    any_digit = true;
    const int digit = hex_value(*p);
    if (mantissa >> 56) {
      sticky |= digit != 0;
      if (!seen_point) exponent += 4;
    } else {
      mantissa = mantissa << 4 | static_cast<unsigned>(digit);
      if (seen_point) exponent -= 4;
    }
  }
  if (!any_digit) return nullptr;
  if (p < end && (*p == 'p' || *p == 'P')) {
    const char* q = p + 1;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (q < end && is_digit(*q)) {
      long e = 0;
      for (; q < end && is_digit(*q); ++q)
        if (e < 100000) e = e * 10 + (*q - '0');
      exponent += negative ? -e : e;
      p = q;
    }
  }
  if (mantissa == 0) {
    *value = 0;
    return p;
  }
  int top = 63;
  while (!(mantissa >> top)) --top;
  const long top_exponent = top + exponent;
  if (top_exponent > 127) {
    *value = INFINITY;
    return p;
  }
  // The weight of the last bit kept: 24 bits for a normal float, fewer
  // below 2^-126, none at all below half the smallest subnormal.
  long last = top_exponent - 23;
  if (last < -149) last = -149;
  const long drop = last - exponent;
  uint64_t kept = mantissa;
  if (drop > 0) {
    if (drop > 63) {  // the whole mantissa lies below half the last bit
      *value = 0;
      return p;
    }
    const uint64_t rest = mantissa & ((uint64_t{1} << drop) - 1);
    const uint64_t half = uint64_t{1} << (drop - 1);
    kept = mantissa >> drop;
    if (rest > half || (rest == half && (sticky || (kept & 1)))) ++kept;
  } else {
    kept = mantissa << -drop;
  }
  *value = std::ldexp(static_cast<float>(kept), static_cast<int>(last));
  return p;
}

// The numbers these files hold are mostly short decimals ("12.345"): with
// at most 2^24 as digits and ten decimals, both are exact floats and one
// division rounds the value correctly, as the general parser would. Null
// for anything else (exponents, long digits), which the general parser takes.
const char* parse_short_decimal(const char* p, const char* end, float* value) {
  static constexpr float POWERS[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  uint32_t digits = 0;
  int decimals = -1;  // -1 before the point
  bool any = false;
  for (; p < end; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<uint32_t>(c - '0');
      if (digits > (1u << 24)) return nullptr;
      any = true;
      if (decimals >= 0 && ++decimals > 10) return nullptr;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
  }
  if (!any || (p < end && (*p == 'e' || *p == 'E'))) return nullptr;
  *value = static_cast<float>(digits) / POWERS[decimals < 0 ? 0 : decimals];
  return p;
}

}  // namespace

void append_count_line(std::string* out, int count) {
  append_int(out, count);
  append_line_end(out);
}

void append_real_line(std::string* out, float value) {
  append_real(out, value);
  append_line_end(out);
}

void append_four_reals(std::string* out, float x1, float y1, float x2, float y2) {
  append_real(out, x1);
  append_separator(out);
  append_real(out, y1);
  append_separator(out);
  append_real(out, x2);
  append_separator(out);
  append_real(out, y2);
  append_line_end(out);
}

void append_pair_line(std::string* out, int a, int b) {
  append_int(out, a);
  append_separator(out);
  append_int(out, b);
  append_line_end(out);
}

void append_line_record(std::string* out, const LineEntity& line, float dx, float dy) {
  append_real(out, line.x1 - dx);
  append_separator(out);
  append_real(out, line.y1 - dy);
  append_separator(out);
  append_real(out, line.x2 - dx);
  append_separator(out);
  append_real(out, line.y2 - dy);
  append_separator(out);
  append_int(out, line.flags);
  append_line_end(out);
}

void append_arc_record(std::string* out, const ArcEntity& arc, float dx, float dy) {
  const float fields[7] = {arc.cx - dx,      arc.cy - dy,    arc.radius,    arc.start_x - dx,
                           arc.start_y - dy, arc.end_x - dx, arc.end_y - dy};
  for (float value : fields) {
    append_real(out, value);
    append_separator(out);
  }
  append_int(out, arc.tag);
  append_line_end(out);
}

void append_text_record(std::string* out, const TextEntity& text, float dx, float dy) {
  append_real(out, text.x - dx);
  append_separator(out);
  append_real(out, text.y - dy);
  append_separator(out);
  append_real(out, text.size);
  append_separator(out);
  append_int(out, text.orientation);
  append_line_end(out);
  append_field_line(out, text.text);
}

void append_string_line(std::string* out, const char* text) {
  out->append(text);
  append_line_end(out);
}

void append_field_line(std::string* out, const char* text) {
  while (is_white(*text)) ++text;
  append_string_line(out, *text ? text : STAND_IN_STRING);
}

void reader_init(RecordReader* reader, const char* data, size_t size) {
  reader->data = data;
  reader->size = data ? size : 0;
  reader->pos = 0;
  reader->failed = false;
  reader->cut = false;
}

bool read_int(RecordReader* reader, long* value) {
  if (reader->failed) return false;
  skip_white(reader);
  const char* p = reader->data + reader->pos;
  const char* end = reader->data + reader->size;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p >= end || !is_digit(*p)) return fail(reader);
  // Digits past the range of a long saturate rather than wrap.
  unsigned long long magnitude = 0;
  const unsigned long long limit = negative ? static_cast<unsigned long long>(LONG_MAX) + 1 : LONG_MAX;
  for (; p < end && is_digit(*p); ++p) {
    if (magnitude <= limit) magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
  }
  if (magnitude > limit) magnitude = limit;
  *value = negative ? static_cast<long>(0 - magnitude) : static_cast<long>(magnitude);
  reader->pos = static_cast<size_t>(p - reader->data);
  return true;
}

bool read_real(RecordReader* reader, float* value) {
  if (reader->failed) return false;
  skip_white(reader);
  const char* start = reader->data + reader->pos;
  const char* end = reader->data + reader->size;
  const char* p = start;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p >= end) return fail(reader);
  // Infinities and NaNs are numbers to formatted input, but no coordinate
  // can be one: they are refused like any other text (and no number starts
  // with these letters).
  const char first = *p;
  if (first == 'i' || first == 'I' || first == 'n' || first == 'N' || first == '+' || first == '-')
    return fail(reader);
  float parsed = 0;
  const char* stop = nullptr;
  if (first == '0' && end - p >= 3 && (p[1] == 'x' || p[1] == 'X') &&
      (is_hex_digit(p[2]) || (p[2] == '.' && end - p >= 4 && is_hex_digit(p[3])))) {
    stop = parse_hex_real(p + 2, end, &parsed);
  } else if (!(stop = parse_short_decimal(p, end, &parsed))) {
    // Too small for a float gives zero or the nearest subnormal; too large
    // gives an infinity, refused below.
    auto result = fast_float::from_chars(p, end, parsed, fast_float::chars_format::general);
    if (result.ec != std::errc()) return fail(reader);
    stop = result.ptr;
  }
  if (!stop || stop == p) return fail(reader);
  if (!std::isfinite(parsed)) return fail(reader);
  *value = negative ? -parsed : parsed;
  reader->pos = static_cast<size_t>(stop - reader->data);
  return true;
}

bool read_string_line(RecordReader* reader, char* field, int capacity) {
  if (reader->failed) return false;
  skip_white(reader);
  if (reader->pos >= reader->size) return fail(reader);
  const char* start = reader->data + reader->pos;
  const char* end = reader->data + reader->size;
  const char* line_end = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(end - start)));
  const char* next = line_end ? line_end + 1 : end;
  if (!line_end) line_end = end;
  // The line end is CR LF in the files written here; a bare LF is accepted.
  if (line_end > start && line_end[-1] == '\r') --line_end;
  size_t length = static_cast<size_t>(line_end - start);
  // A zero byte cannot be part of a text held as a C string; a line with one
  // is damage (an empty string would not even write back as a line).
  if (std::memchr(start, '\0', length)) return fail(reader);
  if (capacity <= 0) return fail(reader);
  if (length > static_cast<size_t>(capacity - 1)) {
    length = static_cast<size_t>(capacity - 1);
    reader->cut = true;
  }
  std::memcpy(field, start, length);
  field[length] = '\0';
  reader->pos = static_cast<size_t>(next - reader->data);
  return true;
}

bool read_line_record(RecordReader* reader, LineEntity* line) {
  long flags = 0;
  LineEntity read = {};
  if (!read_real(reader, &read.x1) || !read_real(reader, &read.y1) || !read_real(reader, &read.x2) ||
      !read_real(reader, &read.y2) || !read_int(reader, &flags))
    return false;
  read.flags = static_cast<int16_t>(flags);
  *line = read;
  return true;
}

bool read_arc_record(RecordReader* reader, ArcEntity* arc) {
  long tag = 0;
  ArcEntity read = {};
  if (!read_real(reader, &read.cx) || !read_real(reader, &read.cy) || !read_real(reader, &read.radius) ||
      !read_real(reader, &read.start_x) || !read_real(reader, &read.start_y) || !read_real(reader, &read.end_x) ||
      !read_real(reader, &read.end_y) || !read_int(reader, &tag))
    return false;
  read.tag = static_cast<int16_t>(tag);
  *arc = read;
  return true;
}

bool read_text_record(RecordReader* reader, TextEntity* text) {
  long orientation = 0;
  TextEntity read = {};
  if (!read_real(reader, &read.x) || !read_real(reader, &read.y) || !read_real(reader, &read.size) ||
      !read_int(reader, &orientation) || !read_string_line(reader, read.text, TEXT_CAPACITY))
    return false;
  read.orientation = static_cast<uint8_t>(orientation);
  *text = read;
  return true;
}
