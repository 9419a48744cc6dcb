#include "formats/footprint_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text_of(const std::vector<FootprintSegment>& segments) {
  std::string out;
  for (const FootprintSegment& s : segments)
    out += "(" + std::to_string(s.x1) + " " + std::to_string(s.y1) + " " + std::to_string(s.x2) + " " +
           std::to_string(s.y2) + ")";
  return out;
}

// One row of three cells: the bottom pixels of the first (a line across),
// the top-left pixel of the second (alone: a dot), both left pixels of the
// third (a line down). A quarter cell is 3175.
TEST(FootprintGeometry, RunsOfPixelsAreLinesAndLonePixelsDots) {
  PinLayoutContents layout;
  layout.layout = {1, 3, {0, 0, 0}, 0};
  layout.cells = {3, 7, 2};
  std::vector<FootprintSegment> lines, dots;
  trace_outline(layout, 0, 0, &lines, &dots);
  EXPECT_EQ(text_of(lines), "(-3175 3175 3175 3175)(22225 -3175 22225 3175)");
  EXPECT_EQ(text_of(dots), "(9525 -3175 9525 -3175)");

  // Relative to another origin, and a second layer's cells drawn over the first.
  layout.layout = {1, 3, {0, 0, 0}, 0};
  layout.cells = {0, 7, 0, 0, 5, 0};  // the second layer sets the same cell's bottom-right pixel
  lines.clear();
  dots.clear();
  trace_outline(layout, 100, 200, &lines, &dots);
  EXPECT_EQ(text_of(lines), "");
  EXPECT_EQ(text_of(dots), "(9425 -3375 9425 -3375)(15775 2975 15775 2975)");

  PinLayoutContents empty;
  empty.layout = {0, 0, {0, 0, 0}, 0};
  lines.clear();
  dots.clear();
  trace_outline(empty, 0, 0, &lines, &dots);
  EXPECT_TRUE(lines.empty() && dots.empty());
}

TEST(FootprintGeometry, ClippingTakesTheBoxesOutOfALine) {
  struct Case {
    const char* what;
    FootprintSegment line;
    std::vector<FootprintBox> boxes;
    const char* left;
  } cases[] = {
      {"a box in the middle", {0, 0, 100, 0}, {{40, -5, 60, 5}}, "(0 0 40 0)(60 0 100 0)"},
      {"overlapping boxes", {0, 0, 100, 0}, {{20, -5, 40, 5}, {30, -5, 70, 5}}, "(0 0 20 0)(70 0 100 0)"},
      {"a box beside the line", {0, 0, 100, 0}, {{40, 6, 60, 10}}, "(0 0 100 0)"},
      {"a box over all of it", {0, 0, 100, 0}, {{0, -5, 100, 5}}, ""},
      {"a box short of one end", {0, 0, 100, 0}, {{-5, -5, 99, 5}}, "(99 0 100 0)"},
      {"a vertical line", {7, -50, 7, 50}, {{0, -10, 10, 10}}, "(7 -50 7 -10)(7 10 7 50)"},
  };
  for (const Case& c : cases) {
    std::vector<FootprintSegment> out;
    clip_segment(c.line, c.boxes, 0, &out);
    EXPECT_EQ(text_of(out), c.left) << c.what;
  }
}

TEST(FootprintGeometry, BoxesGrowAndEdgesRoundOutward) {
  FootprintBox box{0, 0, 10, 10};
  grow_box(&box, {-5, 2, 3, 20});
  EXPECT_EQ(box.left, -5);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 20);
  EXPECT_EQ(round_to_grid(150, 100, true), 200);
  EXPECT_EQ(round_to_grid(150, 100, false), 100);
  EXPECT_EQ(round_to_grid(-150, 100, true), -100);
  EXPECT_EQ(round_to_grid(-150, 100, false), -200);
  EXPECT_EQ(round_to_grid(200, 100, true), 200);
  EXPECT_EQ(round_to_grid(-200, 100, false), -200);
}

}  // namespace
