// Shared by the component and connection scenarios: the fixture files in
// the working folders, a schematic written out for the start-up load, and
// the keys of one component entry.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scenario.h"

namespace components_fixture {

// A fixture file's bytes (tests/components/fixtures).
inline std::string fixture(const std::string& name) {
  return read_file(std::string(VELMORA_SOURCE_DIR) + "/tests/components/fixtures/" + name);
}

// The two working folders with the small definition and symbol files:
// res.def (2 pins) and res.dia (a symbol spanning (0, 0)-(2, 1)).
inline void install_fixtures(const TempDir& dir) {
  std::filesystem::create_directories(dir.file("defiles"));
  std::filesystem::create_directories(dir.file("diagrams"));
  write_file(dir.file("defiles/res.def"), fixture("res.def"));
  write_file(dir.file("diagrams/res.dia"), fixture("res.dia"));
}

struct Part {
  const char* designation;
  int pins;
  float x1, y1, x2, y2;
  int pad_size_code = 0;
};

struct Link {
  const char* from;
  int from_pin;
  const char* to;
  int to_pin;
};

inline std::string reals(std::initializer_list<float> values) {
  std::string line;
  char text[32];
  for (float v : values) {
    snprintf(text, sizeof text, "%s%5.3f", line.empty() ? "" : "  ", v);
    line += text;
  }
  return line + "\r\n";
}

// A schematic with these components (each with one line from (0, 0) to
// (1, 0) relative to its origin) and connections (each with one wire), a
// snap of 0.25 so that picked points are exact, and the start-up view.
inline std::string schematic(const std::vector<Part>& parts, const std::vector<Link>& links) {
  std::string s = reals({0, 0, 8.089f, 6.063f}) + "0.250\r\n" + std::to_string(parts.size()) + "\r\n";
  s += "first\r\nfir\r\ndust\r\n0  0\r\n" + reals({0, 0, 0, 0}) + "0\r\n0\r\n0\r\n";
  int n = 0;
  for (const Part& p : parts) {
    ++n;
    s += "Part" + std::to_string(n) + "\r\n" + p.designation + "\r\nRES.DEF\r\n";
    s += std::to_string(p.pins) + "  " + std::to_string(p.pad_size_code) + "\r\n";
    s += reals({p.x1, p.y1, p.x2, p.y2});
    s += "1\r\n0.000  0.000  1.000  0.000  0\r\n0\r\n0\r\n";
  }
  s += std::to_string(links.size()) + "\r\n";
  for (const Link& l : links) {
    s += std::string(l.from) + "\r\n" + l.to + "\r\n" + std::to_string(l.from_pin) + "  " +
         std::to_string(l.to_pin) + "\r\n";
    s += "1\r\n0.000  0.000  1.000  1.000  0\r\n";
  }
  return s;
}

// Writes the schematic into the folder; pass the name as the program's argument.
inline std::vector<std::string> load_at_start(const TempDir& dir, const std::vector<Part>& parts,
                                              const std::vector<Link>& links = {}) {
  write_file(dir.file("START.SCH"), schematic(parts, links));
  return {"START.SCH"};
}

inline std::string point(const char* event, float x, float y) {
  char text[64];
  snprintf(text, sizeof text, "%s %g %g\n", event, x, y);
  return text;
}

// The keys of one new component in the component editor, from its name to
// its label; the question about another component is left to the caller.
struct Entry {
  std::string name = "Resistor";
  std::string designation = "R1";
  bool allow_duplicate = false;  // answer Yes to the duplicate question
  std::string definition = "res";
  std::string pad_choice = "3";
  std::string symbol = "res";
  float place_x = 3, place_y = 2;
  bool label = true;
  float label_x = 4, label_y = 3;
  std::string scale = "0.2";
};

inline std::string entry_keys(const Entry& e) {
  std::string s = e.name.empty() ? "key Enter\n" : "type " + e.name + "\nkey Enter\n";
  s += "type " + e.designation + "\nkey Enter\n";
  if (e.allow_duplicate) {
    s += "key Enter\n";
  } else {
    // The file list waits for the space bar; the layout box takes Enter for Yes.
    s += "key Space\ntype " + e.definition + "\nkey Enter\nkey Enter\n";
    s += "type " + e.pad_choice + "\nkey Enter\n";
  }
  s += "key Space\ntype " + e.symbol + "\nkey Enter\nkey Y\n";  // the symbol preview
  s += "key Y\n";                                                // Is everything OK?
  s += point("wclick", e.place_x, e.place_y);
  if (e.label) {
    s += point("wclick", e.label_x, e.label_y);
    s += "type " + e.scale + "\nkey Enter\nkey Y\n";
  } else {
    s += "key Esc\n";
  }
  return s;
}

// Two components on the 0.25 snap of schematic(), and the keys of
// connections from R1 pin 1 to R2 pin 2 entered in one visit of Make
// Connection, each with one wire of its own, lower each time; every one but
// the last answers Yes to another, and the last leaves the list.
inline const std::vector<Part> TWO_PARTS = {{"R1", 2, 1, 1, 3, 2}, {"R2", 2, 4, 1, 6, 2}};

inline std::string connection_keys(int count) {
  std::string keys = "menu Nconnections > Make Connection\nkey A\n";
  for (int i = 0; i < count; ++i) {
    keys += "wclick 2 1.5\nwclick 5 1.5\ntype 1\nkey Enter\nkey Esc\ntype 2\nkey Enter\nkey Esc\nkey Enter\n";
    keys += point("wclick", 3, 3 + 0.25f * i) + point("wclick", 4, 3 + 0.25f * i) + "key Esc\n";
    keys += i + 1 < count ? "key Enter\n" : "key Esc\nkey N\n";
  }
  return keys;
}

}  // namespace components_fixture
