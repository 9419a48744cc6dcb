// The conversions from the command line on the shipped example schematic.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/conversions.h"
#include "support/scenario.h"

namespace {

// The commands run inside a temporary folder, so the shipped files are named by a path built from
// the source folder. The tests put this path between single quotes, which lets it hold spaces but
// not an apostrophe.
const std::string LIBRARY = std::string(VELMORA_SOURCE_DIR) + "/library";

// Runs the program in the test's temporary folder, so relative names in the words can be read back
// through dir.file. The words pass through a shell: quotes and substitutions in them take effect.
// The result is the exit status, for which the tests below expect 0 on success, 1 for a failed
// conversion and 2 for wrong usage.
int convert(const TempDir& dir, const std::string& words, std::string* output = nullptr) {
  return run_command_line(dir.path(), words, output);
}

// The exports are compared byte for byte, so a change of spacing or line ends in either format
// fails here until the kept files in the library folder are renewed with it.
TEST(Conversions, DxfAndNetlistMatchTheKeptOutputs) {
  TempDir dir;
  ASSERT_EQ(convert(dir, "export-dxf '" + LIBRARY + "/EXAMPLE.SCH' out.dxf"), 0);
  EXPECT_EQ(read_file(dir.file("out.dxf")), read_file(LIBRARY + "/EXAMPLE.DXF"));
  ASSERT_EQ(convert(dir, "export-netlist '" + LIBRARY + "/EXAMPLE.SCH' out.nlt"), 0);
  EXPECT_EQ(read_file(dir.file("out.nlt")), read_file(LIBRARY + "/EXAMPLE.NLT"));
}

// The browser page builds its conversion buttons and its upload renaming
// from this text alone.
TEST(Conversions, ThePagesListNamesEachOfferedConversionAndTheNameLimit) {
  // The whole text is compared, so the order of the conversions and of the keys inside each one
  // counts, as do the absent spaces.
  EXPECT_EQ(conversions_json(),
            "{\"fileStemMax\":8,\"conversions\":["
            "{\"action\":\"dxf\",\"label\":\"DXF\",\"command\":\"export-dxf\",\"suffix\":\".dxf\",\"folder\":false},"
            "{\"action\":\"netlist\",\"label\":\"Netlist\",\"command\":\"export-netlist\",\"suffix\":\".nlt\","
            "\"folder\":false},"
            "{\"action\":\"kicad\",\"label\":\"KiCad\",\"command\":\"export-kicad\",\"suffix\":\"-kicad\",\"folder\":true},"
            "{\"action\":\"svg\",\"label\":\"SVG\",\"command\":\"print\",\"suffix\":\".svg\",\"folder\":false}]}");
}

TEST(Conversions, RenderShowsTheDrawingFittedToTheWindow) {
  TempDir dir;
  ASSERT_EQ(convert(dir, "render '" + LIBRARY + "/EXAMPLE.SCH' out.png"), 0);
  ScreenImage image;
  ASSERT_TRUE(read_png(dir.file("out.png"), &image));
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  int drawn = 0;
  // Rows 20 to 459 and columns 2 to 637 leave out the picture's rim, so that pixels of value 3
  // there are not counted as part of the drawing.
  for (int y = 20; y < 460; ++y)
    for (int x = 2; x < 638; ++x) drawn += image.at(x, y) == 3;
  EXPECT_GT(drawn, 1500);
  // Centred with a margin: nothing drawn in the window's 8 outer columns,
  // something in the 9th.
  int left_columns = 0, ninth = 0;
  for (int y = 20; y < 460; ++y) {
    // Columns 2 to 9 are the 8 that must stay empty and column 10 is the ninth. Checking both
    // sides catches a margin that is too small as well as one that is too large.
    for (int x = 2; x < 10; ++x) left_columns += image.at(x, y) == 3;
    ninth += image.at(10, y) == 3;
  }
  EXPECT_EQ(left_columns, 0);
  EXPECT_GT(ninth, 0);
}

// The plot file is an intermediate step named after the output with .plot added. Only the PDF's
// opening bytes are checked here; the plot file must be gone once the command has succeeded.
TEST(Conversions, PrintMakesAPdfThroughThePlotFile) {
  TempDir dir;
  std::string output;
  ASSERT_EQ(convert(dir, "print '" + LIBRARY + "/EXAMPLE.SCH' out.pdf", &output), 0) << output;
  EXPECT_EQ(read_file(dir.file("out.pdf")).substr(0, 5), "%PDF-");
  EXPECT_FALSE(file_exists(dir.file("out.pdf.plot")));
}

// A box from (1, 1) to (5, 4) with a line across its middle each way,
// printed whole: the box's sides lie on the plot area's edges (top, left and
// right) or inside it (bottom), and every stroke is as thick as the middle
// ones. At 288 dots an inch the 0.6-point stroke is 2.4 pixels.
TEST(Conversions, ThePrintedPagesOutermostStrokesAreWhole) {
  TempDir dir;
  // The 6 is the count of line records that follow, four sides and then the two middle strokes,
  // and has to change with them. The zeros at the end are the counts of the lists left empty.
  write_file(dir.file("box.sch"),
             "0.000  0.000  8.000  6.000\r\n0.000\r\n0\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n"
             "0.000  0.000  0.000  0.000\r\n6\r\n1.000  1.000  5.000  1.000  0\r\n5.000  1.000  5.000  4.000  0\r\n"
             "5.000  4.000  1.000  4.000  0\r\n1.000  4.000  1.000  1.000  0\r\n1.000  2.500  5.000  2.500  0\r\n"
             "3.000  1.000  3.000  4.000  0\r\n0\r\n0\r\n0\r\n");
  std::string output;
  ASSERT_EQ(convert(dir, "print box.sch box.pdf", &output), 0) << output;
  // Smoothing is switched off for text and strokes alike, so a pixel is either ink or paper and
  // can be counted. With -singlefile the picture is called page.png, without a page number. The
  // test needs pdftoppm on the path.
  ASSERT_EQ(system(("cd '" + dir.path() + "' && pdftoppm -r 288 -aa no -aaVector no -png -singlefile box.pdf page").c_str()), 0);
  ScreenImage page;
  ASSERT_TRUE(read_png(dir.file("page.png"), &page));
  // A point is 1/72 inch, so 288 dots an inch make 4 pixels a point, and a page 612 points wide
  // comes out 2448 pixels wide.
  ASSERT_EQ(page.width, 612 * 4);
  // 297.5 plot units a drawing unit, 540 / 1190 points a plot unit, from
  // (36, 36) points: page pixel of a drawing coordinate.
  auto pixel = [](float d) { return static_cast<int>((36 + (d - 1) * 297.5 * 540 / 1190) * 4); };
  // Looks at 17 pixels centred on the point, down the page for a horizontal stroke and along the
  // row for an upright one. A drawing unit is 297.5 * 540 / 1190 = 135 points or 540 pixels, so no
  // parallel stroke of the box comes within the 8 pixels on either side.
  auto across = [&](int x, int y, bool down) {  // dark pixels of a stroke crossed at (x, y)
    int n = 0;
    for (int i = -8; i <= 8; ++i) n += (down ? page.at(x, y + i) : page.at(x + i, y)) == 0;
    return n;
  };
  // The two middle strokes are the measure for the sides. Each is crossed away from the other: the
  // row at x = 2, pixel (36 + 135) * 4 = 684, and the column at y = 2, clear of the row at 2.5.
  const int middle_row = across(pixel(2), pixel(2.5f), true), middle_column = across(pixel(3), pixel(2), false);
  // A stroke 2.4 pixels thick covers 2 or 3 whole pixels, depending on where it falls on the grid.
  EXPECT_GE(middle_row, 2);
  EXPECT_LE(middle_row, 3);
  // A side cut off at the edge of the plot area would keep about half its thickness, some 1.2
  // pixels, and so differ from the middle stroke of the same direction.
  EXPECT_EQ(across(pixel(2), pixel(1), true), middle_row) << "top";
  EXPECT_EQ(across(pixel(2), pixel(4), true), middle_row) << "bottom";
  EXPECT_EQ(across(pixel(1), pixel(2), false), middle_column) << "left";
  EXPECT_EQ(across(pixel(5), pixel(2), false), middle_column) << "right";
}

// One command that must fail. The message is given without the leading program name and the final
// newline, which the test adds.
struct FailureCase {
  const char* name;
  const char* input;   // written to in.sch unless null
  const char* words;
  const char* message;  // what is said, the system's reason included
};

class ConversionFailure : public ::testing::TestWithParam<FailureCase> {};

// The output is compared whole, so a second message or a stray warning fails the case too. The two
// existence checks cover the output names the cases use: a failed command may leave neither a file
// nor a newly made folder.
TEST_P(ConversionFailure, WritesNothingAndSaysWhy) {
  TempDir dir;
  if (GetParam().input) write_file(dir.file("in.sch"), GetParam().input);
  std::string output;
  EXPECT_NE(convert(dir, GetParam().words, &output), 0);
  EXPECT_EQ(output, std::string("velmora: ") + GetParam().message + "\n");
  EXPECT_FALSE(file_exists(dir.file("out")));
  EXPECT_FALSE(file_exists(dir.file("missing-folder")));
}

// A complete file with nothing in it: every count, of components, of the drawing's own lists and
// of connections, is zero. It reads without error, so a case that uses it can fail only over its
// output.
const char* const EMPTY_SCHEMATIC =
    "0.000  0.000  8.089  6.063\r\n0.000\r\n0\r\nfirst\r\nfir\r\ndust\r\n"
    "0  0\r\n0.000  0.000  0.000  0.000\r\n0\r\n0\r\n0\r\n0\r\n";

// The truncated file announces 3 components and ends in the header. In the case with control bytes
// the shell's printf turns \033 into the real escape byte, while the expected message holds a
// backslash and the characters x1b. The print case names the plot file because that is the first
// file the command writes. The lambda makes each case's name part of the test's name, so names
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionFailure,
    ::testing::Values(
        FailureCase{"MissingInput", nullptr, "export-dxf nothing.sch out",
                    "cannot open nothing.sch: No such file or directory"},
        FailureCase{"InputIsAFolder", nullptr, "render . out", "cannot open .: Is a directory"},
        // A name's control bytes are shown, not obeyed: this one would clear the screen.
        FailureCase{"ControlBytesInTheName", nullptr, "export-netlist \"$(printf '\\033[2J.sch')\" out",
                    "cannot open \\x1b[2J.sch: No such file or directory"},
        FailureCase{"TruncatedInput", "0.000  0.000  8.089  6.063\r\n0.000\r\n3\r\nfirst\r\n",
                    "export-netlist in.sch out", "in.sch is not a complete schematic file; nothing was written"},
        FailureCase{"GarbledInput", "this is not a schematic\n", "render in.sch out",
                    "in.sch is not a complete schematic file; nothing was written"},
        FailureCase{"UnwritableOutput", EMPTY_SCHEMATIC, "export-dxf in.sch missing-folder/out.dxf",
                    "cannot write missing-folder/out.dxf: No such file or directory"},
        FailureCase{"NetlistUnderAFile", EMPTY_SCHEMATIC, "export-netlist in.sch in.sch/x.nlt",
                    "cannot write in.sch/x.nlt: Not a directory"},
        FailureCase{"PictureUnderAFile", EMPTY_SCHEMATIC, "render in.sch in.sch/x.png",
                    "cannot write in.sch/x.png: Not a directory"},
        FailureCase{"PageInAMissingFolder", EMPTY_SCHEMATIC, "print in.sch missing-folder/out.pdf",
                    "cannot write the plot file missing-folder/out.pdf.plot: No such file or directory"},
        FailureCase{"PictureOverAFolder", EMPTY_SCHEMATIC, "render in.sch .", "cannot write .: Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike FailureCase, the message here is the complete output, with the program's name and both
// newlines.
struct UsageCase {
  const char* name;
  const char* words;
  const char* message;  // both lines said
};

class ConversionUsage : public ::testing::TestWithParam<UsageCase> {};

// A conversion given too few or too many names says which, with its own
// usage line.
TEST_P(ConversionUsage, SaysWhatIsMissingAndTheConversionsOwnUsage) {
  // The schematic exists and is complete, so the number of names is the only thing wrong. Exit
  // status 2 tells wrong usage apart from a conversion that failed.
  TempDir dir;
  write_file(dir.file("in.sch"), EMPTY_SCHEMATIC);
  std::string output;
  EXPECT_EQ(convert(dir, GetParam().words, &output), 2);
  EXPECT_EQ(output, GetParam().message);
  EXPECT_FALSE(file_exists(dir.file("out")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionUsage,
    ::testing::Values(
        UsageCase{"NoNames", "export-dxf",
                  "velmora: export-dxf needs the schematic and the output\nusage: velmora export-dxf IN.sch OUT.dxf\n"},
        UsageCase{"NoOutput", "export-netlist in.sch",
                  "velmora: export-netlist needs the output after the schematic\n"
                  "usage: velmora export-netlist IN.sch OUT.nlt\n"},
        UsageCase{"NoFolder", "export-kicad in.sch",
                  "velmora: export-kicad needs the output after the schematic\n"
                  "usage: velmora export-kicad IN.sch OUTDIR\n"},
        UsageCase{"TooMany", "render in.sch out a.png",
                  "velmora: render takes two names, the schematic and the output, not 3\n"
                  "usage: velmora render IN.sch OUT.png\n"},
        UsageCase{"PrintsUsage", "print in.sch",
                  "velmora: print needs the output after the schematic\n"
                  "usage: velmora print IN.sch OUT.pdf|OUT.svg\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OverInputCase {
  const char* name;
  const char* words;
  const char* output;  // as the message names it
};

class ConversionOverItsInput : public ::testing::TestWithParam<OverInputCase> {};

// The output named as the schematic itself, however it is spelt, would
// replace the drawing with its export: it is refused and the schematic kept.
TEST_P(ConversionOverItsInput, IsRefusedAndTheSchematicKept) {
  TempDir dir;
  write_file(dir.file("in.sch"), EMPTY_SCHEMATIC);
  // The link's target is relative and so resolves inside the temporary folder, making link.sch a
  // second name for in.sch.
  ASSERT_EQ(symlink("in.sch", dir.file("link.sch").c_str()), 0);
  std::string output;
  EXPECT_EQ(convert(dir, GetParam().words, &output), 1);
  EXPECT_EQ(output,
            std::string("velmora: ") + GetParam().output + " is the schematic being converted; nothing was written\n");
  EXPECT_EQ(read_file(dir.file("in.sch")), EMPTY_SCHEMATIC);
}

// The cases spell the same file in four ways: the same name, other letter case, a path through the
// folder, and a link as the input with its target as the output. The message repeats the output as
// it was typed, not the file it leads to.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionOverItsInput,
    ::testing::Values(OverInputCase{"Dxf", "export-dxf in.sch in.sch", "in.sch"},
                      OverInputCase{"NetlistInOtherLetters", "export-netlist in.sch IN.SCH", "IN.SCH"},
                      OverInputCase{"PictureThroughTheFolder", "render in.sch ./in.sch", "./in.sch"},
                      OverInputCase{"PageThroughALink", "print link.sch in.sch", "in.sch"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Every file under a folder, by its path inside it.
std::vector<std::string> files_under(const std::string& root) {
  // Only regular files are listed, so an empty folder leaves no trace in the result; a test that
  // cares about one has to ask for it. A root that does not exist makes the iterator throw, which
  // fails the test.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) names.push_back(std::filesystem::relative(e.path(), root).string());
  // A folder is walked in no fixed order, so the names are sorted to let two lists be compared
  // directly.
  std::sort(names.begin(), names.end());
  return names;
}

const std::string KEPT_PROJECT = std::string(VELMORA_SOURCE_DIR) + "/tests/scenarios/kicad_example";

TEST(KicadExport, TheExamplesProjectMatchesTheKeptFiles) {
  TempDir dir;
  std::string output;
  ASSERT_EQ(convert(dir, "export-kicad '" + LIBRARY + "/EXAMPLE.SCH' board", &output), 0) << output;
  EXPECT_EQ(output, "");  // every connection of the example goes in
  const std::vector<std::string> kept = files_under(KEPT_PROJECT);
  // The lists are compared before the contents because the loop below visits only the kept names;
  // an extra file in the export would go unnoticed there.
  EXPECT_EQ(files_under(dir.file("board")), kept);
  for (const std::string& name : kept)
    EXPECT_EQ(read_file(dir.file("board/" + name)), read_file(KEPT_PROJECT + "/" + name)) << name;
  // Again over the project: the same files, nothing left beside them.
  ASSERT_EQ(convert(dir, "export-kicad '" + LIBRARY + "/EXAMPLE.SCH' board", &output), 0) << output;
  // A temporary or backup file left by writing over an existing project would show up as an
  // additional name.
  EXPECT_EQ(files_under(dir.file("board")), kept);
}

// One resistor whose definition file is not there, and a connection to a
// designation no component has.
const char* const LONE_RESISTOR =
    "0.000  0.000  8.089  6.063\r\n0.000\r\n1\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n"
    "0.000  0.000  0.000  0.000\r\n0\r\n0\r\n0\r\n"
    "Load\r\nR1\r\nAXIAL2.DEF\r\n2  1\r\n1.000  1.000  2.000  1.500\r\n0\r\n0\r\n0\r\n"
    "2\r\nR1\r\nX9\r\n1  1\r\n0\r\nR1\r\nR1\r\n1  2\r\n0\r\n";

// Of the schematic's two connections, the first goes from R1 pin 1 to the unknown X9 and is
// dropped with a warning; the second joins R1 pins 1 and 2 and must still become a net. Leaving
// something out does not change the exit status, which stays 0.
TEST(KicadExport, WhatIsLeftOutIsToldAndTheExportStillSucceeds) {
  TempDir dir;
  write_file(dir.file("LONE.SCH"), LONE_RESISTOR);
  std::string output;
  ASSERT_EQ(convert(dir, "export-kicad LONE.SCH out", &output), 0) << output;
  EXPECT_EQ(output,
            "velmora: warning: R1 has no footprint: its definition file ./defiles/AXIAL2.DEF cannot be read (No such "
            "file or directory)\n"
            "velmora: warning: connection 1 (R1 pin 1 to X9 pin 1) is left out: no component is designated X9\n");
  const std::string net = read_file(dir.file("out/LONE.net"));
  // The parenthesis that closes the component comes straight after its value, so this text is
  // found only if no footprint entry was written for R1.
  EXPECT_NE(net.find("(comp (ref \"R1\")\n      (value \"Load\"))"), std::string::npos) << net;
  EXPECT_NE(net.find("(net (code \"1\") (name \"Net-(R1-Pad1)\")\n      (node (ref \"R1\") (pin \"1\"))\n"
                     "      (node (ref \"R1\") (pin \"2\")))"),
            std::string::npos)
      << net;
  EXPECT_EQ(net.find("X9"), std::string::npos);
  // The library the project's table names is there, if empty.
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("out/LONE.pretty")));
}

// A designation is whatever bytes the file holds; told on the terminal, its
// control bytes are shown, never obeyed (this one would clear the screen).
TEST(KicadExport, ControlBytesOfAWarningReachTheTerminalEscaped) {
  TempDir dir;
  // The shared schematic is copied into a string of its own, since the designation is replaced by
  // a longer one: 2 bytes become 4, the first of them the escape byte.
  std::string schematic = LONE_RESISTOR;
  const size_t x9 = schematic.find("X9");
  schematic.replace(x9, 2, "\x1b[2J");
  write_file(dir.file("LONE.SCH"), schematic);
  std::string output;
  ASSERT_EQ(convert(dir, "export-kicad LONE.SCH out", &output), 0) << output;
  // The raw byte may appear nowhere in the output; the next check then makes sure the designation
  // is still told, in its escaped form, in both places of the warning.
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
  EXPECT_NE(output.find("velmora: warning: connection 1 (R1 pin 1 to \\x1b[2J pin 1) is left out: no component is "
                        "designated \\x1b[2J\n"),
            std::string::npos)
      << output;
}

// A folder the user may not write in (as root, the export runs as nobody so
// that the folder's mode counts).
TEST(KicadExport, AFolderThatMayNotBeWrittenInGetsTheReasonAndNoHalfProject) {
  TempDir dir;
  write_file(dir.file("in.sch"), LONE_RESISTOR);
  // A temporary folder is usually closed to other users, so it is opened for reading and entering;
  // otherwise the other user could not reach the schematic and the export would fail for the wrong
  // reason.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("ro").c_str(), 0555), 0);
  const std::string as_user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // The shell opens the log before it starts the command, so the messages reach it even when the
  // export runs as a user who could not create a file in this folder.
  const std::string log = dir.file("convert.log");
  const std::string command = "cd '" + dir.path() + "' && " + as_user + "'" + VELMORA_BINARY +
                              "' export-kicad in.sch ro 2> '" + log + "'";
  const int status = system(command.c_str());
  // A command that did not exit normally counts as -1, so a crash cannot pass for the expected
  // failure.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  const std::string output = read_file(log);
  // The message is searched for rather than compared whole, since this schematic also gives rise
  // to warnings. The folder it names is in.pretty, after in.sch.
  EXPECT_NE(
      output.find("velmora: cannot make the folder ro/in.pretty: Permission denied; the project was not written\n"),
      std::string::npos)
      << output;
  EXPECT_TRUE(files_under(dir.file("ro")).empty());
}

struct KicadFailure {
  const char* name;
  const char* input;   // written to in.sch unless null
  const char* words;
  const char* message;
};

class KicadExportFailure : public ::testing::TestWithParam<KicadFailure> {};

TEST_P(KicadExportFailure, SaysWhyAndLeavesNoHalfProject) {
  TempDir dir;
  if (GetParam().input) write_file(dir.file("in.sch"), GetParam().input);
  // Only the case that exports to file/out needs this plain file, but it is written for every case
  // so that the count of files at the end holds for all.
  write_file(dir.file("file"), "a file where a folder should be");
  std::string output;
  EXPECT_EQ(convert(dir, GetParam().words, &output), 1);
  EXPECT_EQ(output, std::string("velmora: ") + GetParam().message + "\n");
  EXPECT_FALSE(file_exists(dir.file("out")));
  // Counting the whole temporary folder also catches a half-made project or temporary file under a
  // name the test does not know.
  EXPECT_EQ(files_under(dir.path()).size(), GetParam().input ? 3u : 2u);  // in.sch, file, convert.log
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KicadExportFailure,
    ::testing::Values(
        KicadFailure{"MissingInput", nullptr, "export-kicad nothing.sch out",
                     "cannot open nothing.sch: No such file or directory"},
        KicadFailure{"InputIsAFolder", nullptr, "export-kicad . out", "cannot open .: Is a directory"},
        KicadFailure{"NotASchematic", "this is not a schematic\n", "export-kicad in.sch out",
                     "in.sch is not a complete schematic file; nothing was written"},
        KicadFailure{"OutputUnderAFile", EMPTY_SCHEMATIC, "export-kicad in.sch file/out",
                     "cannot make the folder file/out: Not a directory; the project was not written"}),
    [](const auto& info) { return std::string(info.param.name); });

// One project name for the files and the library table alike, made from the
// schematic's name: KiCad must find the footprints where the table says.
struct KicadNameCase {
  const char* name;
  const char* schematic;  // as it is on disk
  const char* project;    // nullptr: refused
  // The text after the prefix: a warning if the project is made under a changed name, the reason
  // for the failure if it is refused.
  const char* said;
};

class KicadProjectName : public ::testing::TestWithParam<KicadNameCase> {};

TEST_P(KicadProjectName, OneNameForTheFilesAndTheTable) {
  const KicadNameCase& c = GetParam();
  TempDir dir;
  write_file(dir.file(c.schematic), LONE_RESISTOR);
  // With the definition file in place R1 gets a footprint, so the name of the footprint folder can
  // be checked together with the other files.
  std::filesystem::create_directory(dir.file("defiles"));
  write_file(dir.file("defiles/AXIAL2.DEF"), read_file(LIBRARY + "/defiles/AXIAL2.DEF"));
  std::string output;
  // The single quotes keep the shell from expanding ${HOME} or $$, so the program receives the
  // name exactly as it is on disk.
  const int status = convert(dir, "export-kicad '" + std::string(c.schematic) + "' out", &output);
  if (!c.project) {
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, std::string("velmora: ") + c.said + "\n");
    EXPECT_FALSE(file_exists(dir.file("out")));
    return;
  }
  ASSERT_EQ(status, 0) << output;
  // Only the first line is compared, because the warning about X9 follows it. If there were no
  // newline at all, npos + 1 would wrap to 0 and the empty text would fail the comparison.
  EXPECT_EQ(output.substr(0, output.find('\n') + 1), std::string("velmora: warning: ") + c.said + "\n");
  const std::string p = c.project;
  // files_under returns sorted names, so this list has to be in byte order. It puts the library
  // table last, which holds only while each project name sorts before fp-lib-table, as _{HOME},
  // a_b and amp_ do.
  EXPECT_EQ(files_under(dir.file("out")),
            (std::vector<std::string>{p + ".kicad_pro", p + ".net", p + ".pretty/AXIAL2_PAD0p06in.kicad_mod",
                                      "fp-lib-table"}));
  // KiCad replaces KIPRJMOD with the project's own folder, so the table finds the footprints
  // wherever the export is moved, provided the folder name after it matches the one on disk.
  EXPECT_NE(read_file(dir.file("out/fp-lib-table")).find("(uri \"${KIPRJMOD}/" + p + ".pretty\")"),
            std::string::npos);
  const std::string project = read_file(dir.file("out/" + p + ".kicad_pro"));
  EXPECT_NE(project.find("\"filename\": \"" + p + ".kicad_pro\""), std::string::npos) << project;
  EXPECT_NE(project.find("\"netlist\": \"" + p + ".net\""), std::string::npos) << project;
}

// Only the offending characters become underscores: the dollar sign is replaced while the braces
// stay. A name such as $$, without a letter or digit, is refused instead of becoming a row of
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, KicadProjectName,
    ::testing::Values(
        KicadNameCase{"AVariable", "${HOME}.SCH", "_{HOME}",
                      "the project is named _{HOME}: the schematic's name ${HOME} holds characters that cannot stand "
                      "in its file names or KiCad's library table"},
        KicadNameCase{"ANewLine", "a\nb.SCH", "a_b",
                      "the project is named a_b: the schematic's name a\\x0Ab holds characters that cannot stand in "
                      "its file names or KiCad's library table"},
        KicadNameCase{"NotUtf8", "amp\xff.SCH", "amp_",
                      "the project is named amp_: the schematic's name amp\\xFF holds characters that cannot stand in "
                      "its file names or KiCad's library table"},
        KicadNameCase{"NothingLeft", "$$.SCH", nullptr,
                      "the schematic's name $$ has no letter or digit to name the project's files after; nothing was "
                      "written"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
