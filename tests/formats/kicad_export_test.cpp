/*
 * Checks the KiCad export from its single rules up to whole project folders. The earlier tests
 * take nets, names, the project file's JSON and footprint text as plain values. The later ones go
 * the full way: design_from_store reads the drawing store, build_kicad_project turns that design
 * into files held in memory, and write_kicad_project puts them on disk. Where the folder already
 * holds a project, update_kicad_project_file has to run between building and writing, or the
 * settings KiCad saved there would be overwritten.
 */
#include "formats/kicad_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "drawing_fixture.h"

namespace {

using KicadNets = DrawingTest;

// The design's components without footprints.
std::vector<KicadComponent> first_components() {
  // The pin count fills both counts of a component and the footprint name stays empty, so the nets
  // are limited by the component's own pins alone. A test that wants a footprint's pads to be the
  // limit sets footprint and pad_count afterwards.
  std::vector<KicadComponent> list;
  for (const DesignComponent& c : design_from_store().components)
    list.push_back({c.slot, "", c.pin_count, c.designation, c.name, c.definition_file, c.pin_count, c.pad_size_code});
  return list;
}

// Reads the store at the moment of the call, so a test must have added its connections before.
std::vector<DesignConnection> connections() { return design_from_store().connections; }

// Nets as "name: A1 B2", one a line.
std::string nets_text(const std::vector<KicadNet>& nets) {
  // The pin number follows the designation without a separator: pin 14 of U1 reads U114 and pin 1
  // of R1 reads R11.
  std::string out;
  for (const KicadNet& n : nets) {
    out += n.name + ":";
    for (const KicadNode& node : n.nodes) out += " " + node.designation + std::to_string(node.pin);
    out += "\n";
  }
  return out;
}

// Connections 1 and 2 share B1, so A2, B1 and C3 become one net, and connection 4 adds nothing to
// it. The order of the connections does not show in the result: nodes follow the components and
// then the pin numbers, and a net is named after its first node, here A2 and not C3.
TEST_F(KicadNets, PinsJoinedThroughOtherPinsAreOneNet) {
  place_component(1, "a", "A", 2, 0, 0, 0);
  place_component(2, "b", "B", 2, 0, 2, 0);
  place_component(3, "c", "C", 3, 0, 4, 0);
  add_connection(1, "C", 3, "B", 1);  // C3-B1
  add_connection(2, "A", 2, "B", 1);  // joins A2 through B1
  add_connection(3, "B", 2, "C", 1);  // a net of its own
  add_connection(4, "C", 3, "A", 2);  // already joined
  add_connection(5, "A", 1, "A", 1);  // a pin to itself: still a net
  std::vector<std::string> warnings;
  EXPECT_EQ(nets_text(kicad_nets(first_components(), connections(), &warnings)),
            "Net-(A-Pad1): A1\n"
            "Net-(A-Pad2): A2 B1 C3\n"
            "Net-(B-Pad2): B2 C1\n");
  EXPECT_TRUE(warnings.empty());
}

// A connection with one bad end is dropped whole. R1 pin 2 is a good pin in both connection 2 and
// connection 3, yet it ends up in no net. Valid pins run from 1 to the pin count of the first
// component with that designation. The second U1 brings no warning here; the three are for the
// connections, numbered from 1 in drawing order.
TEST_F(KicadNets, SharedDesignationsAndBadConnectionsAreLeftOutWithAWarning) {
  place_component(1, "gate", "U1", 14, 2, 0, 0);
  place_component(2, "gate again", "U1", 16, 2, 2, 0);  // shares U1: its 16 pins do not count
  place_component(3, "resistor", "R1", 2, 1, 4, 0);
  add_connection(1, "U1", 14, "R1", 1);
  add_connection(2, "U1", 15, "R1", 2);  // U1 has 14 pins
  add_connection(3, "R1", 2, "X9", 1);   // no X9: the R1 end goes too
  add_connection(4, "R1", 0, "U1", 1);   // pin 0
  std::vector<std::string> warnings;
  EXPECT_EQ(nets_text(kicad_nets(first_components(), connections(), &warnings)), "Net-(U1-Pad14): U114 R11\n");
  // Stops the test on a wrong count, since the lines below index the warnings.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0], "connection 2 (U1 pin 15 to R1 pin 2) is left out: U1 has no pin 15 (it has 14)");
  EXPECT_EQ(warnings[1], "connection 3 (R1 pin 2 to X9 pin 1) is left out: no component is designated X9");
  EXPECT_EQ(warnings[2], "connection 4 (R1 pin 0 to U1 pin 1) is left out: R1 has no pin 0 (it has 2)");
}

// Pin 4 is within Q1's own pin count but beyond the three pads set on the footprint, so both
// limits are tested for each end. The warning then speaks of a pad and names the footprint, where
// a pin beyond the component's count is reported with that count.
TEST_F(KicadNets, PinsBeyondTheFootprintsPadsAreLeftOut) {
  place_component(1, "q", "Q1", 4, 2, 0, 0);  // its definition file has only 3 pins
  place_component(2, "r", "R1", 2, 1, 2, 0);
  add_connection(1, "Q1", 4, "R1", 1);
  add_connection(2, "Q1", 3, "R1", 2);
  std::vector<KicadComponent> components = first_components();
  components[0].footprint = "TO92_PAD0p07in";
  components[0].pad_count = 3;
  std::vector<std::string> warnings;
  EXPECT_EQ(nets_text(kicad_nets(components, connections(), &warnings)), "Net-(Q1-Pad3): Q13 R12\n");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "connection 1 (Q1 pin 4 to R1 pin 1) is left out: Q1's footprint TO92_PAD0p07in has no pad 4");
}

