// The symbol diagram file: its exact bytes, and reading back both whole
// and damaged files.
#include <gtest/gtest.h>

#include <string>

#include "components/symbol_file.h"
#include "store/store.h"

namespace {

// The writer takes its entities from slot 0 of the global store, so that slot is emptied before
// each test as well as after it.
class SymbolFileTest : public ::testing::Test {
 protected:
  void SetUp() override { free_slot_entities(&drawing_store.slots[0]); }
  void TearDown() override { free_slot_entities(&drawing_store.slots[0]); }
};

// Parsing allocates the symbol's lists, and the caller must release them with
// free_symbol_contents.
std::string parse_again(const std::string& bytes, SymbolContents* symbol, bool* whole) {
  *whole = parse_symbol_file(bytes.data(), bytes.size(), symbol);
  return bytes;
}

// The first corner (1, 1) is subtracted from every point: the line from (1.5, 2) to (3, 0.5) is
// written as 0.5, 1 to 2, -0.5. The circle's unused ends at (0, 0) are shifted as well and become
// -1, -1. Sizes, radius and flags are written as they are.
TEST_F(SymbolFileTest, WritesEveryPointRelativeToTheFirstCornerWithTheSignedSize) {
  add_line_entity(0, 1.5f, 2.0f, 3.0f, 0.5f, DOT_AT_END);
  add_arc_entity(0, 2.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.75f, 0);  // a circle
  // Both characters have their top bit set, and the file must carry them as the same single bytes.
  const char bars[] = {static_cast<char>('R' | 0x80), static_cast<char>('1' | 0x80), 0};
  add_text_entity(0, 1.0f, 3.25f, bars, 0.2f, 1);

  // Second corner above and left of the first: width and height negative.
  std::string file = format_symbol_file(1.0f, 1.0f, -0.5f, -0.25f);
  std::string expected =
      "0.000  0.000  -0.500  -0.250\r\n"
      "1\r\n"
      "0.500  1.000  2.000  -0.500  2\r\n"
      "1\r\n"
      "1.000  1.000  0.750  -1.000  -1.000  -1.000  -1.000  0\r\n"
      "1\r\n"
      "0.000  2.250  0.200  1\r\n" +
      std::string(bars) + "\r\n";
  EXPECT_EQ(file, expected);
}

// A kind without entities still writes its count, because the reader expects all three counts in a
// fixed order.
TEST_F(SymbolFileTest, EmptyPadIsTheSizeLineAndThreeZeroCounts) {
  EXPECT_EQ(format_symbol_file(2.0f, 3.0f, 1.0f, 1.0f), "0.000  0.000  1.000  1.000\r\n0\r\n0\r\n0\r\n");
}

// All coordinates are exact both in three decimals and in binary, so the values read back can be
// compared without a tolerance.
TEST_F(SymbolFileTest, ReadsBackWhatWasWritten) {
  add_line_entity(0, 0.25f, 0.5f, 1.0f, 1.0f, 3);
  add_line_entity(0, 4.0f, 4.0f, 4.5f, 4.0f, 0);
  add_arc_entity(0, 2.0f, 2.0f, 2.5f, 2.0f, 2.0f, 1.5f, 0.5f, 7);
  add_arc_entity(0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0);
  add_text_entity(0, 0.5f, 4.5f, "U1", 0.25f, 0);
  SymbolContents symbol;
  bool whole;
  parse_again(format_symbol_file(1.0f, 1.0f, 2.0f, 2.0f), &symbol, &whole);
  ASSERT_TRUE(whole);
  EXPECT_EQ(symbol.x2, 2.0f);
  EXPECT_EQ(symbol.y2, 2.0f);
  ASSERT_EQ(list_length(symbol.lines), 2);
  // 0.25 less the corner's 1 gives -0.75. What is read back is relative to the corner, not the
  // drawing position that was stored.
  EXPECT_EQ(symbol.lines.head->x1, -0.75f);
  EXPECT_EQ(symbol.lines.head->flags, 3);
  EXPECT_EQ(symbol.lines.tail->x2, 3.5f);
  // The backward link is checked too, since the reader builds the lists itself.
  EXPECT_EQ(symbol.lines.tail->prev, symbol.lines.head);
  ASSERT_EQ(list_length(symbol.arcs), 2);
  const ArcEntity& arc = *symbol.arcs.head;
  EXPECT_EQ(arc.radius, 0.5f);
  EXPECT_EQ(arc.start_x, 1.5f);
  EXPECT_EQ(arc.end_y, 0.5f);
  EXPECT_EQ(arc.tag, 7);
  // The circle moved with the corner and still has equal ends.
  const ArcEntity& circle = *symbol.arcs.tail;
  EXPECT_EQ(circle.start_x, -1.0f);
  EXPECT_EQ(circle.start_x, circle.end_x);
  EXPECT_EQ(circle.start_y, circle.end_y);
  ASSERT_EQ(list_length(symbol.texts), 1);
  EXPECT_STREQ(symbol.texts.head->text, "U1");
  EXPECT_EQ(symbol.texts.head->orientation, 0);
  EXPECT_EQ(symbol.texts.head->y, 3.5f);
  free_symbol_contents(&symbol);
  // Freeing also clears the list heads, so the symbol does not keep pointers to released nodes.
  EXPECT_EQ(symbol.lines.head, nullptr);
}

TEST_F(SymbolFileTest, ManyRecordsOfAKindDoNotDisturbWhatFollows) {
  for (int i = 0; i < 150; ++i) add_line_entity(0, 0.01f * i, 0, 1, 1, 0);
  for (int i = 0; i < 120; ++i) add_arc_entity(0, 1, 1, 0, 0, 0, 0, 0.001f * i, 0);
  add_text_entity(0, 1, 2, "LAST", 0.5f, 1);
  SymbolContents symbol;
  bool whole;
  parse_again(format_symbol_file(0, 0, 5, 5), &symbol, &whole);
  ASSERT_TRUE(whole);
  EXPECT_EQ(list_length(symbol.lines), 150);
  EXPECT_EQ(list_length(symbol.arcs), 120);
  ASSERT_EQ(list_length(symbol.texts), 1);
  EXPECT_STREQ(symbol.texts.head->text, "LAST");
  // The last line starts at 0.01 times 149. Writing rounds it to "1.490", so the value read back
  // is exactly 1.49f whatever error the product had.
  EXPECT_EQ(symbol.lines.tail->x1, 1.49f);
  free_symbol_contents(&symbol);
}

// The three numbers are the whole records that stand before the damage, which the reader must keep
// even though it reports failure.
struct DamagedCase {
  const char* what;
  const char* bytes;
  int lines, arcs, texts;
};

// A damaged file reads as far as its records are whole; nothing half-read
// is kept.
TEST_F(SymbolFileTest, DamagedFilesReportFailureAndKeepTheWholeRecords) {
  // A count is only a limit on what is read: with 2 announced and the second line one short of its
  // numbers, one line is kept, and a count of 2000000000 must not lead to room being set aside for
  // that many.
  const DamagedCase cases[] = {
      {"empty", "", 0, 0, 0},
      {"size line cut short", "0.000  0.000  1.0", 0, 0, 0},
      {"no line count", "0 0 1 1\r\n", 0, 0, 0},
      {"fewer lines than counted", "0 0 1 1\r\n2\r\n1 1 2 2 0\r\n1 1 2\r\n", 1, 0, 0},
      {"a word where a real belongs", "0 0 1 1\r\n1\r\n1 1 2 2 0\r\n1\r\n1 1 x 0 0 0 0 0\r\n", 1, 0, 0},
      {"negative count", "0 0 1 1\r\n-3\r\n", 0, 0, 0},
      {"text without its string", "0 0 1 1\r\n0\r\n1\r\n1 1 1 0 0 0 0 0\r\n1\r\n1 1 0.5 1\r\n", 0, 1, 0},
      {"count far beyond the data", "0 0 1 1\r\n2000000000\r\n1 1 2 2 0\r\n", 1, 0, 0},
      {"infinite coordinate", "0 0 1 1\r\n1\r\ninf 1 2 2 0\r\n", 0, 0, 0},
  };
  // A string line that starts with a zero byte holds no text.
  const std::string zero_text("0 0 1 1\n0\n0\n2\n1 1 1 1\nAB\n1 1 1 1\n\0CD\n", 37);
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    SymbolContents symbol;
    std::string bytes = c.bytes;
    EXPECT_FALSE(parse_symbol_file(bytes.data(), bytes.size(), &symbol));
    EXPECT_EQ(list_length(symbol.lines), c.lines);
    EXPECT_EQ(list_length(symbol.arcs), c.arcs);
    EXPECT_EQ(list_length(symbol.texts), c.texts);
    // A failed parse still leaves the records it kept in the lists, so they have to be freed here
    // as well.
    free_symbol_contents(&symbol);
  }
  SymbolContents symbol;
  // The size comes from the string object because the data has a zero byte inside it, where strlen
  // would stop. "AB" is kept and the second text record is refused.
  EXPECT_FALSE(parse_symbol_file(zero_text.data(), zero_text.size(), &symbol));
  EXPECT_EQ(list_length(symbol.texts), 1);
  free_symbol_contents(&symbol);
}

TEST_F(SymbolFileTest, LongTextLinesAreCutToTheFieldAndBlankLinesSkipped) {
  std::string bytes = "0 0 1 1\n0\n0\n2\n1 1 0.5 1\nABCDEFGHIJKLMNOP\n2 2 0.5 0\n\n  R2\n";
  SymbolContents symbol;
  ASSERT_TRUE(parse_symbol_file(bytes.data(), bytes.size(), &symbol));
  ASSERT_EQ(list_length(symbol.texts), 2);
  // Of the 16 letters the first 11 are kept, and the rest of that line is dropped, so the next
  // record still starts at its own line.
  EXPECT_STREQ(symbol.texts.head->text, "ABCDEFGHIJK");
  // The empty line between the record and its string is passed over, and the blanks before "R2"
  // are not part of the text.
  EXPECT_STREQ(symbol.texts.tail->text, "R2");
  free_symbol_contents(&symbol);
}

}  // namespace
