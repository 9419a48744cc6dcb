// A newcomer's first circuit on the shipped starter library: two components
// placed from it, connected, and exported as a netlist.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "components/symbol_file.h"
#include "scenarios/components_fixture.h"
#include "store/store.h"
#include "support/scenario.h"

namespace {

namespace fs = std::filesystem;
using namespace components_fixture;

void install_library(const TempDir& dir) {
  std::string library = std::string(VELMORA_SOURCE_DIR) + "/library";
  for (const char* sub : {"defiles", "diagrams"}) {
    fs::create_directories(dir.file(sub));
    for (const auto& f : fs::directory_iterator(library + "/" + sub))
      fs::copy_file(f.path(), dir.file(std::string(sub) + "/" + f.path().filename().string()));
  }
}

TEST(StarterLibrary, PlaceConnectAndExport) {
  TempDir dir;
  install_library(dir);
  Entry resistor;
  resistor.name = "Resistor";
  resistor.designation = "R1";
  resistor.definition = "axial2";
  resistor.pad_choice = "2";
  resistor.symbol = "res";
  resistor.place_x = 1;
  resistor.place_y = 1;
  resistor.label_x = 1;
  resistor.label_y = 0.6f;
  resistor.scale = "0.15";
  Entry capacitor = resistor;
  capacitor.name = "Capacitor";
  capacitor.designation = "c1";  // typed in lower case, stored in upper case
  capacitor.symbol = "cap";
  capacitor.place_x = 3;
  capacitor.label_x = 3;

  std::string script = "key Space\nmenu Components > Place Component\nkey A\n" + entry_keys(resistor) +
                       "key Enter\n" + entry_keys(capacitor) + "key Esc\nkey N\n";
  // R1 pin 2 to C1 pin 1, no pin texts, one wire between the leads.
  script += "menu Nconnections > Make Connection\nkey A\n" + point("wclick", 1.5f, 1.15f) +
            point("wclick", 3.5f, 1.2f) + "type 2\nkey Enter\nkey Esc\ntype 1\nkey Enter\nkey Esc\nkey Enter\n" +
            point("wclick", 2, 1.15f) + point("wclick", 3, 1.2f) + "key Esc\nkey Esc\nkey N\n";
  script += "menu File > Export Bravik\ntype first\nkey Enter\nkey Y\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);

  ASSERT_EQ(drawing_store.component_count, 2);
  const ComponentSlot& r1 = drawing_store.slots[1];
  EXPECT_EQ(r1.x2 - r1.x1, 1.0f);  // the RES symbol's width
  EXPECT_EQ(list_length(r1.lines), 9);
  EXPECT_EQ(list_length(drawing_store.slots[2].lines), 4);  // CAP
  ASSERT_EQ(drawing_store.connection_count, 1);
  EXPECT_EQ(list_length(drawing_store.connections[1].wires), 1);
  EXPECT_EQ(read_file(dir.file("first.nlt")),
            "2\r\nResistor\r\nR1\r\nAXIAL2.DEF\r\n2  32\r\nCapacitor\r\nC1\r\nAXIAL2.DEF\r\n2  32\r\n"
            "1\r\nR1\r\n2\r\nC1\r\n1\r\n");
}

// The README's first steps, key for key: pin numbers written as small texts
// and a wire whose first segment starts exactly on R1's lead end.
TEST(StarterLibrary, TheGuidesFirstSteps) {
  TempDir dir;
  install_library(dir);
  auto component = [](const char* name, const char* designation, const char* at, const char* label) {
    return std::string("type ") + name + "\nkey Enter\ntype " + designation +
           "\nkey Enter\nkey Space\ntype axial2\nkey Enter\nkey Enter\ntype 3\nkey Enter\n"
           "key Space\ntype res\nkey Enter\nkey Y\nkey Y\nwclick " + at + "\nwclick " + label +
           "\ntype 0.15\nkey Enter\nkey Y\n";
  };
  std::string script = "key Space\nmenu Components > Place Component\nkey A\n" +
                       component("Load resistor", "R1", "1 2", "1.3 1.8") + "key Enter\n" +
                       component("Second resistor", "R2", "3 2", "3.3 1.8") + "key Esc\nkey N\n";
  script +=
      "menu Nconnections > Make Connection\nkey A\nwclick 1.5 2.1\nwclick 3.5 2.1\n"
      "type 2\nkey Enter\nwclick 2 2.3\ntype 0.1\nkey Enter\n"  // the source pin's number
      "type 1\nkey Enter\nkey Esc\n"                             // the destination's, without
      "key Enter\n"                                                // Is this Okay?
      "key E\nwclick 1.98 2.17\nwclick 3 2.2\nkey Esc\nkey N\nkey N\n"
      "menu File > Save Diagram\ntype amp\nkey Enter\nkey y\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  ASSERT_EQ(drawing_store.component_count, 2);
  const ComponentSlot& r1 = drawing_store.slots[1];
  // The symbol's own pin numbers 1 and 2, the designation and the pin number written.
  ASSERT_EQ(list_length(r1.texts), 4);
  EXPECT_STREQ(r1.texts.head->text, "1");
  EXPECT_STREQ(r1.texts.head->next->text, "2");
  const TextEntity* pin = r1.texts.tail;
  EXPECT_STREQ(pin->text, "2");
  EXPECT_EQ(pin->size, 0.1f);
  EXPECT_EQ(list_length(drawing_store.slots[2].texts), 3);
  ASSERT_EQ(drawing_store.connection_count, 1);
  const LineEntity* wire = drawing_store.connections[1].wires.head;
  ASSERT_NE(wire, nullptr);
  EXPECT_FLOAT_EQ(wire->x1, 2.0f);  // R1 at (1, 2), its lead ending at (1, 0.2)
  EXPECT_FLOAT_EQ(wire->y1, 2.2f);
  EXPECT_TRUE(file_exists(dir.file("AMP.SCH")));
}

}  // namespace

