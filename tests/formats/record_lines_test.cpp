/*
 * Checks the text format of drawing records from both sides: append functions that add CRLF lines
 * to a string, and a RecordReader that takes numbers and string lines back out of a buffer. The C
 * library is the yardstick for reals, snprintf for writing and strtof for reading, over
 * hand-picked limits and seeded random sweeps. A reader is set up by reader_init and then carries
 * its position, its failed state and its cut mark from call to call, so the order of reads in a
 * test matters. Later tests join the two sides by reading back entity records they have just
 * written.
 */
#include "formats/record_lines.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// The expected text holds the exact bytes, line end included, so a missing CR or a stray blank
// fails as surely as a wrong digit.
struct RealCase {
  float value;
  const char* written;
};

TEST(RecordLines, RealsAreWrittenWithThreeDecimalsAndCrLf) {
  // -0.0004 has no digit left after rounding but keeps its sign, giving -0.000. 1e7 must come out
  // in full digits, not with an exponent.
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

std::string printf_real_line(float value) {
  // The largest float has 39 digits before the point; with a sign, the point, three decimals, CRLF
  // and the terminator it takes 47 bytes. The width of 5 pads no finite value, since 0.000 already
  // has five characters.
  char text[96];
  std::snprintf(text, sizeof text, "%5.3f\r\n", static_cast<double>(value));
  return text;
}

// Exact halfway values round to even as printf rounds them; values a hair
// off halfway go the way their exact binary value lies.
TEST(RecordLines, RealsHaveTheDigitsOfPrintfHalfwayCasesIncluded) {
  // 0.0625 is exactly 1/16, midway between 0.062 and 0.063, and becomes 0.062; 0.1875 becomes
  // 0.188, again the even last digit. 1.0005 has no exact binary form, so it is not a tie. The
  // largest float and the smallest subnormals mark the ends of the range.
  const float cases[] = {0.0625f,    0.1875f,    0.3125f,     0.4375f,      0.5625f,   0.6875f,
                         0.8125f,    0.9375f,    -0.0625f,    -0.9375f,     1.0625f,   2.0005f,
                         1.0005f,    0.0005f,    -0.0005f,    0.0015f,      1000.0625f, 8191.9375f,
                         4095.0625f, 131071.9375f, 1048575.5f, 0.00049999f, 9.9995f,   99.9995f,
                         16777215.0f, 3.4028235e38f, 1.4e-45f,  -1.4e-45f,   1e-10f,    0.2495f};
  for (float value : cases) {
    std::string out;
    append_real_line(&out, value);
    EXPECT_EQ(out, printf_real_line(value)) << value;
  }
  // And a sweep of bit patterns across the sizes a drawing holds.
  std::mt19937 random(20);
  // The fixed seed gives the same patterns on each run. NaN, infinity and sizes above 1e9 are
  // skipped, so fewer than 200000 values are compared.
  for (int i = 0; i < 200000; ++i) {
    const uint32_t bits = static_cast<uint32_t>(random());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value) || std::fabs(value) > 1e9f) continue;
    std::string out;
    append_real_line(&out, value);
    ASSERT_EQ(out, printf_real_line(value)) << value;
  }
}

// The two blanks stand between fields, not after the last one. The calls share one string, so each
// has to add to what is already there.
TEST(RecordLines, FieldsAreSeparatedByTwoBlanks) {
  std::string out;
  append_count_line(&out, 12);
  append_pair_line(&out, 14, -1);
  append_four_reals(&out, 0, 0, 8.0886f, 6.0633f);
  EXPECT_EQ(out, "12\r\n14  -1\r\n0.000  0.000  8.089  6.063\r\n");
}

// The offset is subtracted from positions and from nothing else. With offset 1, 2 the arc centre
// 2, 3 is written as 1, 1 and its start 2.5, 3 as 1.5, 1, while the radius 0.5 and the tag 7 stay
// as they are.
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
  // The literal is split because B is a hexadecimal digit and would otherwise become part of the
  // \xc1 escape.
  std::strcpy(text.text, "\xc1" "B");
  std::string out;
  append_line_record(&out, line);
  append_line_record(&out, line, 1, 1);
  append_arc_record(&out, arc, 1, 2);
  append_text_record(&out, text);
  EXPECT_EQ(out,
            "1.000  2.000  3.500  -4.000  3\r\n"
            "0.000  1.000  2.500  -5.000  3\r\n"
            "1.000  1.000  0.500  1.500  1.000  1.000  0.500  7\r\n"
            "1.250  1.000  0.200  0\r\n"
            "\xc1" "B\r\n");
}

