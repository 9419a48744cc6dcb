// The conversions from the command line on the shipped example schematic.
#include <gtest/gtest.h>

#include <string>

#include "support/scenario.h"

namespace {

const std::string LIBRARY = std::string(VELMORA_SOURCE_DIR) + "/library";

int convert(const TempDir& dir, const std::string& words, std::string* output = nullptr) {
  std::string log = dir.file("convert.log");
  std::string command = "cd '" + dir.path() + "' && '" + VELMORA_BINARY + "' " + words + " > '" + log + "' 2>&1";
  int status = system(command.c_str());
  if (output) *output = read_file(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Conversions, DxfAndNetlistMatchTheKeptOutputs) {
  TempDir dir;
  ASSERT_EQ(convert(dir, "export-dxf '" + LIBRARY + "/EXAMPLE.SCH' out.dxf"), 0);
  EXPECT_EQ(read_file(dir.file("out.dxf")), read_file(LIBRARY + "/EXAMPLE.DXF"));
  ASSERT_EQ(convert(dir, "export-netlist '" + LIBRARY + "/EXAMPLE.SCH' out.nlt"), 0);
  EXPECT_EQ(read_file(dir.file("out.nlt")), read_file(LIBRARY + "/EXAMPLE.NLT"));
}

TEST(Conversions, RenderShowsTheDrawingFittedToTheWindow) {
  TempDir dir;
  ASSERT_EQ(convert(dir, "render '" + LIBRARY + "/EXAMPLE.SCH' out.png"), 0);
  ScreenImage image;
  ASSERT_TRUE(read_png(dir.file("out.png"), &image));
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  int drawn = 0;
  for (int y = 20; y < 460; ++y)
    for (int x = 2; x < 638; ++x) drawn += image.at(x, y) == 3;
  EXPECT_GT(drawn, 1500);
  // Zoom Total puts the drawing's top-left entity at the window's edge.
  int left_column = 0;
  for (int y = 20; y < 460; ++y) left_column += image.at(2, y) == 3;
  EXPECT_GT(left_column, 0);
}

TEST(Conversions, PrintMakesAPdfThroughThePlotFile) {
  TempDir dir;
  std::string output;
  ASSERT_EQ(convert(dir, "print '" + LIBRARY + "/EXAMPLE.SCH' out.pdf", &output), 0) << output;
  EXPECT_EQ(read_file(dir.file("out.pdf")).substr(0, 5), "%PDF-");
  EXPECT_FALSE(file_exists(dir.file("out.pdf.plot")));
}

struct FailureCase {
  const char* name;
  const char* input;   // written to in.sch unless null
  const char* words;
};

class ConversionFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ConversionFailure, WritesNothingAndSaysWhy) {
  TempDir dir;
  if (GetParam().input) write_file(dir.file("in.sch"), GetParam().input);
  std::string output;
  EXPECT_NE(convert(dir, GetParam().words, &output), 0);
  EXPECT_NE(output.find("velmora: "), std::string::npos) << output;
  EXPECT_FALSE(file_exists(dir.file("out")));
  EXPECT_FALSE(file_exists(dir.file("missing-folder")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionFailure,
    ::testing::Values(FailureCase{"MissingInput", nullptr, "export-dxf nothing.sch out"},
                      FailureCase{"TruncatedInput", "0.000  0.000  8.089  6.063\r\n0.000\r\n3\r\nfirst\r\n",
                                  "export-netlist in.sch out"},
                      FailureCase{"GarbledInput", "this is not a schematic\n", "render in.sch out"},
                      FailureCase{"UnwritableOutput", "0.000  0.000  8.089  6.063\r\n0.000\r\n0\r\nfirst\r\nfir\r\ndust\r\n"
                                                      "0  0\r\n0.000  0.000  0.000  0.000\r\n0\r\n0\r\n0\r\n0\r\n",
                                  "export-dxf in.sch missing-folder/out.dxf"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
