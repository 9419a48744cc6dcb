/*
 * Turns a symbol's lines, arcs, circles, texts and pins into the S-expression text of a KiCad
 * library symbol. The body, all that follows the name, is laid out once as a string; a full name
 * is put before it later, so one body serves under a plain name or one with a nickname. The key
 * takes a separate path and compares pictures without laying out any body. No state is kept
 * between calls: text goes to a writer that is local or the caller's.
 */
#include "formats/kicad_symbols.h"

#include "formats/kicad_export.h"

namespace {

constexpr SexprLength FIELD_SIZE = 12700;  // 1.27 mm

// Width 0 and the colour 0 0 0 0 leave both to KiCad's defaults; "outline" fills a shape with its
// stroke's colour.
void write_stroke_lists(SexprWriter* w, bool filled) {
  sexpr_open(w, "stroke");
  sexpr_open(w, "width");
  sexpr_int(w, 0);
  sexpr_close(w);
  sexpr_atom_list(w, "type", "default");
  sexpr_open(w, "color");
  for (int i = 0; i < 4; ++i) sexpr_int(w, 0);
  sexpr_close(w);
  sexpr_close(w);
  sexpr_open(w, "fill");
  sexpr_atom_list(w, "type", filled ? "outline" : "none");
  sexpr_close(w);
}

// Every line, arc and circle has the same stroke and fill: made once a
// symbol and spliced in.
std::string stroke_lists(bool filled = false) {
  SexprWriter once;
  once.depth = 1;
  write_stroke_lists(&once, filled);
  return once.out;
}

void write_font(SexprWriter* w, SexprLength size) {
  sexpr_open(w, "font");
  sexpr_point(w, "size", size, size);
  sexpr_close(w);
}

// The ids 0 to 3 are KiCad's own for Reference, Value, Footprint and Datasheet, so a key and its
// id must stay paired. The three zeros are x, y and angle: the field sits at the symbol's origin.
void write_property(SexprWriter* w, const char* key, const std::string& value, int id, bool hidden) {
  sexpr_open(w, "property", SexprPlace::NEW_LINE);
  sexpr_string(w, key);
  sexpr_string(w, value);
  sexpr_open(w, "id");
  sexpr_int(w, id);
  sexpr_close(w);
  sexpr_open(w, "at");
  sexpr_int(w, 0);
  sexpr_int(w, 0);
  sexpr_int(w, 0);
  sexpr_close(w);
  sexpr_open(w, "effects", SexprPlace::NEW_LINE);
  write_font(w, FIELD_SIZE);
  if (hidden) sexpr_atom(w, "hide");
  sexpr_close(w);
  sexpr_close(w);
}

void write_xy(SexprWriter* w, const char* token, LibraryPoint p) { sexpr_point(w, token, p.x, p.y); }

}  // namespace