namespace {

// Every starter symbol a connection names a pin of carries the pin numbers
// as small texts, each beside the outer end of its own lead, in the pin
// order of the definition file the part goes with: AXIAL2 pin 1 left, 2
// right; TO92 1 emitter, 2 base, 3 collector; DIP8 and DIP14 1 up to n down
// the left side, n + 1 up to 2n up the right; LED5 and RADCAP 1 left (anode,
// plus); POT3 1 and 3 the ends, 2 the wiper; SW2 1 left; HDR2 and HDR3 1 at
// the top.
struct Lead {
  int pin;
  float x, y;  // the lead's outer end
};

std::vector<Lead> dip_leads(int pins_per_side) {
  std::vector<Lead> leads;
  for (int i = 1; i <= pins_per_side; ++i) {
    leads.push_back({i, 0.0f, 0.2f * i});
    leads.push_back({2 * pins_per_side + 1 - i, 1.5f, 0.2f * i});
  }
  return leads;
}

TEST(StarterLibrary, TheSymbolsCarryTheirPinNumbersBesideTheirLeads) {
  const std::pair<const char*, std::vector<Lead>> symbols[] = {
      {"RES", {{1, 0.0f, 0.2f}, {2, 1.0f, 0.2f}}},
      {"CAP", {{1, 0.0f, 0.2f}, {2, 0.9f, 0.2f}}},
      {"DIODE", {{1, 0.0f, 0.2f}, {2, 0.9f, 0.2f}}},
      {"NPN", {{1, 0.7f, 1.0f}, {2, 0.0f, 0.5f}, {3, 0.7f, 0.0f}}},
      {"IC8", dip_leads(4)},
      {"IC14", dip_leads(7)},
      {"LED", {{1, 0.0f, 0.4f}, {2, 0.9f, 0.4f}}},
      {"CPOL", {{1, 0.0f, 0.2f}, {2, 0.9f, 0.2f}}},
      {"POT", {{1, 0.0f, 0.4f}, {2, 0.5f, 0.0f}, {3, 1.0f, 0.4f}}},
      {"SWITCH", {{1, 0.0f, 0.3f}, {2, 1.0f, 0.3f}}},
      {"CONN2", {{1, 0.0f, 0.2f}, {2, 0.0f, 0.4f}}},
      {"CONN3", {{1, 0.0f, 0.2f}, {2, 0.0f, 0.4f}, {3, 0.0f, 0.6f}}},
      {"IND", {{1, 0.0f, 0.2f}, {2, 1.0f, 0.2f}}},
  };
  for (const auto& [name, leads] : symbols) {
    SCOPED_TRACE(name);
    const std::string file = read_file(std::string(VELMORA_SOURCE_DIR) + "/library/diagrams/" + name + ".DIA");
    SymbolContents symbol{};
    ASSERT_TRUE(parse_symbol_file(file.data(), file.size(), &symbol));
    for (const Lead& lead : leads) {
      const std::string number = std::to_string(lead.pin);
      // The label nearest to this lead's end is its own number, small and close by.
      const TextEntity* nearest = nullptr;
      float best = 1e9f;
      for (const TextEntity* t = symbol.texts.head; t; t = t->next) {
        const float cx = t->x + 0.4f * t->size * std::strlen(t->text), cy = t->y + 0.45f * t->size;
        const float d = std::hypot(cx - lead.x, cy - lead.y);
        if (d < best) best = d, nearest = t;
      }
      ASSERT_NE(nearest, nullptr);
      EXPECT_STREQ(nearest->text, number.c_str()) << "pin " << lead.pin;
      EXPECT_LT(best, 0.3f) << "pin " << lead.pin;
      EXPECT_EQ(nearest->size, 0.1f);
      EXPECT_EQ(nearest->orientation, 1u);
    }
    free_symbol_contents(&symbol);
  }
}

}  // namespace

