/*
 * Checks the DXF text made from the global drawing store, both the string from format_dxf and the
 * file from write_dxf_file. A test fills the store through the add and place helpers, formats it,
 * and compares the records cut out by entities_of with text written by hand or by snprintf. The
 * fixture clears the store once per test, so a test that makes several drawings frees and clears
 * between them itself. Expected y values are counted back from the drawing's largest y.
 */
#include "formats/dxf_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include "drawing_fixture.h"
#include "formats/schematic_file.h"

namespace {

using DxfExport = DrawingTest;

// The entity section's records, with the file's CR LF.
std::string entities_of(const std::string& dxf) {
  // The marker takes in the group code 0 that introduces the first record. A record is therefore
  // seen as its name, its fields and the 0 of whatever follows, the last 0 being the one before
  // ENDSEC.
  const std::string opening = "2\r\nENTITIES\r\n0\r\n";
  size_t start = dxf.find(opening);
  EXPECT_NE(start, std::string::npos);
  start += opening.size();
  const std::string closing = "ENDSEC\r\n0\r\nEOF\r\n";
  EXPECT_EQ(dxf.substr(dxf.size() - closing.size()), closing);
  return dxf.substr(start, dxf.size() - closing.size() - start);
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A dot is a closed polyline of two vertices with bulge 1, that is two half circles. With the
// vertices 0.025 apart and a width of 0.025 the stroke reaches the centre, which gives a filled
// disc 0.05 across.
std::string dot(const char* x_left, const char* x_right, const char* y) {
  return std::string("POLYLINE\n8\nLINES\n66\n1\n70\n1\n40\n0.025000\n41\n0.025000\n0\n") + "VERTEX\n8\nLINES\n10\n" +
         x_left + "\n20\n" + y + "\n42\n1.0\n0\nVERTEX\n8\nLINES\n10\n" + x_right + "\n20\n" + y +
         "\n42\n1.0\n0\nSEQEND\n8\nLINES\n0\n";
}

TEST_F(DxfExport, EmptyDrawingIsTheFixedSectionsAlone) {
  const std::string expected = read_fixture("empty.dxf");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(format_dxf(), expected);
}

// The largest y is 4, so y = 1 is written as 4 - 1 = 3. The dots reach 0.0125 to each side of x =
// 1 and x = 2 and come before their line, start first. The second line has no length and is still
// written.
TEST_F(DxfExport, LineWithBothDotsIsFlippedByTheExtents) {
  add_line_entity(0, 1, 1, 2, 1, DOT_AT_START | DOT_AT_END);
  add_line_entity(0, 0, 4, 0, 4, 0);  // takes the extents down to y = 4
  EXPECT_EQ(entities_of(format_dxf()),
            crlf(dot("0.987500", "1.012500", "3.000000") + dot("1.987500", "2.012500", "3.000000") +
                 "LINE\n8\nLINES\n10\n1.000000\n20\n3.000000\n11\n2.000000\n21\n3.000000\n0\n"
                 "LINE\n8\nLINES\n10\n0.000000\n20\n0.000000\n11\n0.000000\n21\n0.000000\n0\n"));
}

// The reals are printf's "%f": exact halfway values round to even.
TEST_F(DxfExport, RealsHaveTheDigitsOfPrintf) {
  // 0.0078125 and 0.0234375 are exact in binary and lie halfway between two six-digit values: they
  // become 0.007812 and 0.023438. The value -1.4e-45 must keep its sign and print as -0.000000.
  const float xs[][2] = {{0.0078125f, 0.0234375f}, {-0.0078125f, 1.0000005f}, {8191.9999995f, 1048575.0000005f},
                         {3.4e38f, -1.4e-45f},     {0.1f, 2.0f / 3}};
  for (const auto& x : xs) {
    free_all_records();
    clear_drawing();
    add_line_entity(0, x[0], 0, x[1], 0, 0);
    char expected[256];
    std::snprintf(expected, sizeof expected, "LINE\r\n8\r\nLINES\r\n10\r\n%f\r\n20\r\n%f\r\n11\r\n%f\r\n21\r\n%f\r\n0\r\n",
                  static_cast<double>(x[0]), 0.0, static_cast<double>(x[1]), 0.0);
    EXPECT_EQ(entities_of(format_dxf()), expected) << x[0] << " " << x[1];
  }
}

// And a sweep of bit patterns across the sizes a drawing holds, written in
// one drawing so that the streamed output is checked across its chunks.
TEST_F(DxfExport, RealsOfARandomSweepHaveTheDigitsOfPrintf) {
  std::mt19937 random(21);
  std::vector<std::string> records;
  while (records.size() < 100000) {
    float x[2];
    for (float& value : x) {
      const uint32_t bits = static_cast<uint32_t>(random());
      std::memcpy(&value, &bits, sizeof value);
    }
    // NaN compares false with 1e9, so the size test alone would let it in.
    if (!std::isfinite(x[0]) || !std::isfinite(x[1]) || std::fabs(x[0]) > 1e9f || std::fabs(x[1]) > 1e9f) continue;
    add_line_entity(0, x[0], 0, x[1], 0, 0);
    char record[256];
    std::snprintf(record, sizeof record, "LINE\r\n8\r\nLINES\r\n10\r\n%f\r\n20\r\n%f\r\n11\r\n%f\r\n21\r\n%f\r\n0\r\n",
                  static_cast<double>(x[0]), 0.0, static_cast<double>(x[1]), 0.0);
    records.push_back(record);
  }
  std::string expected;
  for (const std::string& record : records) expected += record;
  ASSERT_EQ(entities_of(format_dxf()), expected);
}

// With a largest y of 4 the letters stand at 4 - 1 - 0.2 = 2.8. The second is one size further
// right, at 1.2, and the height is 0.9 of the size, 0.18.
TEST_F(DxfExport, TextIsWrittenCharacterByCharacterInUpperCase) {
  add_text_entity(0, 1, 1, "ab", 0.2f, 1);
  add_line_entity(0, 0, 4, 0, 4, 0);
  const std::string entities = entities_of(format_dxf());
  EXPECT_EQ(entities.substr(0, entities.find("LINE\r\n")),
            crlf("TEXT\n8\nTEXT\n10\n1.000000\n20\n2.800000\n40\n0.180000\n1\nA\n50\n0.000000\n0\n"
                 "TEXT\n8\nTEXT\n10\n1.200000\n20\n2.800000\n40\n0.180000\n1\nB\n50\n0.000000\n0\n"));
  EXPECT_STREQ(drawing_store.slots[0].texts.head->text, "AB");  // the drawing keeps the upper case
}

TEST_F(DxfExport, OverbarredAndVerticalCharacters) {
  // Vertical "\xc1" + "1" at (2, 1), size 0.5: the first is an overbarred A.
  add_text_entity(0, 2, 1, "\xc1" "1", 0.5f, 0);
  add_line_entity(0, 0, 4, 0, 4, 0);
  const std::string entities = entities_of(format_dxf());
  // The bar is a LINE too, so the cut is made at the extents line, which starts at x = 0. The
  // overbarred letter is 0.8 of the size high (0.4), the plain one 0.9 (0.45), and the bar lies at
  // 4 - 1 - 0.05 = 2.95.
  EXPECT_EQ(entities.substr(0, entities.find("LINE\r\n8\r\nLINES\r\n10\r\n0.000000")),
            crlf("TEXT\n8\nTEXT\n10\n2.000000\n20\n2.500000\n40\n0.400000\n1\nA\n50\n0.000000\n0\n"
                 "LINE\n8\nLINES\n10\n2.000000\n20\n2.950000\n11\n2.450000\n21\n2.950000\n0\n"
                 "TEXT\n8\nTEXT\n10\n2.000000\n20\n2.000000\n40\n0.450000\n1\n1\n50\n0.000000\n0\n"));
}

TEST_F(DxfExport, ArcsAndCirclesWithTheirAngles) {
  struct Case {
    float start_x, start_y, end_x, end_y;
    const char* record;
  };
  // The centre at world (0, 3) with the arc's box reaching y = 4 maps to
  // (0, 1); world y is flipped, so a mapped point (1, 1) is world (1, 3),
  // (0, 2) is (0, 2) and (-1, 0) is (-1, 4).
  const Case cases[] = {
      {1, 3, 0, 2, "ARC\n8\nLINES\n10\n0.000000\n20\n1.000000\n40\n1.000000\n50\n0.000000\n51\n90.000000\n0\n"},
      {-1, 4, 1, 3, "ARC\n8\nLINES\n10\n0.000000\n20\n1.000000\n40\n1.000000\n50\n225.000000\n51\n0.000000\n0\n"},
      {1, 3, 1, 3, "CIRCLE\n8\nLINES\n10\n0.000000\n20\n1.000000\n40\n1.000000\n0\n"},
  };
  // Angles are measured after the flip: (-1, 0) lies at (-1, -1) from the centre (0, 1), which is
  // 225 degrees. That point is farther than 1 from the centre, yet the radius written is the one
  // given. Equal start and end points make a full circle.
  for (const Case& c : cases) {
    free_all_records();
    clear_drawing();
    add_arc_entity(0, 0, 3, c.start_x, c.start_y, c.end_x, c.end_y, 1, 0);
    EXPECT_EQ(entities_of(format_dxf()), crlf(c.record));
  }
}

TEST_F(DxfExport, ComponentsAreFlattenedAtTheirPlace) {
  add_line_entity(0, 0, 4, 0, 4, 0);
  place_component(1, "7400", "U1", 14, 2, 2, 1);
  // Local (0.5, 0.5) in a component at (2, 1) is world (2.5, 1.5), written with y = 4 - 1.5 = 2.5.
  // The wire's points are world coordinates already and are only flipped.
  add_line_entity(1, 0.5f, 0.5f, 1, 0.5f, 0);
  add_connection(1, "U1", 1, "U1", 2);
  add_wire_segment(1, 3, 2, 3, 3, 0);
  const std::string entities = entities_of(format_dxf());
  EXPECT_NE(entities.find(crlf("LINE\n8\nLINES\n10\n2.500000\n20\n2.500000\n11\n3.000000\n21\n2.500000\n0\n"
                               "LINE\n8\nLINES\n10\n3.000000\n20\n2.000000\n11\n3.000000\n21\n1.000000\n0\n")),
            std::string::npos);
}

// Streamed to the file in chunks, the full drawing's DXF is the same bytes
// as the one made in memory; a name that cannot be written leaves nothing.
TEST_F(DxfExport, TheFileWrittenInChunksIsTheWholeFile) {
  const std::string schematic = read_fixture("full_drawing.sch");
  ASSERT_TRUE(parse_schematic(schematic.data(), schematic.size()));
  const std::string whole = format_dxf();
  ASSERT_GT(whole.size(), 1000000u);  // many chunks
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velmora-dxf-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "FULL.DXF").string();
  ASSERT_TRUE(write_dxf_file(path.c_str()));
  EXPECT_TRUE(read_path(path) == whole);
  EXPECT_FALSE(write_dxf_file((dir / "missing" / "FULL.DXF").string().c_str()));
  size_t files = 0;
  // A count of one shows that neither write left a temporary or partial file in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
  std::filesystem::remove_all(dir);
}

// A real DXF reader takes the file and finds every entity on its layer.
TEST_F(DxfExport, AnotherReaderAcceptsTheFile) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0) GTEST_SKIP() << "no DXF reader";
  add_line_entity(0, 1, 1, 2, 1, DOT_AT_START | DOT_AT_END);
  add_line_entity(0, 1, 2, 3, 3, 0);
  add_arc_entity(0, 2, 2, 2.5f, 2, 2.5f, 2, 0.5f, 0);
  add_arc_entity(0, 2, 2, 3, 2, 2, 1, 1, 0);
  add_text_entity(0, 1, 1, "a\xc2", 0.2f, 1);  // two characters, one bar
  place_component(1, "7400", "U1", 14, 2, 2, 1);
  add_arc_entity(1, 0.5f, 0.5f, 1, 0.5f, 1, 0.5f, 0.5f, 0);
  add_connection(1, "U1", 1, "U1", 2);
  add_wire_segment(1, 3, 2, 3, 3, DOT_AT_END);
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-dxf-XXXXXX").string();
  char* path = pattern.data();
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string dxf = format_dxf();
  ASSERT_EQ(write(fd, dxf.data(), dxf.size()), static_cast<ssize_t>(dxf.size()));
  close(fd);
  // The script stands between double quotes in the shell command, so it may use only single quotes
  // itself.
  const std::string script =
      "import collections, ezdxf, sys\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "c = collections.Counter((e.dxftype(), e.dxf.layer) for e in doc.modelspace())\n"
      "print(' '.join('%s:%s=%d' % (k[0], k[1], v) for k, v in sorted(c.items())))\n";
  const std::string command = "/usr/bin/python3 -c \"" + script + "\" " + path + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  int status = pclose(pipe);
  unlink(path);
  EXPECT_EQ(status, 0) << output;
  // The four lines are the two drawn ones, the bar and the wire. The three polylines are the first
  // line's two dots and the wire's one. Both circles are arcs that end where they start, one of
  // them inside the component.
  EXPECT_EQ(output, "ARC:LINES=1 CIRCLE:LINES=2 LINE:LINES=4 POLYLINE:LINES=3 TEXT:TEXT=2\n");
}

}  // namespace