// A footprint is named after its definition file without the extension, in the letter case given,
// followed by the pad diameter in inches with p for the decimal point: code 2 is 0.07 in and gives
// PAD0p07in. A space or a colon turns into an underscore; KiCad itself uses the colon to part
// library and footprint.
TEST(KicadNames, FootprintNamesAndQuoting) {
  EXPECT_EQ(kicad_footprint_name("AXIAL2.DEF", 2), "AXIAL2_PAD0p07in");
  EXPECT_EQ(kicad_footprint_name("dip14.def", 4), "dip14_PAD0p10in");
  EXPECT_EQ(kicad_footprint_name("odd name:x.def", 6), "odd_name_x_PAD0p15in");
  struct Case {
    const char* given;
    const char* quoted;
  } cases[] = {
      {"Say \"hi\" \\ back", "Say \\\"hi\\\" \\\\ back"},
      {"tab\there", "tab here"},
      {"5\xb5" "F", "5\xc2\xb5" "F"},           // a Latin-1 byte as its character
      {"\xce\xa9 load", "\xce\xa9 load"},     // UTF-8 kept
      {"\xce", "\xc3\x8e"},                   // a sequence cut short is Latin-1 too
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},  // a surrogate is no character
  };
  // The result is only the inside of a quoted string, without the outer quotes. Bytes that do not
  // form valid UTF-8 are converted one at a time as Latin-1, so the three bytes of the surrogate
  // become three characters of two bytes each.
  for (const Case& c : cases) EXPECT_EQ(kicad_quoted(c.given), c.quoted) << c.given;
}

// Unsuitable bytes are replaced one for one, which is why the two bytes of the C1 control give two
// underscores. Spaces and dots are stripped from the ends only; those inside a name stay, as in
// "rev. B".
TEST(KicadNames, TheProjectNameIsMadeOnceFromTheSchematicsName) {
  struct Case {
    const char* given;
    const char* name;
  } cases[] = {
      {"EXAMPLE", "EXAMPLE"},
      {"my amp (v2), rev. B", "my amp (v2), rev. B"},
      {"${HOME}", "_{HOME}"},  // KiCad's table would expand ${...}
      {"%PATH%", "_PATH_"},
      {"a\nb", "a_b"},
      {"x\xff" "y", "x_y"},                      // not UTF-8
      {"\xc3\xa9tage \xce\xa9", "\xc3\xa9tage \xce\xa9"},  // UTF-8 kept
      {"C\xc2\x85", "C__"},                      // a C1 control
      {"back\\slash:colon", "back_slash_colon"},
      {"odd \"names\"", "odd _names_"},
      {" .hidden. ", "hidden"},
  };
  for (const Case& c : cases) {
    std::string name, why;
    EXPECT_TRUE(kicad_project_name(c.given, &name, &why)) << c.given;
    EXPECT_EQ(name, c.name) << c.given;
  }
  // Underscores do not count as a name: "$$$" would become three of them and is refused. A refusal
  // leaves the caller's name untouched and puts the reason in why.
  for (const char* refused : {"", "$$$", " . ", "\x1b[$]"}) {
    std::string name = "unchanged", why;
    EXPECT_FALSE(kicad_project_name(refused, &name, &why)) << refused;
    EXPECT_EQ(name, "unchanged");
    EXPECT_NE(why.find("has no letter or digit"), std::string::npos) << why;
  }
  std::string name, why;
  // The result was checked in the loop above; this call is for the full message, which shows the
  // control byte as \x1B so that it cannot act on a terminal.
  kicad_project_name("\x1b[$]", &name, &why);
  EXPECT_EQ(why, "the schematic's name \\x1B[$] has no letter or digit to name the project's files after; "
                 "nothing was written");
}

