// The picture `velmora render` makes: the whole drawing with every text's
// cells inside the drawing window, centred, with the same margin on every
// side, unlike the editor's Zoom Total, which fits only the texts' points
// from the window's very edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/scenario.h"

namespace {

// A line from (1, 1) to (3, 1) and the text "R1" of size 0.5 at (4, 3):
// its cells reach (5, 3.5), beyond every point of the drawing.
const char* const TEXT_OUTSIDE =
    "0.000  0.000  8.000  6.000\r\n0.000\r\n0\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n"
    "0.000  0.000  0.000  0.000\r\n1\r\n1.000  1.000  3.000  1.000  0\r\n0\r\n1\r\n"
    "4.000  3.000  0.500  1\r\nR1\r\n0\r\n";

// A box of 1 x 4 units: the picture is filled up and down.
const char* const TALL_BOX =
    "0.000  0.000  8.000  6.000\r\n0.000\r\n0\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n"
    "0.000  0.000  0.000  0.000\r\n4\r\n2.000  1.000  3.000  1.000  0\r\n3.000  1.000  3.000  5.000  0\r\n"
    "3.000  5.000  2.000  5.000  0\r\n2.000  5.000  2.000  1.000  0\r\n0\r\n0\r\n0\r\n";

// What a render drew in the entities' colour inside the drawing window's
// area (columns 2 to 637, rows 20 to 459): the first and last columns and
// rows, and the count.
struct Drawn {
  int left = 640, right = -1, top = 480, bottom = -1, count = 0;
};

Drawn render(const std::string& input) {
  TempDir dir;
  std::string command = "cd '" + dir.path() + "' && '" + VELMORA_BINARY + "' render '" + input + "' out.png";
  Drawn d;
  ScreenImage image;
  if (system(command.c_str()) != 0 || !read_png(dir.file("out.png"), &image) || image.width != 640) return d;
  for (int y = 20; y <= 459; ++y)
    for (int x = 2; x <= 637; ++x)
      if (image.at(x, y) == 3) {  // entities; the snap grid's dots fill the window
        d.left = std::min(d.left, x), d.right = std::max(d.right, x);
        d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
        ++d.count;
      }
  return d;
}

// No drawing pixel in the outer 8 pixels of the window on any side; on the
// side pairs it fills, the drawing is 8 pixels from both edges, and it is
// centred the other way.
TEST(RenderFit, TheSameMarginOnEverySide) {
  TempDir dir;
  write_file(dir.file("text.sch"), TEXT_OUTSIDE);
  write_file(dir.file("tall.sch"), TALL_BOX);
  struct Case {
    std::string input;
    bool fills_across;  // else up and down
    bool cells_whole;   // the extents are drawn to their last pixel (no text at the edge)
  };
  const Case cases[] = {
      {dir.file("text.sch"), true, false},
      {dir.file("tall.sch"), false, true},
      {std::string(VELMORA_SOURCE_DIR) + "/library/EXAMPLE.SCH", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Drawn d = render(c.input);
    ASSERT_GT(d.count, 100);
    const int left = d.left - 2, right = 637 - d.right, top = d.top - 20, bottom = 459 - d.bottom;
    EXPECT_GE(left, 8);
    EXPECT_GE(right, 8);
    EXPECT_GE(top, 8);
    EXPECT_GE(bottom, 8);
    if (c.fills_across) {
      EXPECT_EQ(left, 8);
      if (c.cells_whole) {
        EXPECT_EQ(right, 8);
      }
    } else {
      EXPECT_EQ(top, 8);
      EXPECT_EQ(bottom, 8);
      EXPECT_LE(std::abs(left - right), 1);
    }
  }
}

TEST(RenderFit, EveryTextWholeInsideTheMargin) {
  TempDir dir;
  write_file(dir.file("in.sch"), TEXT_OUTSIDE);
  std::string command = "cd '" + dir.path() + "' && '" + VELMORA_BINARY + "' render in.sch out.png";
  ASSERT_EQ(system(command.c_str()), 0);
  ScreenImage image;
  ASSERT_TRUE(read_png(dir.file("out.png"), &image));
  ASSERT_EQ(image.width, 640);
  auto drawn = [&](int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += image.at(x, y) == 3;
    return n;
  };
  // 4 x 2.5 units at 154.75 pixels a unit ((636 - 1 - 16) / 4) from 8.5,
  // centred up and down (from 26.6): the text's cells span columns
  // 2 + 472 to 2 + 627, rows 20 + 336 to 20 + 413.
  EXPECT_GT(drawn(474, 356, 629, 433), 40);
  EXPECT_EQ(drawn(630, 20, 637, 459), 0);   // the margin on the right
  EXPECT_EQ(drawn(2, 20, 637, 45), 0);      // and above the line at row 20 + 26
  EXPECT_GT(drawn(2, 46, 637, 46), 0);
  EXPECT_EQ(drawn(2, 434, 637, 459), 0);    // and below
}

}  // namespace
