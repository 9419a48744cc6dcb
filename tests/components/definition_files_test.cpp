// Definition files, their headers, the file name collection and the pad sizes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "components/definition_files.h"

namespace {

// One row of the header table. rows, columns and pins are compared only when accepted is true, so
// the zeros in the refused rows are filler.
struct HeaderCase {
  const char* what;
  const char* bytes;
  bool accepted;
  int rows, columns, pins;
};

// The six numbers are split at any white space, so line breaks carry no meaning. In "4 6 1 2 3 14"
// the first two are the rows and columns, the next three are only kept, and the last is the pin
// count, which must lie within 0 to 255: 256 and -1 are both refused.
TEST(DefinitionFileHeader, AcceptsSixIntegersAndRefusesAnythingElse) {
  const HeaderCase cases[] = {
      {"one number per line", "4  6\n1  2  3\n14\n0  0\n", true, 4, 6, 14},
      {"numbers in any layout", "  4\n\n6 1\t2 3 14", true, 4, 6, 14},
      {"no pins", "1 1 0 0 0 0\n", true, 1, 1, 0},
      {"ends before the pin count", "4  6\n1  2  3\n", false, 0, 0, 0},
      {"empty", "", false, 0, 0, 0},
      {"a real for the pin count", "4 6 1 2 3 4.5\n", false, 0, 0, 0},
      {"a real among the unused", "4 6 1 2.0 3 4\n", false, 0, 0, 0},
      {"a word", "4 six 1 2 3 4\n", false, 0, 0, 0},
      {"more pins than a byte holds", "4 6 1 2 3 256\n", false, 0, 0, 0},
      {"negative pin count", "4 6 1 2 3 -1\n", false, 0, 0, 0},
      {"negative rows", "-4 6 1 2 3 2\n", false, 0, 0, 0},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    PinLayout layout{};
    ASSERT_EQ(read_pin_layout_header(c.bytes, std::strlen(c.bytes), &layout), c.accepted);
    // After a refusal the layout is not examined, so the test demands nothing of its contents.
    if (!c.accepted) continue;
    EXPECT_EQ(layout.rows, c.rows);
    EXPECT_EQ(layout.columns, c.columns);
    EXPECT_EQ(layout.pin_count, c.pins);
  }
}

TEST(DefinitionFileHeader, KeepsTheUnusedNumbers) {
  const char bytes[] = "2 3\n7 -8 9\n1\n";
  PinLayout layout{};
  // The size leaves out the terminating zero of the array, since the reader gets a byte count and
  // not a C string.
  ASSERT_TRUE(read_pin_layout_header(bytes, sizeof bytes - 1, &layout));
  EXPECT_EQ(layout.unused[0], 7);
  EXPECT_EQ(layout.unused[1], -8);
  EXPECT_EQ(layout.unused[2], 9);
}

// The whole file: the pins in order (held within +-32767), then the three
// layers of cells; a file that stops early keeps what came before.
TEST(DefinitionFile, ReadsThePinsAndTheThreeCellLayers) {
  // One row by two columns gives two cells a layer, so three layers need six numbers: 2 11, then 3
  // 9, then 4 10. The two pins stand before them, and the -40000 of the second is held at -32767.
  const char whole[] = "1 2 0 0 0 2\n0 1\n-40000 3\n 2 11 3 9 4 10\n";
  PinLayoutContents contents;
  ASSERT_TRUE(read_pin_layout(whole, sizeof whole - 1, &contents));
  EXPECT_EQ(contents.layout.rows, 1);
  EXPECT_EQ(contents.layout.columns, 2);
  ASSERT_EQ(contents.pins.size(), 2u);
  EXPECT_EQ(contents.pins[0].row, 0);
  EXPECT_EQ(contents.pins[0].column, 1);
  EXPECT_EQ(contents.pins[1].row, -32767);
  EXPECT_EQ(contents.pins[1].column, 3);
  EXPECT_EQ(contents.cells, (std::vector<long>{2, 11, 3, 9, 4, 10}));

  // The counts are of whole entries: a pin with only its row read is dropped, and "1.5" ends the
  // cells instead of being taken as 1. The last case would need over three thousand million cells,
  // yet only the three numbers present are stored.
  struct Cut {
    const char* what;
    const char* bytes;
    size_t pins, cells;
  } cuts[] = {
      {"in the header", "1 2 0 0", 0, 0},
      {"in the pins", "1 2 0 0 0 2\n0 1\n5", 1, 0},
      {"in the last layer", "1 2 0 0 0 2\n0 1\n1 1\n2 11 3 9 4", 2, 5},
      {"a real among the cells", "1 2 0 0 0 1\n0 1\n2 1.5 3 9 4 4", 1, 1},
      {"a layout far larger than its file", "32767 32767 0 0 0 0\n1 2 3", 0, 3},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.what);
    // The same contents object serves every case and still holds the full read from above at
    // first, so the counts also prove that each read replaces what was there.
    EXPECT_FALSE(read_pin_layout(c.bytes, std::strlen(c.bytes), &contents));
    EXPECT_EQ(contents.pins.size(), c.pins);
    EXPECT_EQ(contents.cells.size(), c.cells);
  }
}

