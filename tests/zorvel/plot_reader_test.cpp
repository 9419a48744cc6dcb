// The print program's reader: records and faults alike whether the plot
// file is read whole or in pieces.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot_reader.h"
#include "support/scenario.h"

namespace {

// The records and the fault of a plot file read from disk in pieces.
bool read_in_pieces(const std::string& contents, std::vector<PlotRecord>* records, std::string* error) {
  TempDir dir;
  write_file(dir.file("plot"), contents);
  const int fd = open(dir.file("plot").c_str(), O_RDONLY);
  // Starts at -1 so that the check for 0 below passes only if the reader itself has set it.
  int read_error = -1;
  // Records are appended as they come, so those ahead of a fault stay in the caller's vector and
  // can be counted.
  const bool whole =
      read_plot_records_from(fd, [records](const PlotRecord& r) { records->push_back(r); }, error, &read_error);
  close(fd);
  EXPECT_EQ(read_error, 0);
  return whole;
}

TEST(PlotReader, AFaultNamesItsLineAndWhatWasExpected) {
  struct FaultCase {
    std::string contents;
    size_t records;  // read before the fault
    const char* error;
  };
  const FaultCase cases[] = {
      {"LINE\r\n1.000  2.000  3.000\r\n", 0, "line 3: expected a number in the LINE record"},
      {"ARC\r\n1 2 3 4 5 6 7\r\n", 0, "line 3: expected the tag of the ARC record"},
      {"LINE\r\n1 2 3 4 0\r\nLINE\r\n1 2 3 4 x\r\n", 1, "line 4: expected the dot flags of the LINE record"},
      {"LINE\n1 2 3e4 4 0", 0, "line 2: expected a number in the LINE record"},
      {"LINE\n1 2 -inf 4 0", 0, "line 2: expected a number in the LINE record"},
      {"\n\nCIRCLE\r\n", 0, "line 3: expected LINE or ARC, found \"CIRCLE\""},
      {"LINE\n1 2 3 4 1\nLI\033NE", 1, "line 3: expected LINE or ARC, found \"LI?NE\""},
      // One endless word is judged by its start, never held whole.
      {std::string(100000, 'A'), 0, "line 1: expected LINE or ARC, found \"AAAAAAAAAAAAAAAAAAAA\""},
      {"LINE\n" + std::string(100000, '1'), 0, "line 2: expected a number in the LINE record"},
  };
  for (const FaultCase& c : cases) {
    // Names the case in failures reported from inside read_in_pieces too.
    SCOPED_TRACE(c.error);
    // Fresh for each case, since read_in_pieces only appends.
    std::vector<PlotRecord> whole, pieces;
    std::string error, pieces_error;
    EXPECT_FALSE(read_plot_file(c.contents.data(), c.contents.size(), &whole, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(whole.size(), c.records);
    EXPECT_FALSE(read_in_pieces(c.contents, &pieces, &pieces_error));
    EXPECT_EQ(pieces_error, c.error);
    EXPECT_EQ(pieces.size(), c.records);
  }
}

// Records cut anywhere by the pieces' edges read as the whole file does.
TEST(PlotReader, PiecesReadAsTheWholeFile) {
  std::string contents;
  // Every third record from 0 on is an arc, the others are lines. The growing numbers vary the
  // record lengths, so cuts fall at different places within a record.
  for (int i = 0; i < 9000; ++i) {
    contents += i % 3 ? "LINE\r\n" + std::to_string(i) + ".125  -" + std::to_string(i % 97) + ".500  +3.000  .25  " +
                            std::to_string(i % 4) + "\r\n"
                      : "ARC\r\n601.000  801.000  200.000  800.000  800.000  600.000  600.000  " + std::to_string(i) +
                            "\r\n";
  }
  // Over 262144 bytes, so the input cannot shrink unnoticed to a size that is hardly cut.
  ASSERT_GT(contents.size(), 4u << 16);
  std::vector<PlotRecord> whole, pieces;
  std::string error;
  ASSERT_TRUE(read_plot_file(contents.data(), contents.size(), &whole, &error)) << error;
  ASSERT_TRUE(read_in_pieces(contents, &pieces, &error)) << error;
  ASSERT_EQ(whole.size(), 9000u);
  // Equal sizes must hold before the loop indexes both vectors.
  ASSERT_EQ(pieces.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) {
    ASSERT_EQ(pieces[i].arc, whole[i].arc) << i;
    ASSERT_EQ(pieces[i].flags, whole[i].flags) << i;
    // Compared exactly, and in all seven places, though a line fills only the first four.
    for (int k = 0; k < 7; ++k) ASSERT_EQ(pieces[i].v[k], whole[i].v[k]) << i;
  }
  // Record 1 reads "1.125  -1.500  +3.000  .25  1", which covers a minus sign and a number without
  // a leading zero.
  EXPECT_FLOAT_EQ(whole[1].v[0], 1.125f);
  EXPECT_FLOAT_EQ(whole[1].v[1], -1.5f);
  EXPECT_FLOAT_EQ(whole[1].v[3], 0.25f);
  EXPECT_EQ(whole[1].flags, 1);
  // Record 3 is an arc, so flags holds its tag, the last number of the record.
  EXPECT_EQ(whole[3].flags, 3);
}

}  // namespace
