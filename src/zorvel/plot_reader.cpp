/*
 * Parses the editor's plot text into records in one forward pass. read_plot_file takes a keyword,
 * then the reals and the closing integer that keyword calls for, all through one Cursor that also
 * counts lines for error messages. Line breaks are plain white space here, so how a record is laid
 * out over lines is not checked.
 */
#include "plot_reader.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

struct Cursor {
  const char* p;
  const char* end;
  int line;
};

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void skip_white(Cursor* c) {
  while (c->p < c->end && is_white(*c->p)) {
    if (*c->p == '\n') ++c->line;
    ++c->p;
  }
}

// The next word: everything up to white space.
std::string next_word(Cursor* c) {
  skip_white(c);
  const char* start = c->p;
  while (c->p < c->end && !is_white(*c->p)) ++c->p;
  return std::string(start, c->p);
}

// The readers skip white space before they fail, so the line is that of the offending word, or of
// the end of the data.
bool fail(const Cursor& c, const std::string& what, std::string* error) {
  *error = "line " + std::to_string(c.line) + ": " + what;
  return false;
}

bool read_real(Cursor* c, float* value) {
  skip_white(c);
  const char* p = c->p;
  bool negative = false;
  if (p < c->end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  // The sign is taken above, so a second sign, "inf" and "nan" all stop here.
  if (p >= c->end || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
  float parsed = 0;
  auto result = fast_float::from_chars(p, c->end, parsed, fast_float::chars_format::fixed);
  if (result.ptr == p || result.ec != std::errc() || !std::isfinite(parsed)) return false;
  // A number must fill its word: fixed format reads "1e5" as 1 and stops at the e, so the word is
  // refused.
  if (result.ptr < c->end && !is_white(*result.ptr)) return false;
  *value = negative ? -parsed : parsed;
  c->p = result.ptr;
  return true;
}

bool read_integer(Cursor* c, long* value) {
  skip_white(c);
  const char* p = c->p;
  // from_chars accepts a minus but no plus.
  if (p < c->end && *p == '+') ++p;
  long parsed = 0;
  auto result = std::from_chars(p, c->end, parsed);
  if (result.ptr == p || result.ec != std::errc()) return false;
  if (result.ptr < c->end && !is_white(*result.ptr)) return false;
  *value = parsed;
  c->p = result.ptr;
  return true;
}

}  // namespace

bool read_plot_file(const char* data, size_t size, std::vector<PlotRecord>* records, std::string* error) {
  Cursor c = {data, data + (data ? size : 0), 1};
  for (;;) {
    skip_white(&c);
    if (c.p >= c.end) return true;
    const std::string word = next_word(&c);
    PlotRecord record = {};
    int reals;
    if (word == "LINE") {
      reals = 4;
    } else if (word == "ARC") {
      record.arc = true;
      reals = 7;
    } else {
      std::string shown = word.substr(0, 20);
      for (char& ch : shown)
        if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) ch = '?';
      return fail(c, "expected LINE or ARC, found \"" + shown + "\"", error);
    }
    for (int i = 0; i < reals; ++i)
      if (!read_real(&c, &record.v[i])) return fail(c, "expected a number in the " + word + " record", error);
    if (!read_integer(&c, &record.flags))
      return fail(c, std::string("expected the ") + (record.arc ? "tag" : "dot flags") + " of the " + word + " record",
                  error);
    // Reached only with a complete record, so a file cut off in the middle of one adds nothing
    // partial.
    records->push_back(record);
  }
}