TEST(PadSizes, DiametersByCode) {
  const float expected[] = {0.05f, 0.06f, 0.07f, 0.08f, 0.10f, 0.12f, 0.15f};
  for (int code = 0; code < 7; ++code) EXPECT_EQ(pad_diameter(code), expected[code]) << code;
  // Codes on either side of 0 to 6 give a diameter of zero.
  EXPECT_EQ(pad_diameter(-1), 0.0f);
  EXPECT_EQ(pad_diameter(7), 0.0f);
}

// A directory of its own to collect from, entered for the test's duration.
class CollectNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old directory is noted before anything can fail, because TearDown goes back to it. The
    // patterns in these tests name no directory, so the current one is searched.
    previous_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmora-names-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, which is why it is given the string's
    // own writable buffer.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The directory is left before it is removed, so the process is never standing in a deleted
    // one.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  void make(const std::string& name) { std::ofstream(dir_ / name) << "1\n"; }

  // The names a buffer holds, up to its empty end mark.
  static std::vector<std::string> names_in(const char* buffer) {
    std::vector<std::string> names;
    // Each step skips a name and its zero byte, and an empty name stops the walk: "a.def", 0,
    // "b.def", 0, 0 gives two names. Without the end mark it would run past the list.
    for (const char* p = buffer; *p; p += std::strlen(p) + 1) names.push_back(p);
    return names;
  }

  std::filesystem::path previous_, dir_;
};

TEST_F(CollectNamesTest, MatchesTheExtensionInAnyCaseAndListsLowerCase) {
  for (const char* name : {"B.DEF", "a.def", "Longername12.Def", "c.dia", "x.defx", "nodot", ".def", "q.de"})
    make(name);
  // The directory's name matches the pattern, but only files may be listed.
  std::filesystem::create_directory(dir_ / "sub.def");
  char buffer[3500];
  std::memset(buffer, 'z', sizeof buffer);
  collect_file_names("*.def", buffer, sizeof buffer);
  EXPECT_EQ(names_in(buffer), (std::vector<std::string>{"a.def", "b.def", "longername12.def"}));

  // The buffer still holds the longer list, so the new end mark must cut it off: behind "c.dia"
  // and its zero, the old "b.def" would otherwise be read as a second name.
  collect_file_names("*.dia", buffer, sizeof buffer);
  EXPECT_EQ(names_in(buffer), (std::vector<std::string>{"c.dia"}));
}

TEST_F(CollectNamesTest, NoMatchLeavesOnlyTheEndMark) {
  make("a.txt");
  char buffer[16];
  std::memset(buffer, 'z', sizeof buffer);
  collect_file_names("*.def", buffer, sizeof buffer);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(CollectNamesTest, QuestionMarksTakeOneCharacterOrNoneAtTheEnd) {
  for (const char* name : {"r1.def", "r12.def", "r123.def", "s1.def"}) make(name);
  char buffer[100];
  // "r1" leaves the second question mark unused and "r12" fills both, while "r123" has a character
  // too many.
  collect_file_names("r??.def", buffer, sizeof buffer);
  EXPECT_EQ(names_in(buffer), (std::vector<std::string>{"r1.def", "r12.def"}));
}

TEST_F(CollectNamesTest, ASmallBufferHoldsTheWholeNamesThatFitAndNothingBeyond) {
  for (const char* name : {"aa.def", "bb.def", "cc.def"}) make(name);
  // Two names (7 bytes each) and the end mark fit in 15 bytes; the third not.
  char buffer[20];
  std::memset(buffer, 'z', sizeof buffer);
  collect_file_names("*.def", buffer, 15);
  EXPECT_EQ(names_in(buffer), (std::vector<std::string>{"aa.def", "bb.def"}));
  EXPECT_EQ(buffer[14], 0);
  EXPECT_EQ(buffer[15], 'z');

  // Two names take all 14 bytes and leave no room for the end mark, so the second name is given up
  // whole.
  collect_file_names("*.def", buffer, 14);
  EXPECT_EQ(names_in(buffer), (std::vector<std::string>{"aa.def"}));
}

}  // namespace
