// Export DXF and Export Bravik through the whole program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/store.h"
#include "support/scenario.h"

namespace {

// A line from (1, 1) to (3, 1) with a dot at its start, and the text "r1"
// typed in lower case in the file.
const char* const SMALL_FILE =
    "0.000  0.000  8.000  6.000\r\n0.000\r\n0\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n"
    "0.000  0.000  0.000  0.000\r\n1\r\n1.000  1.000  3.000  1.000  1\r\n0\r\n1\r\n"
    "4.000  3.000  0.500  1\r\nr1\r\n0\r\n";

TEST(ExportScenario, NetlistOfAnEmptyDrawingUnderTheTypedName) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nmenu File > Export Bravik\ntype board\nkey Enter\nkey y\n"), 0);
  EXPECT_EQ(read_file(dir.file("board.nlt")), "0\r\n0\r\n");
  EXPECT_FALSE(screen_contains("Writing..."));
}

TEST(ExportScenario, NetlistKeepsAnExistingFileOnNo) {
  TempDir dir;
  write_file(dir.file("board.nlt"), "old\r\n");
  // In the empty drawing's test y was the last key needed; here board.nlt exists, and the two n
  // answers after it must leave the old contents byte for byte.
  ASSERT_EQ(run_in_process(dir.path(),
                           "key Space\nmenu File > Export Bravik\ntype board\nkey Enter\nkey y\nkey n\nkey n\n"),
            0);
  EXPECT_EQ(read_file(dir.file("board.nlt")), "old\r\n");
}

TEST(ExportScenario, DxfOfALoadedDrawingUpperCasesItsText) {
  TempDir dir;
  write_file(dir.file("small.sch"), SMALL_FILE);
  ASSERT_EQ(
      run_in_process(dir.path(), "key Space\nmenu File > Export DXF\ntype out\nkey Enter\nkey y\n", {"small.sch"}), 0);
  const std::string dxf = read_file(dir.file("out.dxf"));
  // The 34 characters reach exactly to the end of $ACADVER, so the version written after it is not
  // checked.
  ASSERT_EQ(dxf.substr(0, 34), "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$ACADVER");
  // ymax 3: the line at y = 1 goes out at 2, after its dot at the start.
  EXPECT_NE(dxf.find("0\r\nPOLYLINE\r\n8\r\nLINES\r\n66\r\n1\r\n70\r\n1\r\n40\r\n0.025000\r\n41\r\n0.025000\r\n0\r\n"
                     "VERTEX\r\n8\r\nLINES\r\n10\r\n0.987500\r\n20\r\n2.000000\r\n"),
            std::string::npos);
  // Only y is mirrored, 3 - 1 = 2; x stays 1 and 3. The 3 is the height of the text at (4, 3), so
  // moving that text in SMALL_FILE changes the y values expected here.
  EXPECT_NE(dxf.find("LINE\r\n8\r\nLINES\r\n10\r\n1.000000\r\n20\r\n2.000000\r\n11\r\n3.000000\r\n21\r\n2.000000\r\n"),
            std::string::npos);
  // Each character goes out as a text value of its own: R is followed at once by the line end, and
  // the digit 1 comes as a separate value.
  EXPECT_NE(dxf.find("1\r\nR\r\n"), std::string::npos);
  EXPECT_NE(dxf.find("1\r\n1\r\n50\r\n"), std::string::npos);
  // The capitals are in the store too, not just in the exported file.
  EXPECT_STREQ(drawing_store.slots[0].texts.head->text, "R1");
  EXPECT_EQ(dxf.substr(dxf.size() - 16), "ENDSEC\r\n0\r\nEOF\r\n");
}

TEST(ExportScenario, DxfEscapeWritesNothing) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nmenu File > Export DXF\ntype out\nkey Esc\n"), 0);
  EXPECT_FALSE(file_exists(dir.file("out.dxf")));
  EXPECT_FALSE(screen_contains("Enter name of DXF output file"));
}

// A file that cannot be created is reported; nothing else is left behind.
TEST(ExportScenario, DxfThatCannotBeWrittenIsReported) {
  TempDir dir;
  // A folder under the output's name makes creating the file fail whatever the user's rights,
  // which a read-only file would not do for root.
  std::filesystem::create_directory(dir.file("out.dxf"));
  const std::string script = "key Space\nmenu File > Export DXF\ntype out\nkey Enter\nkey y\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_TRUE(screen_contains("could not be written"));
  // The same export runs again in the same folder, now with Enter to close the message.
  ASSERT_EQ(run_in_process(dir.path(), script + "key Enter\n"), 0);
  EXPECT_FALSE(screen_contains("could not be written"));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    // Besides the blocking folder, only these names may be present, so a partly written or
    // temporary output under another name fails the test.
    if (name != "out.dxf" && name != "script.txt" && name != "defiles" && name != "diagrams") ADD_FAILURE() << name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("out.dxf")));
}

}  // namespace