// Two values belong to the export: the file's own name under meta and the netlist's under pcbnew,
// last_paths. The rest of an existing file has to come through a merge byte for byte, with its key
// order and with numbers such as 0.3 as they were written.
TEST(KicadProjectFile, ANewOneAndOneKicadWroteWithWhatTheExportOwnsSet) {
  EXPECT_EQ(format_kicad_project_file("AMP"),
            "{\n  \"meta\": {\n    \"filename\": \"AMP.kicad_pro\",\n    \"version\": 1\n  },\n"
            "  \"pcbnew\": {\n    \"last_paths\": {\n      \"netlist\": \"AMP.net\"\n    }\n  }\n}\n");
  // As KiCad writes it: its own keys, order and numbers stay as they are.
  const std::string kicads =
      "{\n"
      "  \"board\": {\n"
      "    \"design_settings\": {\n"
      "      \"rules\": {\n"
      "        \"min_clearance\": 0.3,\n"
      "        \"min_hole_to_hole\": 0.25\n"
      "      },\n"
      "      \"track_widths\": []\n"
      "    }\n"
      "  },\n"
      "  \"meta\": {\n"
      "    \"filename\": \"OLD.kicad_pro\",\n"
      "    \"version\": 1\n"
      "  },\n"
      "  \"pcbnew\": {\n"
      "    \"last_paths\": {\n"
      "      \"gencad\": \"\",\n"
      "      \"netlist\": \"../elsewhere.net\"\n"
      "    },\n"
      "    \"page_layout_descr_file\": \"\"\n"
      "  },\n"
      "  \"sheets\": [\n"
      "    [\n"
      "      \"e63e39d7-6ac0-4ffd-8aa3-1841a4541b55\",\n"
      "      \"\"\n"
      "    ]\n"
      "  ]\n"
      "}\n";
  std::string merged;
  ASSERT_TRUE(merge_kicad_project_file(kicads, "AMP", &merged));
  std::string want = kicads;
  // The counts 13 and 16 are the lengths of the old names, so that the whole of each is replaced.
  want.replace(want.find("OLD.kicad_pro"), 13, "AMP.kicad_pro");
  want.replace(want.find("../elsewhere.net"), 16, "AMP.net");
  EXPECT_EQ(merged, want);
  // What is missing is added after what is there.
  ASSERT_TRUE(merge_kicad_project_file("{\"board\": {}}", "AMP", &merged));
  // The empty board object stays on one line, and the missing keys come with the same values a new
  // file gets.
  EXPECT_EQ(merged, "{\n  \"board\": {},\n  \"meta\": {\n    \"filename\": \"AMP.kicad_pro\",\n    \"version\": 1\n  },\n"
                    "  \"pcbnew\": {\n    \"last_paths\": {\n      \"netlist\": \"AMP.net\"\n    }\n  }\n}\n");
  // Refused are empty or cut-off text, a top level that is no object, a list or number where the
  // export needs an object, text after the closing brace, and a string that is not UTF-8. The
  // output string keeps its old value each time.
  for (const char* damaged : {"", "{", "[]", "{\"meta\": 3}", "{\"pcbnew\": {\"last_paths\": []}}", "{} trailing",
                              "{\"meta\": {\"filename\": \"\xff\"}}"}) {
    merged = "unchanged";
    EXPECT_FALSE(merge_kicad_project_file(damaged, "AMP", &merged)) << damaged;
    EXPECT_EQ(merged, "unchanged");
  }
}

// The writers read only the design they are given, not the store.
TEST(KicadDesign, TheDesignGivenIsAllThatCounts) {
  // The slots 7 and 9 are never filled in the store, and the ends of a connection are found by
  // designation. Nodes follow the order of this list, so R1 comes before Q1.
  const std::vector<KicadComponent> components = {{7, "", 2, "R1", "load", "AXIAL2.DEF", 2, 1},
                                                   {9, "", 3, "Q1", "npn", "TO92.DEF", 3, 2}};
  const std::vector<DesignConnection> wires = {{"R1", 2, "Q1", 3}, {"Q1", 4, "R1", 1}};
  std::vector<std::string> warnings;
  EXPECT_EQ(nets_text(kicad_nets(components, wires, &warnings)), "Net-(R1-Pad2): R12 Q13\n");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "connection 2 (Q1 pin 4 to R1 pin 1) is left out: Q1 has no pin 4 (it has 3)");
}

// An EXPECT is used because the ASSERT macros can only stand in a function that returns void. The
// text must end in a NUL, since its length is taken with strlen.
PinLayoutContents layout_of(const char* text) {
  PinLayoutContents layout;
  EXPECT_TRUE(read_pin_layout(text, std::strlen(text), &layout));
  return layout;
}

// Reads a definition from the program's own library, so the footprint tests fail when a starter
// part there is changed. The bytes are empty when the file cannot be read.
std::string library_file(const char* name) {
  return read_path(std::string(VELMORA_SOURCE_DIR) + "/library/defiles/" + name);
}

