/*
 * Checks the text layer that stores drawing records as plain lines: the append functions add CR LF
 * lines to a string, and a RecordReader takes values back from a buffer of a given size. The
 * reader starts with reader_init and moves forward through pos; once failed is set it refuses
 * further reads, and cut reports a shortened string. One test joins both halves by writing a line,
 * an arc and a text and reading them back in the same order, since the records carry no mark of
 * their kind.
 */
#include "io/record_lines.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

struct RealCase {
  float value;
  const char* written;
};

TEST(RecordLines, RealsAreWrittenWithThreeDecimalsAndCrLf) {
  // Rounding goes to the nearest third decimal, so 8.0886 gives 8.089, and a negative value that
  // rounds to nothing keeps its sign: -0.0004 gives -0.000.
  const RealCase cases[] = {
      {0.0f, "0.000\r\n"},       {-0.5f, "-0.500\r\n"},   {1.23456f, "1.235\r\n"},
      {8.0886f, "8.089\r\n"},    {123.4f, "123.400\r\n"}, {-0.0004f, "-0.000\r\n"},
      {1e7f, "10000000.000\r\n"}};
  for (const RealCase& c : cases) {
    std::string out;
    append_real_line(&out, c.value);
    EXPECT_EQ(out, c.written) << c.value;
  }
}

TEST(RecordLines, FieldsAreSeparatedByTwoBlanks) {
  std::string out;
  append_count_line(&out, 12);
  append_pair_line(&out, 14, -1);
  append_four_reals(&out, 0, 0, 8.0886f, 6.0633f);
  EXPECT_EQ(out, "12\r\n14  -1\r\n0.000  0.000  8.089  6.063\r\n");
}

TEST(RecordLines, EntityRecordsMoveByTheOffset) {
  LineEntity line = {1.0f, 2.0f, 3.5f, -4.0f, 3, nullptr, nullptr};
  ArcEntity arc = {};
  arc.cx = 2;
  arc.cy = 3;
  arc.radius = 0.5f;
  arc.start_x = 2.5f;
  arc.start_y = 3;
  arc.end_x = 2;
  arc.end_y = 2.5f;
  arc.tag = 7;
  TextEntity text = {};
  text.orientation = 0;
  text.x = 1.25f;
  text.y = 1;
  text.size = 0.2f;
  // The literal is split because B is a hex digit and would otherwise be taken into the \xc1
  // escape.
  std::strcpy(text.text, "\xc1" "B");
  std::string out;
  append_line_record(&out, line);
  // The offset is subtracted from both ends: x1 goes from 1 to 0 and y2 from -4 to -5, while the
  // flags stay 3.
  append_line_record(&out, line, 1, 1);
  // Centre, start and end all move, the radius does not: cx 2 - 1 = 1, cy 3 - 2 = 1, radius still
  // 0.5.
  append_arc_record(&out, arc, 1, 2);
  append_text_record(&out, text);
  EXPECT_EQ(out,
            "1.000  2.000  3.500  -4.000  3\r\n"
            "0.000  1.000  2.500  -5.000  3\r\n"
            "1.000  1.000  0.500  1.500  1.000  1.000  0.500  7\r\n"
            "1.250  1.000  0.200  0\r\n"
            "\xc1" "B\r\n");
}

TEST(RecordReader, NumbersIgnoreTheLineLayout) {
  // Blanks, tabs and line ends all separate numbers alike, and a sign, an exponent, a leading dot
  // or a trailing dot is accepted.
  const std::string data = "  12\r\n\r\n\t-3 +4.5e1\n.25  7.";
  RecordReader reader;
  reader_init(&reader, data.data(), data.size());
  long a = 0, b = 0;
  float c = 0, d = 0, e = 0;
  ASSERT_TRUE(read_int(&reader, &a));
  ASSERT_TRUE(read_int(&reader, &b));
  ASSERT_TRUE(read_real(&reader, &c));
  ASSERT_TRUE(read_real(&reader, &d));
  ASSERT_TRUE(read_real(&reader, &e));
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -3);
  EXPECT_FLOAT_EQ(c, 45.0f);
  EXPECT_FLOAT_EQ(d, 0.25f);
  EXPECT_FLOAT_EQ(e, 7.0f);
  EXPECT_EQ(reader.pos, data.size());
  EXPECT_FALSE(read_int(&reader, &a));
  EXPECT_TRUE(reader.failed);
}

