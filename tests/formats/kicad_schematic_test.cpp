// The schematic export read back by a reader of its own: KiCad's rules of
// connection applied to the written geometry must give the board's nets,
// on the grid, with unique references, on drawings that other converters
// get wrong.
#include "formats/kicad_schematic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "formats/kicad_export.h"
#include "formats/kicad_text.h"
#include "formats/schematic_connectivity.h"
#include "formats/schematic_file.h"

namespace {

// --- A small S-expression reader.

struct Sx {
  bool list = false;
  bool quoted = false;
  std::string atom;
  std::vector<Sx> items;

  const Sx* child(const std::string& token) const {
    for (const Sx& i : items)
      if (i.list && !i.items.empty() && i.items[0].atom == token) return &i;
    return nullptr;
  }
  std::vector<const Sx*> all(const std::string& token) const {
    std::vector<const Sx*> found;
    for (const Sx& i : items)
      if (i.list && !i.items.empty() && i.items[0].atom == token) found.push_back(&i);
    return found;
  }
  const std::string& text(size_t i) const { return items.at(i).atom; }
};

bool parse_sx(const std::string& s, size_t* at, Sx* out) {
  while (*at < s.size() && std::isspace(static_cast<unsigned char>(s[*at]))) ++*at;
  if (*at >= s.size()) return false;
  if (s[*at] == '(') {
    ++*at;
    out->list = true;
    for (;;) {
      while (*at < s.size() && std::isspace(static_cast<unsigned char>(s[*at]))) ++*at;
      if (*at >= s.size()) return false;
      if (s[*at] == ')') {
        ++*at;
        return true;
      }
      Sx item;
      if (!parse_sx(s, at, &item)) return false;
      out->items.push_back(item);
    }
  }
  if (s[*at] == '"') {
    out->quoted = true;
    for (++*at; *at < s.size() && s[*at] != '"'; ++*at) {
      if (s[*at] == '\\') ++*at;
      if (static_cast<unsigned char>(s[*at]) < 0x20) return false;  // no raw control character
      out->atom += s[*at];
    }
    ++*at;
    return *at <= s.size();
  }
  while (*at < s.size() && !std::isspace(static_cast<unsigned char>(s[*at])) && s[*at] != '(' && s[*at] != ')')
    out->atom += s[(*at)++];
  return true;
}

Sx read_sx(const std::string& text) {
  Sx root;
  size_t at = 0;
  EXPECT_TRUE(parse_sx(text, &at, &root));
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  EXPECT_EQ(at, text.size()) << "something after the end";
  return root;
}

// Millimetres as 0.1 micrometre, read exactly.
long long length(const std::string& mm) {
  size_t i = 0;
  const bool negative = !mm.empty() && mm[0] == '-';
  if (negative) ++i;
  long long whole = 0, fraction = 0;
  int digits = 0;
  for (; i < mm.size() && mm[i] != '.'; ++i) whole = whole * 10 + (mm[i] - '0');
  if (i < mm.size())
    for (++i; i < mm.size(); ++i, ++digits) fraction = fraction * 10 + (mm[i] - '0');
  EXPECT_LE(digits, 4) << mm;
  while (digits++ < 4) fraction *= 10;
  return (negative ? -1 : 1) * (whole * 10000 + fraction);
}

constexpr long long GRID = 12700;

struct Point {
  long long x, y;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
  bool operator<(const Point& o) const { return x != o.x ? x < o.x : y < o.y; }
};
Point point(const Sx& at) { return {length(at.text(1)), length(at.text(2))}; }

// Products of lengths as far apart as a sheet allows need more than 64 bits.
using Wide = __int128;

bool on_middle(Point a, Point b, Point p) {
  const Wide dx = b.x - a.x, dy = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
  if (dx * py - dy * px != 0) return false;
  const Wide along = dx * px + dy * py;
  return along > 0 && along < dx * dx + dy * dy;
}

// Collinear and sharing more than a point.
bool overlapping(Point a, Point b, Point c, Point d) {
  const Wide dx = b.x - a.x, dy = b.y - a.y;
  if (dx * (c.y - a.y) - dy * (c.x - a.x) != 0 || dx * (d.y - a.y) - dy * (d.x - a.x) != 0) return false;
  auto t = [&](Point p) { return dx * (p.x - a.x) + dy * (p.y - a.y); };
  const Wide lo = std::max(std::min(t(a), t(b)), std::min(t(c), t(d)));
  const Wide hi = std::min(std::max(t(a), t(b)), std::max(t(c), t(d)));
  return hi > lo;
}

struct ReadSchematic {
  std::vector<std::pair<Point, Point>> wires;
  std::vector<Point> junctions;
  std::vector<std::pair<Point, std::string>> labels;
  std::vector<std::pair<Point, std::string>> pins;  // "REF/NUMBER"
  std::vector<std::string> references;
  std::vector<Point> on_grid;  // every connection point and symbol position
  std::set<std::string> library_names;
  std::vector<std::string> texts;
};

ReadSchematic read_schematic(const std::string& text) {
  const Sx root = read_sx(text);
  ReadSchematic r;
  EXPECT_EQ(root.text(0), "kicad_sch");
  EXPECT_EQ(root.child("version")->text(1), "20211123");
  std::map<std::string, const Sx*> symbols;
  for (const Sx* s : root.child("lib_symbols")->all("symbol")) {
    symbols[s->text(1)] = s;
    r.library_names.insert(s->text(1));
  }
  for (const Sx& item : root.items) {
    if (!item.list) continue;
    const std::string& kind = item.text(0);
    if (kind == "wire") {
      const std::vector<const Sx*> pts = item.child("pts")->all("xy");
      EXPECT_EQ(pts.size(), 2u);
      r.wires.push_back({point(*pts[0]), point(*pts[1])});
      r.on_grid.push_back(point(*pts[0]));
      r.on_grid.push_back(point(*pts[1]));
    } else if (kind == "polyline") {
      EXPECT_EQ(item.child("pts")->all("xy").size(), 2u);
    } else if (kind == "junction") {
      r.junctions.push_back(point(*item.child("at")));
      r.on_grid.push_back(r.junctions.back());
    } else if (kind == "label" || kind == "global_label") {
      r.labels.push_back({point(*item.child("at")), item.text(1)});
      r.on_grid.push_back(r.labels.back().first);
    } else if (kind == "text") {
      r.texts.push_back(item.text(1));
    } else if (kind == "symbol") {
      const Point at = point(*item.child("at"));
      EXPECT_EQ(item.child("at")->text(3), "0");
      r.on_grid.push_back(at);
      std::string reference;
      for (const Sx* p : item.all("property"))
        if (p->text(1) == "Reference") reference = p->text(2);
      r.references.push_back(reference);
      const auto library = symbols.find(item.child("lib_id")->text(1));
      EXPECT_NE(library, symbols.end()) << item.child("lib_id")->text(1);
      if (library == symbols.end()) continue;
      for (const Sx* unit : library->second->all("symbol"))
        for (const Sx* pin : unit->all("pin")) {
          const Point p = point(*pin->child("at"));
          const Point sheet{at.x + p.x, at.y - p.y};  // library y grows up
          r.pins.push_back({sheet, reference + "/" + pin->child("number")->text(1)});
          r.on_grid.push_back(sheet);
        }
    }
  }
  return r;
}

// The groups of pins of two or more, as KiCad joins the read items; the
// count of groups of wires that reach no pin and no label, if asked.
std::set<std::set<std::string>> nets_of(const ReadSchematic& r, int* wires_alone = nullptr) {
  // Items: wires, then pins, then labels, then junctions.
  const size_t w = r.wires.size(), p = r.pins.size(), l = r.labels.size(), j = r.junctions.size();
  std::vector<size_t> parent(w + p + l + j);
  std::iota(parent.begin(), parent.end(), 0);
  std::function<size_t(size_t)> root = [&](size_t i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
  auto join = [&](size_t a, size_t b) { parent[root(a)] = root(b); };
  std::vector<std::pair<Point, size_t>> points;
  for (size_t i = 0; i < w; ++i) {
    points.push_back({r.wires[i].first, i});
    points.push_back({r.wires[i].second, i});
  }
  for (size_t i = 0; i < p; ++i) points.push_back({r.pins[i].first, w + i});
  for (size_t i = 0; i < l; ++i) points.push_back({r.labels[i].first, w + p + i});
  for (size_t i = 0; i < j; ++i) points.push_back({r.junctions[i], w + p + l + i});
  for (size_t a = 0; a < points.size(); ++a)
    for (size_t b = a + 1; b < points.size(); ++b)
      if (points[a].first == points[b].first) join(points[a].second, points[b].second);
  for (size_t k = 0; k < j; ++k)
    for (size_t i = 0; i < w; ++i)
      if (on_middle(r.wires[i].first, r.wires[i].second, r.junctions[k])) join(i, w + p + l + k);
  for (size_t a = 0; a < w; ++a)
    for (size_t b = a + 1; b < w; ++b)
      if (overlapping(r.wires[a].first, r.wires[a].second, r.wires[b].first, r.wires[b].second)) join(a, b);
  for (size_t a = 0; a < l; ++a)
    for (size_t b = a + 1; b < l; ++b)
      if (r.labels[a].second == r.labels[b].second) join(w + p + a, w + p + b);
  std::map<size_t, std::set<std::string>> groups;
  for (size_t i = 0; i < p; ++i)
    if (r.pins[i].second[0] != '#') groups[root(w + i)].insert(r.pins[i].second);
  if (wires_alone) {
    std::set<size_t> reached, alone;
    for (size_t i = w; i < w + p + l; ++i) reached.insert(root(i));
    for (size_t i = 0; i < w; ++i)
      if (!reached.count(root(i))) alone.insert(root(i));
    *wires_alone = static_cast<int>(alone.size());
  }
  std::set<std::set<std::string>> nets;
  for (const auto& [g, pins] : groups)
    if (pins.size() >= 2) nets.insert(pins);
  return nets;
}

std::set<std::set<std::string>> board_nets(const std::string& text) {
  const Sx root = read_sx(text);
  std::set<std::set<std::string>> nets;
  for (const Sx* net : root.child("nets")->all("net")) {
    std::set<std::string> pins;
    for (const Sx* node : net->all("node")) pins.insert(node->child("ref")->text(1) + "/" + node->child("pin")->text(1));
    if (pins.size() >= 2) nets.insert(pins);
  }
  return nets;
}

std::string words(const std::set<std::set<std::string>>& nets) {
  std::string out;
  for (const auto& net : nets) {
    for (const std::string& pin : net) out += pin + " ";
    out += "\n";
  }
  return out;
}

const KicadFile* file_named(const KicadProject& p, const std::string& path) {
  for (const KicadFile& f : p.files)
    if (f.path == path) return &f;
  return nullptr;
}

struct SchematicCase {
  const char* name;
  std::vector<const char*> warnings_hold;  // texts some warning holds
};

class KicadSchematicRules : public DrawingTest, public ::testing::WithParamInterface<SchematicCase> {};

TEST_P(KicadSchematicRules, TheWrittenGeometryHasTheBoardsNetsOnTheGrid) {
  const std::string name = GetParam().name;
  const std::string bytes = read_fixture(("kicad_cases/" + name + ".SCH").c_str());
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(parse_schematic(bytes.data(), bytes.size()));
  KicadProject project;
  std::vector<std::string> warnings;
  build_kicad_project(design_from_store(), name, name + ".SCH", std::string(VELMORA_SOURCE_DIR) + "/library/defiles",
                      &project, &warnings);
  const KicadFile* sch = file_named(project, name + ".kicad_sch");
  const KicadFile* sym = file_named(project, name + ".kicad_sym");
  const KicadFile* net = file_named(project, name + ".net");
  ASSERT_TRUE(sch && sym && net);
  const ReadSchematic r = read_schematic(sch->contents);

  for (const Point& p : r.on_grid) EXPECT_TRUE(p.x % GRID == 0 && p.y % GRID == 0) << p.x << " " << p.y;
  std::set<std::string> seen;
  for (const std::string& ref : r.references) {
    EXPECT_TRUE(seen.insert(ref).second) << "reference used twice: " << ref;
    EXPECT_TRUE(ref[0] == '#' || std::isdigit(static_cast<unsigned char>(ref.back()))) << ref;
  }
  int wires_alone = 0;
  EXPECT_EQ(words(nets_of(r, &wires_alone)), words(board_nets(net->contents)));
  EXPECT_EQ(wires_alone, 0) << "wires connected to nothing";
  std::set<std::string> library;
  const Sx symbols = read_sx(sym->contents);
  for (const Sx* s : symbols.all("symbol")) library.insert("velmora:" + s->text(1));
  EXPECT_EQ(library, r.library_names);
  for (const char* expected : GetParam().warnings_hold) {
    bool found = false;
    for (const std::string& w : warnings) found = found || w.find(expected) != std::string::npos;
    EXPECT_TRUE(found) << "no warning holds: " << expected;
  }
  for (const std::string& w : warnings) EXPECT_EQ(w.find("will differ"), std::string::npos) << w;
  // An export again gives the same bytes.
  KicadProject again;
  std::vector<std::string> ignored;
  build_kicad_project(design_from_store(), name, name + ".SCH", std::string(VELMORA_SOURCE_DIR) + "/library/defiles",
                      &again, &ignored);
  EXPECT_EQ(file_named(again, name + ".kicad_sch")->contents, sch->contents);
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, KicadSchematicRules,
    ::testing::Values(SchematicCase{"ROTATED", {}}, SchematicCase{"SEVERAL", {}}, SchematicCase{"SHORT", {}},
                      SchematicCase{"TOUCH", {"connection 2 (R3 pin 2 to R4 pin 1) would touch net Net-(R1-Pad2)"}},
                      SchematicCase{"DUPLICATE",
                                    {"component 2 (Resistor) is designated R1 as an earlier one is",
                                     "R2 has no footprint"}},
                      SchematicCase{"HOSTILE", {"VCC is VCC1", "GND is GND1"}}, SchematicCase{"STRAY", {}}),
    [](const auto& info) { return std::string(info.param.name); });

using KicadSchematicTexts = DrawingTest;

TEST_F(KicadSchematicTexts, HostileNamesComeThroughEscapedAndOverbarred) {
  const std::string bytes = read_fixture("kicad_cases/HOSTILE.SCH");
  ASSERT_TRUE(parse_schematic(bytes.data(), bytes.size()));
  KicadProject project;
  std::vector<std::string> warnings;
  build_kicad_project(design_from_store(), "H", "H.SCH", std::string(VELMORA_SOURCE_DIR) + "/library/defiles",
                      &project, &warnings);
  const ReadSchematic r = read_schematic(file_named(project, "H.kicad_sch")->contents);
  EXPECT_NE(std::find(r.references.begin(), r.references.end(), "R\"1"), r.references.end());
  EXPECT_NE(std::find(r.references.begin(), r.references.end(), "~{R1}1"), r.references.end());
  EXPECT_NE(std::find(r.texts.begin(), r.texts.end(), "A~{B}C \\\"q\""), r.texts.end());
  const std::string& sch = file_named(project, "H.kicad_sch")->contents;
  EXPECT_NE(sch.find("(value \"Say \\\"hi\\\" \\\\ back\")"), std::string::npos);
  EXPECT_NE(sch.find("(value \"$\xE2\x80\x8B{X} (a)\")"), std::string::npos);
  // Nets holding a one-pin component are named after it, with a label.
  std::set<std::string> labels;
  for (const auto& l : r.labels) labels.insert(l.second);
  EXPECT_EQ(labels, (std::set<std::string>{"GND", "VCC"}));
  EXPECT_NE(file_named(project, "H.net")->contents.find("(name \"VCC\")\n      (node (ref \"~{R1}1\") (pin \"2\"))"),
            std::string::npos);
  // Arcs and circles of the free drawing are graphic symbols out of the netlist.
  EXPECT_NE(std::find(r.references.begin(), r.references.end(), "#G1"), r.references.end());
  EXPECT_NE(std::find(r.references.begin(), r.references.end(), "#G2"), r.references.end());
}

// The dots the screen fills at the ends of lines and wires are filled
// circles where the drawing has them: in the component's symbol, or a
// graphic symbol of its own on the sheet, which connects nothing.
TEST_F(KicadSchematicTexts, LineDotsAreFilledCirclesAtTheirPlaces) {
  place_component(1, "r", "R1", 2, 1, 1, 1);
  add_line_entity(1, 0, 0, 1, 0, DOT_AT_END);
  add_line_entity(0, 2, 2, 3, 2, DOT_AT_START);
  add_connection(1, "R1", 1, "R1", 2);
  add_wire_segment(1, 1, 3, 2, 3, DOT_AT_START | DOT_AT_END);
  KicadProject project;
  std::vector<std::string> warnings;
  build_kicad_project(design_from_store(), "D", "D.SCH", "none", &project, &warnings);
  const std::string& sch = file_named(project, "D.kicad_sch")->contents;
  const std::string& sym = file_named(project, "D.kicad_sym")->contents;
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  const std::string filled = "(radius 0.4572) (stroke (width 0) (type default) (color 0 0 0 0)) (fill (type outline))";
  // One in the component's symbol, one in the graphic dot symbol, each in
  // the library and in the schematic's copy.
  EXPECT_EQ(count(sym, filled), 2u) << sym;
  EXPECT_EQ(count(sch, filled), 2u);
  EXPECT_NE(sch.find("(reference \"#G3\")"), std::string::npos);  // the free line's dot and the wire's two
  EXPECT_EQ(sch.find("(reference \"#G4\")"), std::string::npos);
  // The dots join nothing: the nets are still the board's.
  const ReadSchematic r = read_schematic(sch);
  EXPECT_EQ(words(nets_of(r)), words(board_nets(file_named(project, "D.net")->contents)));
}

// Numbers of a damaged file far beyond any sheet are held, not overflowed.
TEST_F(KicadSchematicTexts, FarAwayEntitiesAreHeld) {
  place_component(1, "r", "R1", 2, 1, 0, 0);
  place_component(2, "s", "R2", 2, 1, 1.0e20f, -1.0e20f);
  add_line_entity(2, 0, 0, 1.0e30f, 0, 0);
  add_line_entity(0, -1.0e25f, 0, 1, 1, 0);
  add_connection(1, "R1", 2, "R2", 1);
  add_wire_segment(1, 1, 0.5f, 3.0e38f, 0.5f, 0);
  KicadProject project;
  std::vector<std::string> warnings;
  build_kicad_project(design_from_store(), "F", "F.SCH", "none", &project, &warnings);
  const ReadSchematic r = read_schematic(file_named(project, "F.kicad_sch")->contents);
  for (const Point& p : r.on_grid) EXPECT_TRUE(p.x % GRID == 0 && p.y % GRID == 0) << p.x << " " << p.y;
  EXPECT_EQ(words(nets_of(r)), words(board_nets(file_named(project, "F.net")->contents)));
}

TEST(KicadText, OverbarsVariablesAndReferences) {
  EXPECT_EQ(kicad_text("\xC1\xC2" "C\xC4"), "~{AB}C~{D}");
  EXPECT_EQ(kicad_text("${A}"), "$\xE2\x80\x8B{A}");
  EXPECT_EQ(kicad_references({"VCC", "VCC1", "GND", "R1", "#X", "U1A"}),
            (std::vector<std::string>{"VCC2", "VCC1", "GND1", "R1", "_#X1", "U1A1"}));
}

struct ContactCase {
  const char* name;
  std::vector<SchematicWire> wires;
  std::vector<GridPoint> pins;
  std::vector<GridPoint> junctions;
  size_t contacts;
  int groups;  // of the wires and pins
};

class SchematicConnectivityRules : public ::testing::TestWithParam<ContactCase> {};

TEST_P(SchematicConnectivityRules, JoinAsKicadDoes) {
  SchematicNetwork n;
  n.wires = GetParam().wires;
  n.pins = GetParam().pins;
  n.junctions = GetParam().junctions;
  EXPECT_EQ(schematic_contacts(n).size(), GetParam().contacts);
  const std::vector<int> g = schematic_groups(n);
  EXPECT_EQ(std::set<int>(g.begin(), g.end()).size(), static_cast<size_t>(GetParam().groups));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchematicConnectivityRules,
    ::testing::Values(ContactCase{"Crossing", {{{0, 0}, {4, 4}}, {{0, 4}, {4, 0}}}, {}, {}, 0, 2},
                      ContactCase{"EndOnTheMiddleWithoutJunction", {{{0, 0}, {4, 0}}, {{2, 0}, {2, 3}}}, {}, {}, 1, 2},
                      ContactCase{"EndOnTheMiddleWithJunction", {{{0, 0}, {4, 0}}, {{2, 0}, {2, 3}}}, {}, {{2, 0}}, 1, 1},
                      ContactCase{"CollinearOverlap", {{{0, 0}, {4, 0}}, {{3, 0}, {6, 0}}}, {}, {}, 1, 1},
                      ContactCase{"CollinearEndToEnd", {{{0, 0}, {4, 0}}, {{4, 0}, {6, 0}}}, {}, {}, 1, 1},
                      ContactCase{"CollinearApart", {{{0, 0}, {2, 0}}, {{3, 0}, {6, 0}}}, {}, {}, 0, 2},
                      ContactCase{"PinAtAnEnd", {{{0, 0}, {3, 3}}}, {{3, 3}, {1, 1}}, {}, 2, 2},
                      ContactCase{"DiagonalOverlap", {{{0, 0}, {4, 2}}, {{2, 1}, {6, 3}}}, {}, {}, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
