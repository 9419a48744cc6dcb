// KiCad 6 library symbols: the picture of a component (or of a free arc)
// in library coordinates, written alike into NAME.kicad_sym and the
// schematic's own copy, and the symbol library table.
#pragma once
#include <string>
#include <vector>

#include "formats/sexpr_writer.h"

// Library coordinates: 0.1 micrometre, y up.
struct LibraryPoint {
  SexprLength x, y;
};
struct LibraryLine {
  LibraryPoint a, b;
};
struct LibraryArc {
  LibraryPoint start, mid, end;
};
struct LibraryCircle {
  LibraryPoint centre;
  SexprLength radius;
  bool filled = false;  // a line's dot at its end
};
struct LibraryText {
  std::string text;  // KiCad text
  LibraryPoint at;   // the start of its baseline
  bool vertical;     // reading upward
  SexprLength size;
};
struct LibraryPin {
  std::string number;
  LibraryPoint at;  // the connection point
  int angle;        // towards the body: 0 right, 90 up, 180 left, 270 down
};

struct LibrarySymbol {
  std::string reference_prefix;  // "R", "#G"
  bool graphic = false;          // off the BOM and the board
  bool pin_numbers_shown = false;
  std::vector<LibraryLine> lines;
  std::vector<LibraryArc> arcs;
  std::vector<LibraryCircle> circles;
  std::vector<LibraryText> texts;
  std::vector<LibraryPin> pins;
};

// A text that tells two symbols apart: equal for equal pictures and pins.
std::string library_symbol_key(const LibrarySymbol& symbol);

// What a symbol holds after its name, as the schematic's copy lays it out;
// its units are named after name, which has no nickname.
std::string library_symbol_body(const LibrarySymbol& symbol, const std::string& name);
// The symbol as (symbol "FULL_NAME" BODY) on a line of its own.
void write_library_symbol(SexprWriter* w, const std::string& full_name, const std::string& body);

// NAME.kicad_sym: the symbols under their names.
std::string format_symbol_library(const std::vector<std::string>& bodies, const std::vector<std::string>& names);

// sym-lib-table: the nickname for ${KIPRJMOD}/NAME.kicad_sym.
std::string format_symbol_library_table(const std::string& name);