// Lengths are in millimetres. The number stays text, as it stands in the footprint.
struct Pad {
  std::string number, shape;
  double x, y, size, drill;
};
std::vector<Pad> pads_of(const std::string& footprint) {
  std::vector<Pad> pads;
  // The pattern spells out a pad in full, layers included. A pad written in another form is not
  // matched and shows up as a wrong count in the caller. Group 7 is the drill; groups 5 and 6 are
  // width and height, which must agree because pads are as wide as high.
  const std::regex pad(
      R"re(\(pad "(\d+)" thru_hole (\w+) \(at (\S+) (\S+)\) \(size (\S+) (\S+)\) \(drill (\S+)\) )re"
      R"re(\(layers "\*\.Cu" "\*\.Mask"\)\))re");
  for (std::sregex_iterator m(footprint.begin(), footprint.end(), pad), end; m != end; ++m) {
    EXPECT_EQ((*m)[5], (*m)[6]);
    pads.push_back({(*m)[1], (*m)[2], std::stod((*m)[3]), std::stod((*m)[4]), std::stod((*m)[5]), std::stod((*m)[7])});
  }
  return pads;
}

// Positions are relative to pin 1, with y growing downward. A DIP is numbered down the left row
// and up the right one: pin 4 of DIP8 is at (0, 7.62) and pin 5 at (7.62, 7.62). Sizes are the pad
// code's inches times 25.4, such as 0.06 x 25.4 = 1.524 for code 1, and the drill is half of that.
TEST(KicadFootprints, StarterPartsAreTheirCommonPackages) {
  struct Case {
    const char* file;
    int pad_code;
    double size, drill;
    std::vector<std::pair<double, double>> at;
  } cases[] = {
      {"AXIAL2.DEF", 1, 1.524, 0.762, {{0, 0}, {10.16, 0}}},
      {"TO92.DEF", 2, 1.778, 0.889, {{0, 0}, {2.54, 0}, {5.08, 0}}},
      {"DIP8.DEF", 1, 1.524, 0.762,
       {{0, 0}, {0, 2.54}, {0, 5.08}, {0, 7.62}, {7.62, 7.62}, {7.62, 5.08}, {7.62, 2.54}, {7.62, 0}}},
      {"DIP14.DEF", 6, 3.81, 1.905,
       {{0, 0}, {0, 2.54}, {0, 5.08}, {0, 7.62}, {0, 10.16}, {0, 12.7}, {0, 15.24}, {7.62, 15.24}, {7.62, 12.7},
        {7.62, 10.16}, {7.62, 7.62}, {7.62, 5.08}, {7.62, 2.54}, {7.62, 0}}},
      {"SINGLE.DEF", 0, 1.27, 0.635, {{0, 0}}},
  };
  for (const Case& c : cases) {
    const std::string bytes = library_file(c.file);
    PinLayoutContents layout = layout_of(bytes.c_str());
    const float inches = pad_diameter(c.pad_code);
    const std::string fp = format_kicad_footprint("X", "x", layout, inches);
    std::vector<Pad> pads = pads_of(fp);
    ASSERT_EQ(pads.size(), c.at.size()) << c.file;
    for (size_t i = 0; i < pads.size(); ++i) {
      EXPECT_EQ(pads[i].number, std::to_string(i + 1));
      // The square pad marks pin 1.
      EXPECT_EQ(pads[i].shape, i == 0 ? "rect" : "circle") << c.file << " pad " << i + 1;
      EXPECT_DOUBLE_EQ(pads[i].x, c.at[i].first) << c.file << " pad " << i + 1;
      EXPECT_DOUBLE_EQ(pads[i].y, c.at[i].second) << c.file << " pad " << i + 1;
      EXPECT_DOUBLE_EQ(pads[i].size, c.size);
      EXPECT_DOUBLE_EQ(pads[i].drill, c.drill);
    }
    // Every silkscreen line keeps 0.2 mm between its edge and any copper.
    const std::regex silk(
        R"re(\(fp_line \(start (\S+) (\S+)\) \(end (\S+) (\S+)\) \(layer "F\.SilkS"\) \(width 0\.12\)\))re");
    int lines = 0;
    for (std::sregex_iterator m(fp.begin(), fp.end(), silk), end; m != end; ++m, ++lines) {
      const double x1 = std::stod((*m)[1]), y1 = std::stod((*m)[2]), x2 = std::stod((*m)[3]), y2 = std::stod((*m)[4]);
      for (const Pad& p : pads) {
        // The distance between the pad's square and the segment's box.
        const double dx = std::max({0.0, std::min(x1, x2) - p.x, p.x - std::max(x1, x2)});
        // Each distance is 0 where the pad's centre lies within the line's extent on that axis, so
        // the larger of the two is the one that keeps them apart.
        const double dy = std::max({0.0, std::min(y1, y2) - p.y, p.y - std::max(y1, y2)});
        // Half the pad, the 0.2 mm gap and 0.06 for half the line's width have to fit in between,
        // which is 0.762 + 0.26 = 1.022 for a pad of 1.524. The 1e-9 allows for rounding in the
        // sums.
        EXPECT_GE(std::max(dx, dy), p.size / 2 + 0.2 + 0.06 - 1e-9) << c.file;
      }
    }
    // Pads as large as DIP14's at 0.15 in leave no room between them.
    if (c.pad_code < 6) {
      // Without this, a footprint that lost its whole outline would pass, because the loop above
      // would have nothing to check.
      EXPECT_GT(lines, 0) << c.file;
    }
  }
}