TEST(RecordReader, RefusesWhatIsNoNumberAndStaysFailed) {
  const char* refused[] = {"abc", "-", "+-1", ".", "inf", "-NaN", "1e99", "", "   \r\n"};
  for (const char* text : refused) {
    RecordReader reader;
    reader_init(&reader, text, std::strlen(text));
    // The 42 shows that a refused read leaves the caller's value alone, also for 1e99, which is
    // too large for a float.
    float value = 42;
    EXPECT_FALSE(read_real(&reader, &value)) << text;
    EXPECT_EQ(value, 42) << text;
    EXPECT_TRUE(reader.failed);
  }
  // Once failed, even a good number is not read.
  const std::string data = "x 5";
  RecordReader reader;
  reader_init(&reader, data.data(), data.size());
  long n = 0;
  EXPECT_FALSE(read_int(&reader, &n));
  EXPECT_FALSE(read_int(&reader, &n));
  // A null destination does no harm here because the failed reader stops before storing anything.
  EXPECT_FALSE(read_real(&reader, nullptr));
}

TEST(RecordReader, StopsANumberWhereItsTextEnds) {
  const std::string data = "5x 1.5e 2";
  RecordReader reader;
  reader_init(&reader, data.data(), data.size());
  long n = 0;
  ASSERT_TRUE(read_int(&reader, &n));
  EXPECT_EQ(n, 5);
  EXPECT_FALSE(read_int(&reader, &n));  // "x" is not a number

  // The reader never looks past size, even when the buffer goes on.
  const char buffer[] = "12345";
  reader_init(&reader, buffer, 2);
  ASSERT_TRUE(read_int(&reader, &n));
  EXPECT_EQ(n, 12);
  float f = 0;
  // An exponent mark without digits is not part of the number, so this reads as 1.5.
  reader_init(&reader, "1.5e", 4);
  ASSERT_TRUE(read_real(&reader, &f));
  EXPECT_FLOAT_EQ(f, 1.5f);
  // An integer too large for a long is held at LONG_MAX and still counts as read.
  reader_init(&reader, "99999999999999999999999", 23);
  ASSERT_TRUE(read_int(&reader, &n));
  EXPECT_EQ(n, LONG_MAX);
}

TEST(RecordReader, StringLinesRunFromTheFirstNonBlankToTheLineEnd) {
  // Reading 7 stops before its line end, so the string read has to skip that, the empty line and
  // the leading blanks; trailing blanks belong to the string.
  const std::string data = "7\r\n\r\n   two words  \r\nnext\nlast";
  RecordReader reader;
  reader_init(&reader, data.data(), data.size());
  long n = 0;
  char field[16];
  ASSERT_TRUE(read_int(&reader, &n));
  ASSERT_TRUE(read_string_line(&reader, field, sizeof field));
  EXPECT_STREQ(field, "two words  ");
  ASSERT_TRUE(read_string_line(&reader, field, sizeof field));
  EXPECT_STREQ(field, "next");
  ASSERT_TRUE(read_string_line(&reader, field, sizeof field));
  EXPECT_STREQ(field, "last");
  EXPECT_FALSE(reader.cut);
  EXPECT_FALSE(read_string_line(&reader, field, sizeof field));
}

