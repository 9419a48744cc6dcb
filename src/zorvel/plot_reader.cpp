#include "plot_reader.h"

#include <fast_float/fast_float.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A number is read from its word: sign, then a digit or a point; fixed
// notation, finite, and nothing after it but white space.
bool read_real(const std::string& word, float* value) {
  const char* p = word.data();
  const char* end = p + word.size();
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  if (p >= end || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
  float parsed = 0;
  auto result = fast_float::from_chars(p, end, parsed, fast_float::chars_format::fixed);
  if (result.ptr != end || result.ec != std::errc() || !std::isfinite(parsed)) return false;
  *value = negative ? -parsed : parsed;
  return true;
}

bool read_integer(const std::string& word, long* value) {
  const char* p = word.data();
  const char* end = p + word.size();
  if (p < end && *p == '+') ++p;
  long parsed = 0;
  auto result = std::from_chars(p, end, parsed);
  if (result.ptr == p || result.ptr != end || result.ec != std::errc()) return false;
  *value = parsed;
  return true;
}

// A word longer than this is no keyword and no number the editor writes;
// it is judged by its start, so that a file of one endless word (a device
// read as a file) is never held whole.
constexpr size_t LONGEST_WORD = 4096;

// The reader's place in the file between pieces: the word being read, the
// record being filled and which of its fields comes next.
struct Parser {
  Parser(const PlotRecordSink& sink, std::string* why) : take(sink), error(why) {}
  const PlotRecordSink& take;
  std::string* error;
  int line = 1;       // of the next character
  int word_line = 1;  // where the word began
  std::string word;
  bool in_word = false;
  PlotRecord record = {};
  int field = -1;  // -1: the keyword; then the reals; then the flags
  int reals = 0;

  bool fail(const std::string& what) {
    *error = "line " + std::to_string(word_line) + ": " + what;
    return false;
  }

  const char* kind() const { return record.arc ? "ARC" : "LINE"; }

  bool fail_field() {
    if (field < reals) return fail(std::string("expected a number in the ") + kind() + " record");
    return fail(std::string("expected the ") + (record.arc ? "tag" : "dot flags") + " of the " + kind() + " record");
  }

  bool take_word() {
    if (field < 0) {
      record = {};
      if (word == "LINE") {
        reals = 4;
      } else if (word == "ARC") {
        record.arc = true;
        reals = 7;
      } else {
        std::string shown = word.substr(0, 20);
        for (char& ch : shown)
          if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) ch = '?';
        return fail("expected LINE or ARC, found \"" + shown + "\"");
      }
      field = 0;
      return true;
    }
    if (field < reals) {
      if (!read_real(word, &record.v[field])) return fail_field();
      ++field;
      return true;
    }
    if (!read_integer(word, &record.flags)) return fail_field();
    take(record);
    field = -1;
    return true;
  }

  bool feed(const char* p, const char* end) {
    for (; p < end; ++p) {
      const char c = *p;
      if (is_white(c)) {
        if (in_word) {
          in_word = false;
          if (!take_word()) return false;
          word.clear();
        }
        if (c == '\n') ++line;
        continue;
      }
      if (!in_word) {
        in_word = true;
        word_line = line;
      }
      // Too long to be right: a keyword fails on it, a number by its place.
      if (word.size() == LONGEST_WORD) return field < 0 ? take_word() : fail_field();
      word.push_back(c);
    }
    return true;
  }

  // The end of the file: a word it ends, and a record it cuts short.
  bool finish() {
    if (in_word) {
      in_word = false;
      if (!take_word()) return false;
    }
    if (field < 0) return true;
    word_line = line;
    return fail_field();
  }
};

}  // namespace

bool read_plot_records(const char* data, size_t size, const PlotRecordSink& take, std::string* error) {
  Parser parser(take, error);
  return (!data || parser.feed(data, data + size)) && parser.finish();
}

bool read_plot_records_from(int fd, const PlotRecordSink& take, std::string* error, int* read_error) {
  *read_error = 0;
  Parser parser(take, error);
  std::vector<char> piece(1 << 16);
  for (;;) {
    const ssize_t n = read(fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *read_error = errno;
      *error = std::strerror(errno);
      return false;
    }
    if (n == 0) return parser.finish();
    if (!parser.feed(piece.data(), piece.data() + n)) return false;
  }
}

bool read_plot_file(const char* data, size_t size, std::vector<PlotRecord>* records, std::string* error) {
  return read_plot_records(data, size, [records](const PlotRecord& r) { records->push_back(r); }, error);
}

PlotSource records_of(const std::vector<PlotRecord>& records) {
  return [&records](const PlotRecordSink& take, std::string*) {
    for (const PlotRecord& r : records) take(r);
    return true;
  };
}
