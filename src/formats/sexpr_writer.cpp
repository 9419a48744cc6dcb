/*
 * Builds S-expression text by appending to one string, while a depth counter tracks the open lists
 * and sets the indent of new lines. The list helpers are made of an open, its items and a close,
 * so they leave the depth as they found it. Text passes through escaping on its way in, and
 * lengths are turned into decimals with integer arithmetic alone, so nothing is rounded.
 */
#include "formats/sexpr_writer.h"

#include <cstdio>

namespace {

void begin_item(SexprWriter* w) { w->out += ' '; }

}  // namespace

size_t utf8_sequence(std::string_view text, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  // Checked before the following bytes are read, so a sequence cut off by the end of the text
  // gives 0.
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  // No overlong forms, no surrogates, nothing beyond U+10FFFF.
  const unsigned char second = static_cast<unsigned char>(text[i + 1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

void sexpr_open(SexprWriter* w, std::string_view token, SexprPlace place) {
  // The first list of a text gets no separator, whatever its place. The indent uses the depth
  // before this list is counted, so a list inside one open list is indented two blanks.
  if (!w->out.empty()) {
    if (place == SexprPlace::NEW_LINE) {
      w->out += '\n';
      w->out.append(static_cast<size_t>(2 * w->depth), ' ');
    } else if (place == SexprPlace::SAME_LINE) {
      w->out += ' ';
    }
  }
  w->out += '(';
  w->out += token;
  ++w->depth;
}

void sexpr_close(SexprWriter* w) {
  w->out += ')';
  --w->depth;
}

// The depth drops first, so that the bracket lines up with the list's opening and not with its
// contents.
void sexpr_close_on_new_line(SexprWriter* w) {
  --w->depth;
  w->out += '\n';
  w->out.append(static_cast<size_t>(2 * w->depth), ' ');
  w->out += ')';
}

void sexpr_atom(SexprWriter* w, std::string_view atom) {
  begin_item(w);
  w->out += atom;
}

void sexpr_int(SexprWriter* w, long long value) { sexpr_atom(w, std::to_string(value)); }

void sexpr_mm(SexprWriter* w, SexprLength length) { sexpr_atom(w, sexpr_mm_text(length)); }

void sexpr_string(SexprWriter* w, std::string_view text) {
  begin_item(w);
  w->out += '"';
  w->out += sexpr_escaped(text);
  w->out += '"';
}

void sexpr_string_list(SexprWriter* w, std::string_view token, std::string_view text, SexprPlace place) {
  sexpr_open(w, token, place);
  sexpr_string(w, text);
  sexpr_close(w);
}

void sexpr_atom_list(SexprWriter* w, std::string_view token, std::string_view atom, SexprPlace place) {
  sexpr_open(w, token, place);
  sexpr_atom(w, atom);
  sexpr_close(w);
}

void sexpr_point(SexprWriter* w, std::string_view token, SexprLength x, SexprLength y, SexprPlace place) {
  sexpr_open(w, token, place);
  sexpr_mm(w, x);
  sexpr_mm(w, y);
  sexpr_close(w);
}

// The swap leaves the writer empty and at depth 0, ready for another text.
std::string sexpr_finish(SexprWriter* w) {
  w->out += '\n';
  std::string text;
  text.swap(w->out);
  w->depth = 0;
  return text;
}

std::string sexpr_mm_text(SexprLength value) {
  const bool negative = value < 0;
  const unsigned long long v = static_cast<unsigned long long>(negative ? -value : value);
  std::string text = (negative ? "-" : "") + std::to_string(v / SEXPR_MM);
  unsigned long long fraction = v % SEXPR_MM;
  if (fraction) {
    char digits[8];
    // Padding to four digits keeps the zeros after the point: 500 becomes "0500" and then ".05",
    // not ".5". The fraction is not zero here, so the trimming stops at a digit.
    std::snprintf(digits, sizeof digits, "%04llu", fraction);
    std::string f = digits;
    while (f.back() == '0') f.pop_back();
    text += "." + f;
  }
  return text;
}

std::string sexpr_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '"' || c == '\\') out += '\\';
      out += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
      ++i;
    } else if (size_t length = utf8_sequence(text, i)) {
      out.append(text, i, length);
      i += length;
    } else {
      // Encodes the single byte as the two-byte UTF-8 form of the Latin-1 character with that
      // code: a lone 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
      ++i;
    }
  }
  return out;
}