// The name is no part of the key, so equal pictures match whatever they are called. Order counts:
// the same lines listed in another order give another key. Each number takes eight bytes, so a
// symbol "R" with nothing in it has 1 + 1 + 2 + 5 * 8 = 44 bytes, and one line adds 32. The bytes
// are binary, zeros included, so compare the whole string and not its C string.
std::string library_symbol_key(const LibrarySymbol& s) {
  // The numbers' bytes as they are, each list after its length.
  std::string key = s.reference_prefix;
  key += '\0';
  key += static_cast<char>(s.graphic);
  key += static_cast<char>(s.pin_numbers_shown);
  auto num = [&](long long v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  auto text = [&](const std::string& t) {
    // The size goes first so that a text's bytes cannot be taken for the numbers that follow it.
    num(static_cast<long long>(t.size()));
    key += t;
  };
  num(static_cast<long long>(s.lines.size()));
  for (const LibraryLine& l : s.lines) {
    num(l.a.x);
    num(l.a.y);
    num(l.b.x);
    num(l.b.y);
  }
  num(static_cast<long long>(s.arcs.size()));
  for (const LibraryArc& a : s.arcs)
    for (const LibraryPoint& p : {a.start, a.mid, a.end}) {
      num(p.x);
      num(p.y);
    }
  num(static_cast<long long>(s.circles.size()));
  for (const LibraryCircle& c : s.circles) {
    num(c.centre.x);
    num(c.centre.y);
    num(c.radius);
    num(c.filled);
  }
  num(static_cast<long long>(s.texts.size()));
  for (const LibraryText& t : s.texts) {
    text(t.text);
    num(t.at.x);
    num(t.at.y);
    num(t.vertical);
    num(t.size);
  }
  num(static_cast<long long>(s.pins.size()));
  for (const LibraryPin& p : s.pins) {
    text(p.number);
    num(p.at.x);
    num(p.at.y);
    num(p.angle);
  }
  return key;
}

// The body's units already carry the name it was made with, so full_name may differ from that name
// by a nickname and no more.
void write_library_symbol(SexprWriter* w, const std::string& full_name, const std::string& body) {
  sexpr_open(w, "symbol", SexprPlace::NEW_LINE);
  sexpr_string(w, full_name);
  sexpr_splice(w, body);
  sexpr_close(w);
}

std::string library_symbol_body(const LibrarySymbol& s, const std::string& name) {
  SexprWriter body;
  body.depth = 3;  // kicad_sch, lib_symbols, symbol
  SexprWriter* w = &body;
  const std::string stroke = stroke_lists();
  // Circles alone can be filled, so a symbol without them skips this string.
  const std::string filled_stroke = s.circles.empty() ? std::string() : stroke_lists(true);
  if (!s.pin_numbers_shown) {
    sexpr_open(w, "pin_numbers");
    sexpr_atom(w, "hide");
    sexpr_close(w);
  }
  sexpr_open(w, "pin_names");
  sexpr_atom(w, "hide");
  sexpr_close(w);
  // A graphic symbol stands for no real part: it stays off the parts list and the board, and its
  // reference is hidden below.
  sexpr_atom_list(w, "in_bom", s.graphic ? "no" : "yes");
  sexpr_atom_list(w, "on_board", s.graphic ? "no" : "yes");
  write_property(w, "Reference", s.reference_prefix, 0, s.graphic);
  write_property(w, "Value", name, 1, true);
  write_property(w, "Footprint", "", 2, true);
  write_property(w, "Datasheet", "", 3, true);
  // KiCad reads the suffix as unit and body style, and wants the symbol's own name before it. Unit
  // 0 is common to all units, so the picture goes there, and the pins go to unit 1: "R1" gives
  // "R1_0_1" and "R1_1_1".
  sexpr_open(w, "symbol", SexprPlace::NEW_LINE);
  sexpr_string(w, name + "_0_1");
  for (const LibraryLine& l : s.lines) {
    sexpr_open(w, "polyline", SexprPlace::NEW_LINE);
    sexpr_open(w, "pts");
    write_xy(w, "xy", l.a);
    write_xy(w, "xy", l.b);
    sexpr_close(w);
    sexpr_splice(w, stroke);
    sexpr_close(w);
  }
  for (const LibraryArc& a : s.arcs) {
    sexpr_open(w, "arc", SexprPlace::NEW_LINE);
    write_xy(w, "start", a.start);
    write_xy(w, "mid", a.mid);
    write_xy(w, "end", a.end);
    sexpr_splice(w, stroke);
    sexpr_close(w);
  }
  for (const LibraryCircle& c : s.circles) {
    sexpr_open(w, "circle", SexprPlace::NEW_LINE);
    write_xy(w, "center", c.centre);
    sexpr_open(w, "radius");
    sexpr_mm(w, c.radius);
    sexpr_close(w);
    sexpr_splice(w, c.filled ? filled_stroke : stroke);
    sexpr_close(w);
  }
  for (const LibraryText& t : s.texts) {
    sexpr_open(w, "text", SexprPlace::NEW_LINE);
    sexpr_string(w, t.text);
    sexpr_open(w, "at");
    sexpr_mm(w, t.at.x);
    sexpr_mm(w, t.at.y);
    // A symbol text's angle is in tenths of a degree, 900 being a quarter turn, whereas a pin's
    // angle below is in whole degrees.
    sexpr_int(w, t.vertical ? 900 : 0);
    sexpr_close(w);
    sexpr_open(w, "effects");
    write_font(w, t.size);
    sexpr_atom_list(w, "justify", "left");
    sexpr_close(w);
    sexpr_close(w);
  }
  sexpr_close(w);
  if (!s.pins.empty()) {
    sexpr_open(w, "symbol", SexprPlace::NEW_LINE);
    sexpr_string(w, name + "_1_1");
    for (const LibraryPin& p : s.pins) {
      sexpr_open(w, "pin", SexprPlace::NEW_LINE);
      // A passive pin neither drives nor needs power in KiCad's electrical check. With length 0
      // the pin draws no lead of its own, and its connection point lies right where the picture's
      // lines end or pass.
      sexpr_atom(w, "passive");
      sexpr_atom(w, "line");
      sexpr_open(w, "at");
      sexpr_mm(w, p.at.x);
      sexpr_mm(w, p.at.y);
      sexpr_int(w, p.angle);
      sexpr_close(w);
      sexpr_open(w, "length");
      sexpr_int(w, 0);
      sexpr_close(w);
      sexpr_open(w, "name", SexprPlace::NEW_LINE);
      // "~" is KiCad's way of writing a pin without a name.
      sexpr_string(w, "~");
      sexpr_open(w, "effects");
      write_font(w, FIELD_SIZE);
      sexpr_close(w);
      sexpr_close(w);
      sexpr_open(w, "number", SexprPlace::NEW_LINE);
      sexpr_string(w, p.number);
      sexpr_open(w, "effects");
      write_font(w, FIELD_SIZE);
      sexpr_close(w);
      sexpr_close(w);
      sexpr_close(w);
    }
    sexpr_close(w);
  }
  // A member of a local is not moved by a plain return, so without the move the whole text would
  // be copied.
  return std::move(body.out);
}

// bodies and names run in parallel: names needs an entry for each body, the same one the body was
// made with.
std::string format_symbol_library(const std::vector<std::string>& bodies, const std::vector<std::string>& names) {
  SexprWriter w;
  size_t size = 256;
  // The 64 bytes allow for a symbol's head and name; a longer name only makes the string grow.
  for (const std::string& b : bodies) size += b.size() + 64;
  w.out.reserve(size);
  sexpr_open(&w, "kicad_symbol_lib");
  sexpr_atom_list(&w, "version", "20211014");
  sexpr_atom_list(&w, "generator", "velmora");
  for (size_t i = 0; i < bodies.size(); ++i) write_library_symbol(&w, names[i], bodies[i]);
  sexpr_close_on_new_line(&w);
  return sexpr_finish(&w);
}

std::string format_symbol_library_table(const std::string& name) {
  SexprWriter w;
  sexpr_open(&w, "sym_lib_table");
  sexpr_open(&w, "lib", SexprPlace::NEW_LINE);
  sexpr_string_list(&w, "name", KICAD_LIBRARY_NICKNAME);
  sexpr_string_list(&w, "type", "KiCad", SexprPlace::GLUED);
  // KiCad replaces ${KIPRJMOD} with the project's directory, so the table still holds after the
  // project is moved: "amp" gives "${KIPRJMOD}/amp.kicad_sym".
  sexpr_string_list(&w, "uri", "${KIPRJMOD}/" + name + ".kicad_sym", SexprPlace::GLUED);
  sexpr_string_list(&w, "options", "", SexprPlace::GLUED);
  sexpr_string_list(&w, "descr", "Symbols of the drawing's components", SexprPlace::GLUED);
  sexpr_close(&w);
  sexpr_close_on_new_line(&w);
  return sexpr_finish(&w);
}
