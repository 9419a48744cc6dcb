// The README's "Your own parts", step by step: a DIP16 symbol drawn on the
// drawing pad, a definition file written by hand (own_parts/RADIAL2.DEF),
// both placed, a connection to a pin, and the netlist and KiCad project
// they export. If the guide's keys stop working, these stop passing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "store/store.h"
#include "support/scenario.h"

namespace {

namespace fs = std::filesystem;

const std::string OWN_PARTS = std::string(VELMORA_SOURCE_DIR) + "/tests/scenarios/own_parts/";
const std::string LIBRARY = std::string(VELMORA_SOURCE_DIR) + "/library/";

std::string pad_click(float x, float y) {
  char text[48];
  snprintf(text, sizeof text, "pclick %g %g\n", x, y);
  return text;
}

// The guide draws with snap 0.1 and keeps the symbol's top-left corner at
// (0.5, 0.5): on the pad's edge (x or y 0) a point is not snapped.
std::string pad_line(float x1, float y1, float x2, float y2) {
  return "menu Entities > Draw > Line\n" + pad_click(0.5f + x1, 0.5f + y1) + pad_click(0.5f + x2, 0.5f + y2);
}

std::string pad_text(float x, float y, const std::string& text) {
  return "menu Entities > Draw > Text\n" + pad_click(0.5f + x, 0.5f + y) +
         "type 0.1\nkey Enter\nkey Y\ntype " + text + "\nkey Enter\n";
}

// The guide's drawing pad steps: box, 16 leads, the notch, pin numbers
// 1 to 8 down the left and 9 to 16 up the right, saved as ic16.
std::string dip16_pad_script() {
  std::string s =
      "key Space\n"
      "menu Components > Draw Component\n"
      "menu Entities > Snap To\n"
      "type 0.1\n"
      "key Enter\n";
  s += pad_line(0.3f, 0, 1.3f, 0) + pad_line(1.3f, 0, 1.3f, 1.8f) + pad_line(1.3f, 1.8f, 0.3f, 1.8f) +
       pad_line(0.3f, 1.8f, 0.3f, 0);
  for (int i = 0; i < 8; ++i) {
    float y = 0.2f + 0.2f * i;
    s += pad_line(0, y, 0.3f, y) + pad_line(1.3f, y, 1.6f, y);
  }
  s += "menu Entities > Draw > Arc\n" + pad_click(1.3f, 0.5f) + pad_click(1.4f, 0.5f) + pad_click(1.2f, 0.5f) +
       pad_click(1.4f, 0.5f);
  for (int i = 0; i < 8; ++i) {
    float y = 0.1f + 0.2f * i;
    s += pad_text(0.1f, y, std::to_string(i + 1)) + pad_text(1.4f, y, std::to_string(16 - i));
  }
  s += pad_text(0.5f, 0.8f, "DIP16");
  s += "screenshot pad.png\n"
       "menu File > Save Diagram\n" +
       pad_click(0.5f, 0.5f) + pad_click(2.1f, 2.3f) +
       "type ic16\nkey Enter\nkey Y\n"
       "menu File > Exit\nkey Enter\n";
  return s;
}

// The working folder as the guide has it: the starter library, the new
// definition file beside its definition files and, unless the pad is to
// make it, the symbol beside the symbols.
void install_library(const TempDir& dir, bool with_symbol) {
  fs::copy(LIBRARY + "defiles", dir.file("defiles"));
  fs::copy(LIBRARY + "diagrams", dir.file("diagrams"));
  fs::copy_file(OWN_PARTS + "RADIAL2.DEF", dir.file("defiles/RADIAL2.DEF"));
  if (with_symbol) fs::copy_file(OWN_PARTS + "IC16.DIA", dir.file("diagrams/ic16.dia"));
}

TEST(OwnParts, TheGuidesPadStepsSaveTheDip16Symbol) {
  TempDir dir;
  install_library(dir, false);
  ASSERT_EQ(run_in_process(dir.path(), dip16_pad_script()), 0);
  // Every point lies on the 0.1 grid, relative to the save area's corner.
  EXPECT_EQ(read_file(dir.file("diagrams/ic16.dia")), read_file(OWN_PARTS + "IC16.DIA"));
  // The pad showed each pin number beside its lead before the save (it
  // draws 2 pixels inside its frame at (119, 39)).
  ScreenImage pad;
  ASSERT_TRUE(read_png(dir.file("pad.png"), &pad));
  auto cell = [&](float x, float y) {
    int left = 121 + static_cast<int>((0.5f + x) * 79.875f), top = 41 + static_cast<int>((0.5f + y) * (479.0f / 6));
    int n = 0;
    for (int py = top; py <= top + 7; ++py)
      for (int px = left; px <= left + 15; ++px) n += pad.at(px, py) == 3;
    return n;
  };
  for (int i = 0; i < 8; ++i) {
    EXPECT_GT(cell(0.1f, 0.1f + 0.2f * i), 3) << "pin " << i + 1;
    EXPECT_GT(cell(1.4f, 0.1f + 0.2f * i), 3) << "pin " << 16 - i;
  }
  EXPECT_EQ(cell(0.6f, 1.3f), 0);  // inside the box, below its label
}

// The guide's placing and connecting: U1 (DIP16, ic16) and C1 (RADIAL2,
// CAP), U1 pin 16 joined to C1 pin 1 by one wire, saved as timer.
const std::string PLACE_AND_CONNECT =
    "key Space\n"
    "menu Entities > Snap To\ntype 0.1\nkey Enter\n"
    "menu Components > Place Component\n"
    "key A\n"
    "type Timer chip\nkey Enter\ntype U1\nkey Enter\n"
    "key Space\ntype dip16\nkey Enter\n"
    "screenshot layout.png\n"
    "key Enter\n"
    "type 3\nkey Enter\n"
    "key Space\ntype ic16\nkey Enter\nkey Y\nkey Y\n"
    "wclick 1 1\n"
    "wclick 1.5 0.6\ntype 0.15\nkey Enter\nkey Y\n"
    "key Enter\n"  // another component: Yes
    "type Decoupling\nkey Enter\ntype C1\nkey Enter\n"
    "key Space\ntype radial2\nkey Enter\n"
    "screenshot radial.png\n"
    "key Enter\n"
    "type 3\nkey Enter\n"
    "key Space\ntype cap\nkey Enter\nkey Y\nkey Y\n"
    "wclick 4 1\n"
    "wclick 4.2 0.7\ntype 0.15\nkey Enter\nkey Y\n"
    "key Esc\n"  // no other component
    "key N\n"
    "menu Nconnections > Make Connection\n"
    "key A\n"
    "wclick 2 2\nwclick 4.4 1.2\n"
    "type 16\nkey Enter\nkey Esc\n"
    "type 1\nkey Enter\nkey Esc\n"
    "key Enter\n"  // Is this Okay? Yes
    "key E\nwclick 2.6 1.2\nkey E\nwclick 4 1.2\n"
    "key Esc\n"  // the wire ends
    "key Esc\n"  // no other connection
    "key N\n"
    "menu File > Save Diagram\ntype timer\nkey Enter\nkey Y\n"
    "menu File > Export Bravik\ntype timer\nkey Enter\nkey Y\n";

const ComponentSlot* find_component(const char* designation) {
  for (int i = 1; i <= drawing_store.component_count; ++i)
    if (std::string(drawing_store.slots[i].designation) == designation) return &drawing_store.slots[i];
  return nullptr;
}

TEST(OwnParts, TheNewPartsPlaceConnectAndExport) {
  TempDir dir;
  install_library(dir, true);
  ASSERT_EQ(run_in_process(dir.path(), PLACE_AND_CONNECT), 0);

  const ComponentSlot* u1 = find_component("U1");
  const ComponentSlot* c1 = find_component("C1");
  ASSERT_TRUE(u1 && c1);
  EXPECT_EQ(std::string(u1->definition_file), "DIP16.DEF");
  EXPECT_EQ(u1->pin_count, 16);
  EXPECT_EQ(std::string(c1->definition_file), "RADIAL2.DEF");
  EXPECT_EQ(c1->pin_count, 2);
  EXPECT_EQ(u1->x1, 1.0f);
  EXPECT_EQ(u1->x2, 2.6f);
  // The symbol's 16 numbers and the designation went with the component.
  EXPECT_EQ(list_length(u1->texts), 18);
  ASSERT_EQ(drawing_store.connection_count, 1);
  const ConnectionRecord& link = drawing_store.connections[1];
  EXPECT_EQ(std::string(link.source_designation), "U1");
  EXPECT_EQ(link.source_pin, 16);
  EXPECT_EQ(std::string(link.destination_designation), "C1");
  EXPECT_EQ(link.destination_pin, 1);
  // The wire runs from the end of U1's pin-16 lead to the end of C1's pin-1 lead.
  ASSERT_EQ(list_length(link.wires), 1);
  EXPECT_EQ(link.wires.head->x1, u1->x1 + 1.6f);
  EXPECT_EQ(link.wires.head->y1, u1->y1 + 0.2f);
  EXPECT_EQ(link.wires.head->x2, c1->x1);
  EXPECT_EQ(link.wires.head->y2, c1->y1 + 0.2f);

  // On the screen: "16" beside the top right lead, at the wire's end, and
  // "9" at the bottom right; the main view maps 79 pixels to a unit, the
  // drawing area starting at (2, 20).
  auto drawn = [](float x, float y) {
    int left = 2 + static_cast<int>(x * 79), top = 20 + static_cast<int>(y * 79);
    return count_pixels(3, left, top, left + 14, top + 7);
  };
  EXPECT_GT(drawn(2.4f, 1.1f), 3);  // 16
  EXPECT_GT(drawn(2.4f, 2.5f), 3);  // 9
  EXPECT_GT(drawn(1.1f, 1.1f), 3);  // 1
  EXPECT_EQ(drawn(1.5f, 2.2f), 0);  // inside the box

  // The hand-written layout was read and shown.
  ScreenImage radial;
  ASSERT_TRUE(read_png(dir.file("radial.png"), &radial));
  // The layout popup's drawing starts at screen (32, 32), two pixels a
  // cell: the top edge from the first row's codes 3 and 8, pin 1 in colour
  // 4 and pin 2's square in colour 0 two cells (0.1 inch) to its right.
  int edge = 0;
  for (int x = 33; x <= 41; ++x) edge += radial.at(x, 34) == 1;
  EXPECT_EQ(edge, 9);
  EXPECT_EQ(radial.at(36, 38), 4);
  int pin2 = 0;
  for (int y = 37; y <= 38; ++y)
    for (int x = 39; x <= 40; ++x) pin2 += radial.at(x, y) == 0;
  EXPECT_EQ(pin2, 4);

  // The netlist: both parts with their definition files and pin counts
  // (pad size code 2 written as 64), and the connection to pin 16.
  EXPECT_EQ(read_file(dir.file("timer.nlt")),
            "2\r\nTimer chip\r\nU1\r\nDIP16.DEF\r\n16  64\r\n"
            "Decoupling\r\nC1\r\nRADIAL2.DEF\r\n2  64\r\n"
            "1\r\nU1\r\n16\r\nC1\r\n1\r\n");

  std::string output;
  ASSERT_EQ(run_command_line(dir.path(), "export-kicad TIMER.SCH board", &output), 0) << output;
  const std::string net = read_file(dir.file("board/TIMER.net"));
  EXPECT_NE(net.find("(node (ref \"U1\") (pin \"16\"))\n      (node (ref \"C1\") (pin \"1\"))"), std::string::npos)
      << net;
  // Pin 16 of the footprint is at the top right, where the symbol has it;
  // the radial part's pins are 0.1 inch apart in a row, pin 1 square.
  const std::string dip = read_file(dir.file("board/TIMER.pretty/DIP16_PAD0p07in.kicad_mod"));
  EXPECT_NE(dip.find("(pad \"16\" thru_hole circle (at 7.62 0)"), std::string::npos) << dip;
  EXPECT_NE(dip.find("(pad \"9\" thru_hole circle (at 7.62 17.78)"), std::string::npos) << dip;
  const std::string radial_fp = read_file(dir.file("board/TIMER.pretty/RADIAL2_PAD0p07in.kicad_mod"));
  EXPECT_NE(radial_fp.find("(pad \"1\" thru_hole rect (at 0 0)"), std::string::npos) << radial_fp;
  EXPECT_NE(radial_fp.find("(pad \"2\" thru_hole circle (at 2.54 0)"), std::string::npos) << radial_fp;
}

// The whole numbers of a text, in order, up to each line's first word
// that is not one (the README's notes beside the example).
std::vector<long> leading_numbers(const std::string& text) {
  std::vector<long> numbers;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    while (words >> word && word.find_first_not_of("0123456789\r") == std::string::npos) numbers.push_back(std::stol(word));
  }
  return numbers;
}

TEST(OwnParts, TheReadmesExampleIsTheDefinitionFileTested) {
  const std::string readme = read_file(std::string(VELMORA_SOURCE_DIR) + "/README.md");
  size_t section = readme.find("**A definition file: a radial capacitor");
  ASSERT_NE(section, std::string::npos);
  size_t start = readme.find("```\n", section);
  ASSERT_NE(start, std::string::npos);
  start += 4;
  size_t end = readme.find("```", start);
  ASSERT_NE(end, std::string::npos);
  std::vector<long> tested = leading_numbers(read_file(OWN_PARTS + "RADIAL2.DEF"));
  EXPECT_EQ(tested.size(), 2u + 3 + 1 + 2 * 2 + 3 * 4 * 5);
  EXPECT_EQ(leading_numbers(readme.substr(start, end - start)), tested);
}

}  // namespace