namespace {

// The parts added for a first circuit, through the KiCad export: each
// footprint has a pad at each pin of its definition file (pin 1 square at
// the origin, 1.27 mm a cell) and the nets join the pins the connections
// name.
struct ExportedPart {
  const char* designation;
  const char* definition;  // without .DEF
  std::vector<std::pair<const char*, const char*>> pads;  // (x y) in mm, from pin 1 on
};

using Net = std::set<std::string>;  // "REF:PIN"

std::set<Net> nets_of(const std::string& netlist) {
  std::set<Net> nets;
  size_t at = netlist.find("(nets");
  while ((at = netlist.find("(net (code", at)) != std::string::npos) {
    size_t end = netlist.find("(net (code", at + 1);
    const std::string block = netlist.substr(at, end == std::string::npos ? std::string::npos : end - at);
    Net net;
    for (size_t n = block.find("(node (ref \""); n != std::string::npos; n = block.find("(node (ref \"", n + 1)) {
      const size_t ref = n + 12, ref_end = block.find('"', ref);
      const size_t pin = block.find("(pin \"", ref_end) + 6, pin_end = block.find('"', pin);
      net.insert(block.substr(ref, ref_end - ref) + ":" + block.substr(pin, pin_end - pin));
    }
    nets.insert(net);
    at = end;
  }
  return nets;
}

TEST(StarterLibrary, TheNewPartsComeOutOfTheKiCadExportWithTheirPadsAndNets) {
  const std::vector<ExportedPart> parts = {
      {"D1", "LED5", {{"0", "0"}, {"2.54", "0"}}},
      {"C1", "RADCAP", {{"0", "0"}, {"5.08", "0"}}},
      {"RV1", "POT3", {{"0", "0"}, {"2.54", "0"}, {"5.08", "0"}}},
      {"SW1", "SW2", {{"0", "0"}, {"5.08", "0"}}},
      {"J1", "HDR2", {{"0", "0"}, {"0", "2.54"}}},
      {"J2", "HDR3", {{"0", "0"}, {"0", "2.54"}, {"0", "5.08"}}},
      {"L1", "AXIAL2", {{"0", "0"}, {"10.16", "0"}}},
  };
  // A supply on J1 through the switch and the potentiometer to the LED and
  // the inductor, out on J2; the capacitor across J1.
  const std::vector<std::tuple<const char*, int, const char*, int>> links = {
      {"J1", 1, "SW1", 1}, {"SW1", 2, "RV1", 1}, {"RV1", 2, "D1", 1}, {"D1", 2, "L1", 1},
      {"L1", 2, "J2", 2},  {"C1", 1, "J1", 1},   {"C1", 2, "J1", 2},  {"J2", 1, "J1", 2}};
  TempDir dir;
  install_library(dir);
  std::string sch = "0.000  0.000  8.089  6.063\r\n0.100\r\n" + std::to_string(parts.size()) +
                    "\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n0.000  0.000  0.000  0.000\r\n0\r\n0\r\n0\r\n";
  for (size_t i = 0; i < parts.size(); ++i) {
    char box[64];
    snprintf(box, sizeof box, "%5.3f  1.000  %5.3f  2.000\r\n", 1.0 * i, 1.0 * i + 0.5);
    sch += std::string("Part\r\n") + parts[i].designation + "\r\n" + parts[i].definition + ".DEF\r\n" +
           std::to_string(parts[i].pads.size()) + "  1\r\n" + box + "0\r\n0\r\n0\r\n";
  }
  sch += std::to_string(links.size()) + "\r\n";
  for (const auto& [from, from_pin, to, to_pin] : links)
    sch += std::string(from) + "\r\n" + to + "\r\n" + std::to_string(from_pin) + "  " + std::to_string(to_pin) +
           "\r\n0\r\n";
  write_file(dir.file("PARTS.SCH"), sch);
  std::string output;
  ASSERT_EQ(run_command_line(dir.path(), "export-kicad PARTS.SCH board", &output), 0) << output;
  EXPECT_EQ(output, "");

  const std::string netlist = read_file(dir.file("board/PARTS.net"));
  for (const ExportedPart& part : parts) {
    SCOPED_TRACE(part.definition);
    const std::string footprint = std::string(part.definition) + "_PAD0p06in";
    EXPECT_NE(netlist.find(std::string("(comp (ref \"") + part.designation + "\")\n      (value \"Part\")\n"
                           "      (footprint \"velmora:" + footprint + "\"))"),
              std::string::npos);
    const std::string module = read_file(dir.file("board/PARTS.pretty/" + footprint + ".kicad_mod"));
    size_t count = 0;
    for (size_t at = module.find("(pad "); at != std::string::npos; at = module.find("(pad ", at + 1)) ++count;
    EXPECT_EQ(count, part.pads.size());
    for (size_t n = 0; n < part.pads.size(); ++n) {
      const std::string pad = "(pad \"" + std::to_string(n + 1) + "\" thru_hole " + (n == 0 ? "rect" : "circle") +
                              " (at " + part.pads[n].first + " " + part.pads[n].second +
                              ") (size 1.524 1.524) (drill 0.762)";
      EXPECT_NE(module.find(pad), std::string::npos) << pad << "\n" << module;
    }
  }
  const std::set<Net> expected = {{"J1:1", "SW1:1", "C1:1"}, {"SW1:2", "RV1:1"}, {"RV1:2", "D1:1"},
                                  {"D1:2", "L1:1"},          {"L1:2", "J2:2"},   {"C1:2", "J1:2", "J2:1"}};
  EXPECT_EQ(nets_of(netlist), expected);
}

}  // namespace