TEST(KicadFootprints, WrittenInTheFormatKicad6Reads) {
  // Two pins a row apart, pin 1 at row 1 column 1; a bottom row of cells
  // and one dot in the second layer.
  const PinLayoutContents layout = layout_of(
      "3 3\n0 0 0\n2\n1 1\n2 1\n"
      "0 0 0  0 0 0  3 3 3\n"
      "0 0 6  0 0 0  0 0 0\n"
      "0 0 0  0 0 0  0 0 0\n");
  // Cells are 1.27 mm wide and pixels sit a quarter cell, 0.3175, off the centre, so the bottom
  // line is at 1.27 + 0.3175 = 1.5875. It is cut at 0.635 + 0.2 + 0.06 = 0.895 on both sides of
  // pad 2; the F.Fab copy stays whole. The courtyard keeps 0.25 from everything and is rounded
  // outward to 0.01: pad 2 ends at 1.905, so the bottom is 2.155, written 2.16. Both texts stand 1
  // mm outside the courtyard, centred on it at x = 0.05.
  EXPECT_EQ(format_kicad_footprint("T_PAD0p05in", "T.DEF, pads 0.05 in", layout, pad_diameter(0)),
            "(footprint \"T_PAD0p05in\" (version 20211014) (generator velmora)\n"
            "  (layer \"F.Cu\")\n"
            "  (descr \"T.DEF, pads 0.05 in\")\n"
            "  (attr through_hole)\n"
            "  (fp_text reference \"REF**\" (at 0.05 -2.94) (layer \"F.SilkS\")\n"
            "    (effects (font (size 1 1) (thickness 0.15))))\n"
            "  (fp_text value \"T_PAD0p05in\" (at 0.05 3.16) (layer \"F.Fab\")\n"
            "    (effects (font (size 1 1) (thickness 0.15))))\n"
            // the bottom line broken around pad 2, 0.2 mm from its copper
            "  (fp_line (start -1.5875 1.5875) (end -0.895 1.5875) (layer \"F.SilkS\") (width 0.12))\n"
            "  (fp_line (start 0.895 1.5875) (end 1.5875 1.5875) (layer \"F.SilkS\") (width 0.12))\n"
            "  (fp_circle (center 1.5875 -1.5875) (end 1.6875 -1.5875) (layer \"F.SilkS\") (width 0.12) (fill solid))\n"
            "  (fp_line (start -1.5875 1.5875) (end 1.5875 1.5875) (layer \"F.Fab\") (width 0.1))\n"
            "  (fp_circle (center 1.5875 -1.5875) (end 1.6875 -1.5875) (layer \"F.Fab\") (width 0.1) (fill solid))\n"
            "  (fp_rect (start -1.84 -1.94) (end 1.94 2.16) (layer \"F.CrtYd\") (width 0.05) (fill none))\n"
            "  (pad \"1\" thru_hole rect (at 0 0) (size 1.27 1.27) (drill 0.635) (layers \"*.Cu\" \"*.Mask\"))\n"
            "  (pad \"2\" thru_hole circle (at 0 1.27) (size 1.27 1.27) (drill 0.635) (layers \"*.Cu\" \"*.Mask\"))\n"
            ")\n");
}

// A project folder in a fresh temporary directory, with a defiles folder.
class KicadProjectTest : public DrawingTest {
 protected:
  // The base class runs first so that the drawing is cleared before a test fills it. mkdtemp
  // writes the final name into the pattern's own buffer, and dir_ keeps a copy. AXIAL2.DEF is the
  // only definition put in the folder; a test that needs others adds them.
  void SetUp() override {
    DrawingTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-kicad-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    std::filesystem::create_directory(dir_ + "/defiles");
    std::ofstream(dir_ + "/defiles/AXIAL2.DEF") << library_file("AXIAL2.DEF");
  }
  // Undoes SetUp in reverse, the folder first and the drawing last.
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    DrawingTest::TearDown();
  }
  std::string dir_;
};

// The pointer leads into the project's own list, so it must not be kept across another build into
// the same project. It is null when no file has that path.
const KicadFile* file_named(const KicadProject& p, const std::string& path) {
  for (const KicadFile& f : p.files)
    if (f.path == path) return &f;
  return nullptr;
}