// Blanks, tabs and line ends all separate numbers, and a leading plus, a bare .25 and a closing 7.
// are accepted. The point after 7 belongs to the number, which is why the position ends at the
// full size.
TEST(RecordReader, NumbersIgnoreTheLineLayout) {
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
  // The C library would accept inf and NaN, but this format has no such values. 1e99 is well
  // formed yet too large for a float. The 42 shows that a refused number is not stored.
  const char* refused[] = {"abc", "-", "+-1", ".", "inf", "-NaN", "1e99", "", "   \r\n"};
  for (const char* text : refused) {
    RecordReader reader;
    reader_init(&reader, text, std::strlen(text));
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
  // The null destination shows that a failed reader returns before it stores anything.
  EXPECT_FALSE(read_real(&reader, nullptr));
}

// Decimal and hexadecimal reals round once to the nearest float, as the C
// library's own conversion does, down to the subnormals.
TEST(RecordReader, RealsRoundAsTheCLibraryDoes) {
  struct Case {
    const char* text;
    size_t stop;  // where the number ends
  };
  // Values too small for a float are accepted as zero, and -1e-50 keeps its sign, hence the
  // signbit check below. 0x1p-150 is half the smallest subnormal and ties to zero, while
  // 0x1.8p-150 rounds up to it. The far 1 in 0x1.000001000000000000001p0 lifts the value just
  // above a tie, so dropping it would give 1. In 0x1p the p has no digits after it, so the number
  // ends after three characters.
  const Case cases[] = {
      {"1e-50", 5},          {"-1e-50", 6},           {"1.4e-45", 7},         {"7.006492321624085e-46", 21},
      {"3.4028235e38", 12},  {"0.1", 3},              {"16777217", 8},        {"16777219", 8},
      {"0x1p3", 5},          {"0x.8", 4},             {"0X1.8p-1", 8},        {"0x1p-149", 8},
      {"0x1p-150", 8},       {"0x1.8p-150", 10},      {"0x1.fffffep127", 14}, {"0x1ffffff", 9},
      {"0x1000001", 9},      {"0x1000003", 9},        {"0x1p", 3},            {"0x1.000001000000000000001p0", 27},
      {"0x0.00000000000000000000001p0", 29},          {"0xabc.defP+2x", 12},  {"-0x1.4p1", 8},
  };
  for (const Case& c : cases) {
    RecordReader reader;
    reader_init(&reader, c.text, std::strlen(c.text));
    float value = 42;
    ASSERT_TRUE(read_real(&reader, &value)) << c.text;
    const std::string number(c.text, c.stop);
    EXPECT_EQ(value, std::strtof(number.c_str(), nullptr)) << c.text;
    EXPECT_EQ(std::signbit(value), std::signbit(std::strtof(number.c_str(), nullptr))) << c.text;
    EXPECT_EQ(reader.pos, c.stop) << c.text;
  }
  // Short decimals of every length and size, as the files hold them, and
  // just past where their digits stop being an exact float.
  std::mt19937 random(24);
  for (int i = 0; i < 300000; ++i) {
    char text[64];
    const int whole_digits = static_cast<int>(random() % 10), decimals = static_cast<int>(random() % 13);
    int n = 0;
    if (random() % 4 == 0) text[n++] = '-';
    for (int k = 0; k < whole_digits; ++k) text[n++] = static_cast<char>('0' + random() % 10);
    if (decimals || whole_digits == 0) text[n++] = '.';
    for (int k = 0; k < decimals; ++k) text[n++] = static_cast<char>('0' + random() % 10);
    // When no digit was drawn the text is a bare point, with or without a minus, which the reader
    // refuses; an added digit makes it a number, such as .5 or -.3.
    if (n == 1 && text[0] == '.') text[n++] = '5';
    if (n == 1 && text[0] == '-') text[n++] = '7';
    if (n == 2 && text[0] == '-' && text[1] == '.') text[n++] = '3';
    text[n] = '\0';
    RecordReader reader;
    reader_init(&reader, text, static_cast<size_t>(n));
    float value = 42;
    ASSERT_TRUE(read_real(&reader, &value)) << text;
    const float expected = std::strtof(text, nullptr);
    ASSERT_EQ(value, expected) << text;
    ASSERT_EQ(std::signbit(value), std::signbit(expected)) << text;
  }
  // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and some cases move the
  // point through those digits. The two small values have ten and eleven decimals: 10^10 is the
  // largest power of ten that a float holds exactly.
  const char* boundaries[] = {"16777216", "16777217", "16777216.5", "1677721.65", "0.0000000001", "0.00000000001",
                              "9999999999", "1.6777217", "16777.2165", "0.16777217"};
  for (const char* text : boundaries) {
    RecordReader reader;
    reader_init(&reader, text, std::strlen(text));
    float value = 42;
    ASSERT_TRUE(read_real(&reader, &value)) << text;
    EXPECT_EQ(value, std::strtof(text, nullptr)) << text;
  }
  // 0x1.ffffffp127 lies midway between the largest float and 2^128. The tie goes to 2^128, which
  // is out of range, so it is refused although it starts below that limit.
  const char* refused[] = {"3.5e38", "0x1p128", "0x1.ffffffp127", "-0x1p200", "1e40"};
  for (const char* text : refused) {
    RecordReader reader;
    reader_init(&reader, text, std::strlen(text));
    float value = 42;
    EXPECT_FALSE(read_real(&reader, &value)) << text;
    EXPECT_EQ(value, 42) << text;
  }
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
  // reader_init also clears the failed state left by the x above, so the same reader can be used
  // again.
  reader_init(&reader, buffer, 2);
  ASSERT_TRUE(read_int(&reader, &n));
  EXPECT_EQ(n, 12);
  float f = 0;
  reader_init(&reader, "1.5e", 4);
  ASSERT_TRUE(read_real(&reader, &f));
  EXPECT_FLOAT_EQ(f, 1.5f);
  // An integer too large for a long is clamped and accepted, unlike a real beyond a float, which
  // is refused.
  reader_init(&reader, "99999999999999999999999", 23);
  ASSERT_TRUE(read_int(&reader, &n));
  EXPECT_EQ(n, LONG_MAX);
}

// Reading 7 leaves its line end behind, and the string read skips that, the empty line and the
// leading blanks. Trailing blanks are kept. CRLF, a bare LF and the end of the data each close a
// line.
TEST(RecordReader, StringLinesRunFromTheFirstNonBlankToTheLineEnd) {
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

// The lengths are given to std::string explicitly, because building it from the literal alone
// would stop at the zero byte.
TEST(RecordReader, AStringLineWithAZeroByteIsRefused) {
  // Read as a C string it would come back empty, and an empty string line
  // cannot be written back: the file would no longer read.
  for (const std::string& data : {std::string("\0R1\r\n", 5), std::string("R\0\r\n", 4)}) {
    RecordReader reader;
    reader_init(&reader, data.data(), data.size());
    char field[16];
    EXPECT_FALSE(read_string_line(&reader, field, sizeof field));
    EXPECT_TRUE(reader.failed);
  }
}

// Six bytes hold five characters and the terminator. The line is still accepted, with cut set
// instead of failed, so reading can go on.
TEST(RecordReader, LongStringLinesAreCutToTheField) {
  const std::string data = "ABCDEFGHIJKLMNOP\r\n3";
  char field[6];
  std::memset(field, '#', sizeof field);
  RecordReader reader;
  reader_init(&reader, data.data(), data.size());
  ASSERT_TRUE(read_string_line(&reader, field, sizeof field));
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
  // These start uninitialised, so the null next checked below must have been set by the reader.
  // Nothing in the text tells one kind of record from another, so they are read in the order they
  // were written.
  LineEntity line_back;
  ArcEntity arc_back;
  TextEntity text_back;
  ASSERT_TRUE(read_line_record(&reader, &line_back));
  ASSERT_TRUE(read_arc_record(&reader, &arc_back));
  ASSERT_TRUE(read_text_record(&reader, &text_back));
  EXPECT_FLOAT_EQ(line_back.x1, 1.235f);
  EXPECT_FLOAT_EQ(line_back.y1, -0.5f);
  EXPECT_EQ(line_back.flags, 2);
  EXPECT_EQ(line_back.next, nullptr);
  EXPECT_FLOAT_EQ(arc_back.radius, 3);
  EXPECT_FLOAT_EQ(arc_back.start_x, 4);
  EXPECT_FLOAT_EQ(arc_back.end_y, 7);
  EXPECT_EQ(arc_back.tag, -2);
  EXPECT_EQ(text_back.orientation, 1);
  EXPECT_FLOAT_EQ(text_back.size, 0.2f);
  EXPECT_STREQ(text_back.text, "R1 \xc4");
}

// A line record has five values. Three are parsed before the data ends, yet none of them may reach
// the destination.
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
