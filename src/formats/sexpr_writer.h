// S-expressions as KiCad's files lay them out. A list opens on the line it
// is in, on a line of its own (indented two blanks for each open list), or
// glued to the list before it; atoms and strings follow a blank; a list
// closes where it ends, or on a line of its own. No writer types a bracket,
// a quote or an indent itself.
#pragma once
#include <string>
#include <string_view>

// Lengths in 0.1 micrometre, in which every grid position, pixel and pad
// size of a drawing is exact; written as millimetres.
using SexprLength = long long;
constexpr SexprLength SEXPR_MM = 10000;

enum class SexprPlace {
  SAME_LINE,  // " (token"
  NEW_LINE,   // "\n" and the indent, then "(token"
  GLUED,      // "(token" right after what stands before it
};

struct SexprWriter {
  std::string out;
  int depth = 0;
};

void sexpr_open(SexprWriter* w, std::string_view token, SexprPlace place = SexprPlace::SAME_LINE);
void sexpr_close(SexprWriter* w);
// The closing bracket on a line of its own, at the list's own indent.
void sexpr_close_on_new_line(SexprWriter* w);
// A bare atom: a keyword or a number already in text.
void sexpr_atom(SexprWriter* w, std::string_view atom);
void sexpr_int(SexprWriter* w, long long value);
// A length as millimetres with no trailing zeros ("12.7", "-0.3175", "0").
void sexpr_mm(SexprWriter* w, SexprLength length);
// Text between quotes, escaped as KiCad reads it (sexpr_escaped).
void sexpr_string(SexprWriter* w, std::string_view text);

// The lists most files are made of: (token "text"), (token atom),
// (token X Y) in millimetres.
void sexpr_string_list(SexprWriter* w, std::string_view token, std::string_view text,
                       SexprPlace place = SexprPlace::SAME_LINE);
void sexpr_atom_list(SexprWriter* w, std::string_view token, std::string_view atom,
                     SexprPlace place = SexprPlace::SAME_LINE);
void sexpr_point(SexprWriter* w, std::string_view token, SexprLength x, SexprLength y,
                 SexprPlace place = SexprPlace::SAME_LINE);

// The text written, ended by a line feed; every list must be closed.
std::string sexpr_finish(SexprWriter* w);

// "12.7" for 127000: the millimetres sexpr_mm writes.
std::string sexpr_mm_text(SexprLength length);
// The text between quotes as KiCad reads it: quote and backslash escaped,
// control characters as blanks, bytes that are not UTF-8 taken as Latin-1.
std::string sexpr_escaped(std::string_view text);
// The length of the UTF-8 sequence of a character beyond ASCII starting at
// text[i], or 0 when the bytes there are not one.
size_t utf8_sequence(std::string_view text, size_t i);