TEST_F(KicadProjectTest, AMissingDefinitionFileLeavesTheComponentWithoutAFootprint) {
  place_component(1, "Say \"hi\"", "R1", 2, 1, 0, 0);
  copy_field(drawing_store.slots[1].definition_file, DEFINITION_FILE_CAPACITY, "axial2.def");  // found in any case
  place_component(2, "gone", "Q1", 3, 2, 2, 0);
  copy_field(drawing_store.slots[2].definition_file, DEFINITION_FILE_CAPACITY, "TO92.DEF");
  // The second R1 keeps place_component's dip14.def, which is not in the folder either. The single
  // warning below shows that a component with a repeated designation is left out before its
  // definition is looked for.
  place_component(3, "twin", "R1", 2, 1, 4, 0);
  add_connection(1, "R1", 2, "Q1", 3);
  KicadProject project;
  std::vector<std::string> warnings;
  // The project name is taken as given here, quotes included, without going through
  // kicad_project_name. That lets the test see the quotes plain in the file paths and escaped
  // inside the contents.
  build_kicad_project(design_from_store(), "amp \"x\"", "AMP.SCH", dir_ + "/defiles", &project, &warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Q1 has no footprint: its definition file " + dir_ +
                             "/defiles/TO92.DEF cannot be read (No such file or directory)");
  ASSERT_EQ(project.files.size(), 4u);
  // The path takes its letter case from the component's axial2.def, not from the AXIAL2.DEF found
  // on disk.
  EXPECT_EQ(project.files[0].path, "amp \"x\".pretty/axial2_PAD0p06in.kicad_mod");
  const KicadFile* net = file_named(project, "amp \"x\".net");
  ASSERT_NE(net, nullptr);
  // The closing brackets after Q1 end the component list, which shows that the second R1 is not in
  // it. Q1 itself has no footprint field.
  EXPECT_NE(net->contents.find("    (comp (ref \"R1\")\n      (value \"Say \\\"hi\\\"\")\n"
                               "      (footprint \"velmora:axial2_PAD0p06in\"))\n"
                               "    (comp (ref \"Q1\")\n      (value \"gone\")))\n"),
            std::string::npos)
      << net->contents;
  // Without a footprint Q1's pins are judged by its own count of 3, so its connection is kept.
  EXPECT_NE(net->contents.find("(node (ref \"Q1\") (pin \"3\"))"), std::string::npos);
  const KicadFile* table = file_named(project, "fp-lib-table");
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table->contents.find("(uri \"${KIPRJMOD}/amp \\\"x\\\".pretty\")"), std::string::npos);
  EXPECT_EQ(project.files.back().path, "amp \"x\".kicad_pro");
  EXPECT_NE(project.files.back().contents.find("\"filename\": \"amp \\\"x\\\".kicad_pro\""), std::string::npos);
}

TEST_F(KicadProjectTest, AFailedFileLeavesNoHalfProject) {
  place_component(1, "r", "R1", 2, 1, 0, 0);
  copy_field(drawing_store.slots[1].definition_file, DEFINITION_FILE_CAPACITY, "AXIAL2.DEF");
  KicadProject project;
  std::vector<std::string> warnings;
  build_kicad_project(design_from_store(), "AMP", "AMP.SCH", dir_ + "/defiles", &project, &warnings);

  // The footprint folder's name taken by a file: the first file fails, so
  // the folder made for the project is gone again.
  const std::string out = dir_ + "/out";
  std::string error;
  ASSERT_TRUE(std::filesystem::create_directory(out));
  std::ofstream(out + "/AMP.pretty") << "not a folder";
  std::ofstream(out + "/AMP.net") << "kept";
  EXPECT_FALSE(write_kicad_project(out, project, &error));
  EXPECT_EQ(error, "cannot write " + out +
                       "/AMP.pretty/AXIAL2_PAD0p06in.kicad_mod: Not a directory; the project was not written");
  // Two entries are the ones the test put there: the failed write left no temporary file behind,
  // and the netlist, which comes later, was not touched.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 2);
  EXPECT_EQ(read_path(out + "/AMP.net"), "kept");

  // A folder that cannot be made: the reason, and nothing made.
  EXPECT_FALSE(write_kicad_project(out + "/AMP.net/sub", project, &error));
  EXPECT_EQ(error, "cannot make the folder " + out + "/AMP.net/sub: Not a directory; the project was not written");

  // Written: every file, the folders made.
  EXPECT_TRUE(write_kicad_project(dir_ + "/new/", project, &error)) << error;
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/new/AMP.pretty/AXIAL2_PAD0p06in.kicad_mod"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/new/AMP.kicad_pro"));
  // The four are the footprint folder, the table, the netlist and the project file. The trailing
  // slash on the folder's name makes no difference.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ + "/new"), std::filesystem::directory_iterator()),
            4);
}

