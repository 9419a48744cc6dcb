// The picture `velmora render` makes: the whole drawing with every text's
// cells inside the drawing window and a margin, unlike the editor's Zoom
// Total, which fits only the texts' points.
#include <gtest/gtest.h>

#include <string>

#include "support/scenario.h"

namespace {

// A line from (1, 1) to (3, 1) and the text "R1" of size 0.5 at (4, 3):
// its cells reach (5, 3.5), beyond every point of the drawing.
const char* const TEXT_OUTSIDE =
    "0.000  0.000  8.000  6.000\r\n0.000\r\n0\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n"
    "0.000  0.000  0.000  0.000\r\n1\r\n1.000  1.000  3.000  1.000  0\r\n0\r\n1\r\n"
    "4.000  3.000  0.500  1\r\nR1\r\n0\r\n";

TEST(RenderFit, EveryTextWholeInsideAMargin) {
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
  // 4 x 2.5 units at 157 pixels a unit ((636 - 8) / 4), centred up and down:
  // the text's cells span columns 2 + 471 to 2 + 628, rows 20 + 337 to 20 + 416.
  EXPECT_GT(drawn(473, 357, 630, 436), 40);
  EXPECT_GT(drawn(2, 20, 2, 459), 0);       // the left edge on the drawing, as Zoom Total
  EXPECT_EQ(drawn(631, 20, 637, 459), 0);   // the margin on the right
  EXPECT_EQ(drawn(2, 20, 637, 27), 0);      // and above
  EXPECT_EQ(drawn(2, 452, 637, 459), 0);    // and below
}

}  // namespace