// The samples pass explicit lengths because a string built from the bare literal would end at the
// zero byte.
TEST(RecordReader, AStringLineWithAZeroByteIsRefused) {
  // Read as a C string it would come back empty, and an empty string line
  // cannot be written back: the file would no longer read.
  for (const std::string data : {std::string("\0R1\r\n", 5), std::string("R\0\r\n", 4)}) {
    RecordReader reader;
    reader_init(&reader, data.data(), data.size());
    char field[16];
    EXPECT_FALSE(read_string_line(&reader, field, sizeof field));
    EXPECT_TRUE(reader.failed);
  }
}

TEST(RecordReader, LongStringLinesAreCutToTheField) {
  const std::string data = "ABCDEFGHIJKLMNOP\r\n3";
  char field[6];
  std::memset(field, '#', sizeof field);
  RecordReader reader;
  reader_init(&reader, data.data(), data.size());
  ASSERT_TRUE(read_string_line(&reader, field, sizeof field));
  // All six bytes are compared, so the cut must leave five characters and the terminator within
  // the field.
  EXPECT_EQ(std::string(field, sizeof field), std::string("ABCDE\0", 6));
  EXPECT_TRUE(reader.cut);
  long n = 0;
  ASSERT_TRUE(read_int(&reader, &n));  // the rest of the long line is skipped
  EXPECT_EQ(n, 3);
}

TEST(RecordReader, EntityRecordsReadBackWhatWasWritten) {
  LineEntity line = {1.23456f, -0.5f, 3, 4, 2, nullptr, nullptr};
  ArcEntity arc = {};
  arc.cx = 1;
  arc.cy = 2;
  arc.radius = 3;
  arc.start_x = 4;
  arc.start_y = 5;
  arc.end_x = 6;
  arc.end_y = 7;
  arc.tag = -2;
  TextEntity text = {};
  text.orientation = 1;
  text.x = 0.5f;
  text.y = 0.25f;
  text.size = 0.2f;
  std::strcpy(text.text, "R1 \xc4");
  std::string out;
  append_line_record(&out, line);
  append_arc_record(&out, arc);
  append_text_record(&out, text);

  RecordReader reader;
  reader_init(&reader, out.data(), out.size());
  LineEntity line_back;
  ArcEntity arc_back;
  TextEntity text_back;
  ASSERT_TRUE(read_line_record(&reader, &line_back));
  ASSERT_TRUE(read_arc_record(&reader, &arc_back));
  ASSERT_TRUE(read_text_record(&reader, &text_back));
  // The value comes back as the file holds it, 1.235, not as the 1.23456 that was written.
  EXPECT_FLOAT_EQ(line_back.x1, 1.235f);
  EXPECT_FLOAT_EQ(line_back.y1, -0.5f);
  EXPECT_EQ(line_back.flags, 2);
  // The list links are not in the text, so a record just read belongs to no list.
  EXPECT_EQ(line_back.next, nullptr);
  EXPECT_FLOAT_EQ(arc_back.radius, 3);
  EXPECT_FLOAT_EQ(arc_back.start_x, 4);
  EXPECT_FLOAT_EQ(arc_back.end_y, 7);
  EXPECT_EQ(arc_back.tag, -2);
  EXPECT_EQ(text_back.orientation, 1);
  EXPECT_FLOAT_EQ(text_back.size, 0.2f);
  EXPECT_STREQ(text_back.text, "R1 \xc4");
}

// Three of the five numbers can be read here, so a record may be stored only after its last field
// has been read.
TEST(RecordReader, AFailedRecordLeavesItsDestinationAlone) {
  const std::string data = "1 2 3";  // a line record cut short
  RecordReader reader;
  reader_init(&reader, data.data(), data.size());
  LineEntity line = {9, 9, 9, 9, 9, nullptr, nullptr};
  EXPECT_FALSE(read_line_record(&reader, &line));
  EXPECT_EQ(line.x1, 9);
  EXPECT_EQ(line.flags, 9);
}

}  // namespace