// KiCad fills the project file with the board's setup when it opens the
// project; exporting again after the drawing changed brings a new netlist
// and keeps that setup.
TEST_F(KicadProjectTest, AnExportAgainKeepsTheProjectFileKicadWrote) {
  place_component(1, "r", "R1", 2, 1, 0, 0);
  copy_field(drawing_store.slots[1].definition_file, DEFINITION_FILE_CAPACITY, "AXIAL2.DEF");
  place_component(2, "s", "R2", 2, 1, 2, 0);
  copy_field(drawing_store.slots[2].definition_file, DEFINITION_FILE_CAPACITY, "AXIAL2.DEF");
  KicadProject project;
  std::vector<std::string> warnings;
  build_kicad_project(design_from_store(), "AMP", "AMP.SCH", dir_ + "/defiles", &project, &warnings);
  const std::string out = dir_ + "/out";
  std::string error;
  ASSERT_TRUE(write_kicad_project(out, project, &error)) << error;
  EXPECT_EQ(read_path(out + "/AMP.kicad_pro"), file_named(project, "AMP.kicad_pro")->contents);

  // What KiCad wrote stays; the file's own name and the netlist's are the export's.
  const std::string kicads = "{\n  \"board\": {\"design_settings\": {\"rules\": {\"min_clearance\": 0.3}}}\n}\n";
  std::ofstream(out + "/AMP.kicad_pro") << kicads;
  add_connection(1, "R1", 2, "R2", 1);
  build_kicad_project(design_from_store(), "AMP", "AMP.SCH", dir_ + "/defiles", &project, &warnings);
  // The build has just made a fresh project file in memory. This call merges the one on disk into
  // it, so it must come after the build and before the write.
  update_kicad_project_file(out, &project, &warnings);
  ASSERT_TRUE(write_kicad_project(out, project, &error)) << error;
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(read_path(out + "/AMP.kicad_pro"),
            "{\n  \"board\": {\n    \"design_settings\": {\n      \"rules\": {\n        \"min_clearance\": 0.3\n"
            "      }\n    }\n  },\n  \"meta\": {\n    \"filename\": \"AMP.kicad_pro\",\n    \"version\": 1\n  },\n"
            "  \"pcbnew\": {\n    \"last_paths\": {\n      \"netlist\": \"AMP.net\"\n    }\n  }\n}\n");
  EXPECT_EQ(read_path(out + "/AMP.net"), file_named(project, "AMP.net")->contents);
  // The first export had no connection, so this node can only come from the second.
  EXPECT_NE(read_path(out + "/AMP.net").find("(node (ref \"R2\") (pin \"1\"))"), std::string::npos);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 4);

  // A damaged one is kept as it is, with a warning.
  std::ofstream(out + "/AMP.kicad_pro", std::ios::trunc) << "{ \"board\": ";
  build_kicad_project(design_from_store(), "AMP", "AMP.SCH", dir_ + "/defiles", &project, &warnings);
  update_kicad_project_file(out, &project, &warnings);
  ASSERT_TRUE(write_kicad_project(out, project, &error)) << error;
  // The write that followed the warning did not touch the damaged file, though the rest of the
  // project was written.
  EXPECT_EQ(read_path(out + "/AMP.kicad_pro"), "{ \"board\": ");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "the project file " + out +
                             "/AMP.kicad_pro is not the JSON object KiCad writes; it is kept as it is, so KiCad may "
                             "not find the netlist or the footprints");
  // The list is emptied so that the check below sees only what the next export reports.
  warnings.clear();

  // Taken away, it is written again.
  std::filesystem::remove(out + "/AMP.kicad_pro");
  build_kicad_project(design_from_store(), "AMP", "AMP.SCH", dir_ + "/defiles", &project, &warnings);
  update_kicad_project_file(out, &project, &warnings);
  ASSERT_TRUE(write_kicad_project(out, project, &error)) << error;
  // A project file that is not there is no fault: the one just built is written without a warning.
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(read_path(out + "/AMP.kicad_pro"), file_named(project, "AMP.kicad_pro")->contents);
}

// Definition files whose names differ only in letter case are different
// parts: their footprints must not share a file on a disk that ignores case.
// A backslash goes into no file name.
TEST_F(KicadProjectTest, FootprintNamesDifferWithoutRegardToCaseAndHoldNoBackslash) {
  // The two parts differ in their pads, two for AXIAL2 and three for TO92, so the contents show
  // which definition was read. The disk has to tell ax.def from AX.DEF, or the second write would
  // replace the first. It also shows that an exact match of the name wins over one that differs in
  // case.
  const std::string axial = library_file("AXIAL2.DEF"), to92 = library_file("TO92.DEF");
  std::ofstream(dir_ + "/defiles/ax.def") << axial;
  std::ofstream(dir_ + "/defiles/AX.DEF") << to92;
  std::ofstream(dir_ + "/defiles/a\\b.def") << axial;
  const char* files[] = {"ax.def", "AX.DEF", "a\\b.def", "AX.DEF"};
  for (int i = 0; i < 4; ++i) {
    place_component(static_cast<int16_t>(i + 1), "part", ("P" + std::to_string(i + 1)).c_str(), 2, 1, i, 0);
    copy_field(drawing_store.slots[i + 1].definition_file, DEFINITION_FILE_CAPACITY, files[i]);
  }
  KicadProject project;
  std::vector<std::string> warnings;
  build_kicad_project(design_from_store(), "AMP", "AMP.SCH", dir_ + "/defiles", &project, &warnings);
  // The message is evaluated only when the check fails, and then there is a first warning to show.
  EXPECT_TRUE(warnings.empty()) << warnings[0];
  ASSERT_EQ(project.components.size(), 4u);
  EXPECT_EQ(project.components[0].footprint, "ax_PAD0p06in");
  // AX_PAD0p06in equals the first name once case is ignored, so it gets the suffix _2.
  EXPECT_EQ(project.components[1].footprint, "AX_PAD0p06in_2");
  EXPECT_EQ(project.components[2].footprint, "a_b_PAD0p06in");
  EXPECT_EQ(project.components[3].footprint, "AX_PAD0p06in_2");  // the same file, the same footprint
  std::set<std::string> folded;
  for (const KicadFile& f : project.files) {
    std::string lower = f.path;
    // The cast is needed because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // insert reports false when the lower-case path is already in the set, which is how a clash is
    // found.
    EXPECT_TRUE(folded.insert(lower).second) << f.path;
    EXPECT_EQ(f.path.find('\\'), std::string::npos) << f.path;
  }
  EXPECT_EQ(project.files.size(), 6u);  // three footprints, the table, the netlist, the project file
  // TO92's three pads under the second name.
  EXPECT_NE(file_named(project, "AMP.pretty/AX_PAD0p06in_2.kicad_mod")->contents.find("(pad \"3\""),
            std::string::npos);
}

// An existing AMP.pretty that is a link to a folder elsewhere is refused,
// naming it; a footprint file that is a link is replaced, its target kept.
TEST_F(KicadProjectTest, NothingIsWrittenThroughALinkOutOfTheProjectFolder) {
  place_component(1, "r", "R1", 2, 1, 0, 0);
  copy_field(drawing_store.slots[1].definition_file, DEFINITION_FILE_CAPACITY, "AXIAL2.DEF");
  KicadProject project;
  std::vector<std::string> warnings;
  build_kicad_project(design_from_store(), "AMP", "AMP.SCH", dir_ + "/defiles", &project, &warnings);
  const std::string out = dir_ + "/out", elsewhere = dir_ + "/elsewhere";
  std::filesystem::create_directory(out);
  std::filesystem::create_directory(elsewhere);
  std::ofstream(elsewhere + "/AXIAL2_PAD0p06in.kicad_mod") << "someone else's";
  std::filesystem::create_directory_symlink(elsewhere, out + "/AMP.pretty");
  std::string error;
  EXPECT_FALSE(write_kicad_project(out, project, &error));
  EXPECT_EQ(error, out + "/AMP.pretty is a symbolic link, which could lead out of " + out +
                       "; nothing is written through it, so the project was not written");
  EXPECT_EQ(read_path(elsewhere + "/AXIAL2_PAD0p06in.kicad_mod"), "someone else's");
  // One entry, the link itself: the refusal comes before the netlist and the other files outside
  // AMP.pretty are written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 1);

  // This removes the link and not the folder it leads to, whose file is needed again below.
  std::filesystem::remove(out + "/AMP.pretty");
  std::filesystem::create_directory(out + "/AMP.pretty");
  std::filesystem::create_symlink(elsewhere + "/AXIAL2_PAD0p06in.kicad_mod",
                                  out + "/AMP.pretty/AXIAL2_PAD0p06in.kicad_mod");
  ASSERT_TRUE(write_kicad_project(out, project, &error)) << error;
  // A write through the link would have left it in place and changed the file elsewhere, so the
  // link's absence and the unchanged target are checked together.
  EXPECT_FALSE(std::filesystem::is_symlink(out + "/AMP.pretty/AXIAL2_PAD0p06in.kicad_mod"));
  EXPECT_EQ(read_path(out + "/AMP.pretty/AXIAL2_PAD0p06in.kicad_mod"), project.files[0].contents);
  EXPECT_EQ(read_path(elsewhere + "/AXIAL2_PAD0p06in.kicad_mod"), "someone else's");
}

}  // namespace
