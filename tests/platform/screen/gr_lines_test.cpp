// Lines, pixels and rectangles: exact pixel sets, style masks, XOR and clipping.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/screen/gr.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

std::vector<uint8_t> snapshot() {
  const GrScreen s = gr_screen();
  return std::vector<uint8_t>(s.pixels, s.pixels + s.width * s.height);
}

Pixels lit(int colour = -1) {
  const GrScreen s = gr_screen();
  Pixels p;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const int c = gr_get_pixel_abs(x, y);
      if (colour < 0 ? c != 0 : c == colour) p.insert({x, y});
    }
  return p;
}

// A background with every colour in it, so XOR faults cannot hide.
void fill_pattern() {
  const GrScreen s = gr_screen();
  for (int i = 0; i < s.width * s.height; ++i) s.pixels[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
}

class GrLines : public ::testing::Test {
 protected:
  void SetUp() override {
    gr_reset();
    ASSERT_NE(gr_set_video_mode(18), 0);
    gr_set_colour(3);
  }
  void TearDown() override { gr_reset(); }
  static void line(int x1, int y1, int x2, int y2) {
    gr_move_to(x1, y1);
    gr_line_to(x2, y2);
  }
};

struct LineCase {
  int x1, y1, x2, y2;
};

// One case per octant, plus the axis, diagonal and single-point lines.
const LineCase kLines[] = {
    {100, 100, 117, 105}, {100, 100, 105, 117}, {100, 100, 83, 105}, {100, 100, 95, 117},
    {100, 100, 83, 95},   {100, 100, 95, 83},   {100, 100, 117, 95}, {100, 100, 105, 83},
    {100, 100, 130, 100}, {100, 100, 100, 70},  {100, 100, 120, 120}, {100, 100, 80, 120},
    {100, 100, 100, 100}, {10, 20, 600, 27},    {300, 5, 290, 470},
};

TEST_F(GrLines, EveryOctantHitsBothEndsWithOnePixelPerMajorStepNearTheTrueLine) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    gr_set_video_mode(18);
    gr_set_colour(3);
    line(c.x1, c.y1, c.x2, c.y2);
    const Pixels p = lit();
    const int dx = c.x2 - c.x1, dy = c.y2 - c.y1;
    const int n = std::max(std::abs(dx), std::abs(dy));
    EXPECT_EQ(p.size(), static_cast<size_t>(n + 1));
    EXPECT_TRUE(p.count({c.x1, c.y1}));
    EXPECT_TRUE(p.count({c.x2, c.y2}));
    const bool x_major = std::abs(dx) >= std::abs(dy);
    std::set<int> majors;
    for (auto [x, y] : p) {
      majors.insert(x_major ? x : y);
      // Distance along the minor axis from the ideal line is at most half a pixel.
      if (n > 0) {
        const double t = x_major ? double(x - c.x1) / dx : double(y - c.y1) / dy;
        const double ideal = x_major ? c.y1 + t * dy : c.x1 + t * dx;
        EXPECT_LE(std::fabs((x_major ? y : x) - ideal), 0.5) << x << "," << y;
      }
    }
    EXPECT_EQ(majors.size(), p.size());

    // Drawn the other way round it is the same set of pixels, so a line can
    // be erased by drawing it back from its end.
    gr_set_video_mode(18);
    gr_set_colour(3);
    line(c.x2, c.y2, c.x1, c.y1);
    EXPECT_EQ(lit(), p);
  }
}

TEST_F(GrLines, LineToMovesTheCurrentPointAndCountsFromTheViewOrigin) {
  gr_set_view_origin(50, 60);
  gr_move_to(0, 0);
  gr_line_to(10, 0);
  gr_line_to(10, 5);
  EXPECT_EQ(lit(), (Pixels{{50, 60}, {51, 60}, {52, 60}, {53, 60}, {54, 60}, {55, 60}, {56, 60}, {57, 60},
                           {58, 60}, {59, 60}, {60, 60}, {60, 61}, {60, 62}, {60, 63}, {60, 64}, {60, 65}}));
}

TEST_F(GrLines, StyleMaskStartsAtBitFifteenForEveryLineAndFromTheCallersStart) {
  struct StyleCase {
    uint16_t mask;
    int x1, x2;  // a horizontal line on row 10
  };
  const StyleCase cases[] = {{GR_STYLE_DASHED, 0, 39}, {GR_STYLE_DASHED, 39, 0}, {GR_STYLE_BROKEN, 5, 44},
                             {GR_STYLE_BROKEN, 44, 5}, {GR_STYLE_SOLID, 3, 20}};
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.mask << std::dec << " " << c.x1 << "->" << c.x2);
    gr_set_video_mode(18);
    gr_set_colour(3);
    gr_set_line_style(c.mask);
    line(c.x1, 10, c.x2, 10);
    const int step = c.x2 >= c.x1 ? 1 : -1;
    for (int i = 0; i <= std::abs(c.x2 - c.x1); ++i) {
      const bool on = (c.mask >> (15 - i % 16)) & 1;
      EXPECT_EQ(gr_get_pixel_abs(c.x1 + i * step, 10), on ? 3 : 0) << "pixel " << i;
    }
  }
  // A second line starts its pattern afresh at its own first pixel.
  gr_set_video_mode(18);
  gr_set_colour(3);
  gr_set_line_style(GR_STYLE_DASHED);
  gr_move_to(0, 20);
  gr_line_to(3, 20);
  gr_line_to(3, 30);
  for (int y = 20; y <= 30; ++y) {
    EXPECT_EQ(gr_get_pixel_abs(3, y), y - 20 >= 8 ? 3 : 0) << y;  // bits 15..8 of 0x00FF are 0
  }
  EXPECT_EQ(gr_get_line_style(), GR_STYLE_DASHED);
}

TEST_F(GrLines, XorTwiceRestoresLinesPixelsAndRectangles) {
  fill_pattern();
  const std::vector<uint8_t> before = snapshot();
  gr_set_write_mode(GR_WRITE_XOR);
  gr_set_colour(3);
  for (int pass = 0; pass < 2; ++pass) {
    for (const LineCase& c : kLines) line(c.x1, c.y1, c.x2, c.y2);
    gr_set_line_style(GR_STYLE_BROKEN);
    line(5, 400, 600, 350);
    gr_set_line_style(GR_STYLE_SOLID);
    gr_set_pixel(7, 7);
    gr_rectangle(GR_FILL_OUTLINE, 200, 200, 260, 230);
    gr_rectangle(GR_FILL_OUTLINE, 300, 200, 301, 230);  // two columns: no inside
    gr_rectangle(GR_FILL_OUTLINE, 310, 200, 310, 200);
    gr_rectangle(GR_FILL_SOLID, 400, 300, 380, 280);
    if (pass == 0) {
      EXPECT_NE(snapshot(), before);
    }
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(GrLines, RectangleOutlineAndFillWithCornersInAnyOrder) {
  struct RectCase {
    int fill, x1, y1, x2, y2;
    size_t pixels;
  };
  const RectCase cases[] = {
      {GR_FILL_OUTLINE, 10, 10, 19, 14, 2 * 10 + 2 * 5 - 4}, {GR_FILL_OUTLINE, 19, 14, 10, 10, 26},
      {GR_FILL_OUTLINE, 10, 10, 10, 14, 5},                  {GR_FILL_OUTLINE, 10, 10, 11, 11, 4},
      {GR_FILL_SOLID, 10, 14, 19, 10, 50},                   {7, 10, 10, 19, 14, 50},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fill << " " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    gr_set_video_mode(18);
    gr_set_colour(4);
    gr_rectangle(c.fill, c.x1, c.y1, c.x2, c.y2);
    const Pixels p = lit(4);
    EXPECT_EQ(p.size(), c.pixels);
    EXPECT_TRUE(p.count({std::min(c.x1, c.x2), std::min(c.y1, c.y2)}));
    EXPECT_TRUE(p.count({std::max(c.x1, c.x2), std::max(c.y1, c.y2)}));
  }
}

TEST_F(GrLines, ClippingKeepsExactlyThePixelsOfTheUnclippedLine) {
  for (const LineCase& c : kLines) {
    gr_set_video_mode(18);
    gr_set_colour(3);
    line(c.x1, c.y1, c.x2, c.y2);
    Pixels expected;
    for (auto [x, y] : lit())
      if (x >= 98 && x <= 110 && y >= 93 && y <= 108) expected.insert({x, y});
    gr_set_video_mode(18);
    gr_set_colour(3);
    gr_set_viewport(98, 93, 110, 108);
    line(c.x1 - 98, c.y1 - 93, c.x2 - 98, c.y2 - 93);
    EXPECT_EQ(lit(), expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

// Lines whose ranges overlap the viewport on each axis but that pass it by
// at a corner: nothing of the screen changes (and nothing is touched
// outside the framebuffer on the way).
TEST_F(GrLines, LinesPassingTheViewportByChangeNothing) {
  constexpr int R = 1 << 24;
  const LineCase misses[] = {
      {1, 20000, 22000, 1},      {22000, 1, 1, 20000},      {-50, 5, 5, -50},        {5, -50, -50, 5},
      {0, 170, 170, 0},          {60, -40, 200, 40},        {200, 40, 60, -40},      {-R, R - 10, R, -R - 10},
      {-20, 60, 20, 130},        {90, 200, 200, 55},        {R, 10, 30, R},          {-1, -1, -R, -R},
      {150, 60, 60, 150},        {61, 149, 149, 61},
  };
  const uint16_t styles[] = {GR_STYLE_SOLID, GR_STYLE_BROKEN};
  const int modes[] = {GR_WRITE_REPLACE, GR_WRITE_XOR};
  fill_pattern();
  const std::vector<uint8_t> before = snapshot();
  gr_set_viewport(10, 10, 89, 89);  // 80 x 80, origin at its corner
  for (uint16_t style : styles)
    for (int mode : modes) {
      gr_set_line_style(style);
      gr_set_write_mode(mode);
      for (const LineCase& c : misses) {
        line(c.x1, c.y1, c.x2, c.y2);
        ASSERT_EQ(snapshot(), before) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
      }
    }
}

// Any line, in any mode and style, sets inside a viewport exactly the
// pixels it sets there on the whole screen, whichever fast path it takes.
TEST_F(GrLines, RandomLinesClipToThePixelsOfTheWholeLine) {
  std::mt19937 random(19);
  std::uniform_int_distribution<int> x_of(-400, 1040), y_of(-400, 880), corner_of(0, 300);
  const uint16_t styles[] = {GR_STYLE_SOLID, GR_STYLE_DASHED, GR_STYLE_BROKEN};
  for (int trial = 0; trial < 1500; ++trial) {
    const LineCase c = {x_of(random), y_of(random), x_of(random), y_of(random)};
    const int vx = corner_of(random), vy = corner_of(random) * 3 / 5;
    const int vw = 1 + corner_of(random), vh = 1 + corner_of(random) / 2;
    const uint16_t style = styles[trial % 3];
    const int mode = trial % 2 ? GR_WRITE_XOR : GR_WRITE_REPLACE;
    fill_pattern();
    gr_set_line_style(style);
    gr_set_write_mode(mode);
    line(c.x1, c.y1, c.x2, c.y2);
    const std::vector<uint8_t> whole = snapshot();
    fill_pattern();
    std::vector<uint8_t> expected = snapshot();
    for (int y = vy; y <= vy + vh && y < 480; ++y)
      for (int x = vx; x <= vx + vw && x < 640; ++x) expected[y * 640 + x] = whole[y * 640 + x];
    gr_set_viewport(vx, vy, vx + vw, vy + vh);
    line(c.x1 - vx, c.y1 - vy, c.x2 - vx, c.y2 - vy);
    ASSERT_EQ(snapshot(), expected) << trial << ": " << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2
                                    << " in " << vx << "," << vy << " +" << vw << "," << vh;
    gr_set_viewport(0, 0, 639, 479);
  }
}

// A batch sets the pixels its lines set one by one, in any mode and style,
// small or not, inside or across the viewport's edges.
TEST_F(GrLines, ABatchSetsThePixelsOfItsLinesOneByOne) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> corner_of(-12, 90), spread_of(0, 11), style_of(0, 5);
  const uint16_t styles[] = {GR_STYLE_SOLID, GR_STYLE_SOLID, GR_STYLE_SOLID, GR_STYLE_SOLID, GR_STYLE_DASHED,
                             GR_STYLE_BROKEN};
  for (int trial = 0; trial < 4000; ++trial) {
    const int count = 1 + trial % 13;
    const int x0 = corner_of(random), y0 = corner_of(random), spread = spread_of(random);
    std::uniform_int_distribution<int> offset_of(0, spread);
    int ends[13][4];
    for (int i = 0; i < count; ++i)
      for (int k = 0; k < 4; ++k) ends[i][k] = (k % 2 ? y0 : x0) + offset_of(random);
    const uint16_t style = styles[style_of(random)];
    const int mode = trial % 7 == 0 ? GR_WRITE_XOR : GR_WRITE_REPLACE;
    std::vector<uint8_t> drawn[2];
    for (int pass = 0; pass < 2; ++pass) {
      fill_pattern();
      gr_set_viewport(4, 6, 70, 75);  // the batch's corner ranges across every edge
      gr_set_line_style(style);
      gr_set_write_mode(mode);
      gr_set_colour(trial % 16);
      if (pass == 0) {
        for (int i = 0; i < count; ++i) line(ends[i][0], ends[i][1], ends[i][2], ends[i][3]);
      } else {
        gr_line_batch(ends, count);
      }
      gr_set_line_style(GR_STYLE_SOLID);
      gr_set_write_mode(GR_WRITE_REPLACE);
      gr_set_colour(15);
      gr_line_to(0, 0);  // from the current point, which must be the last end in both
      drawn[pass] = snapshot();
    }
    ASSERT_EQ(drawn[1], drawn[0]) << "trial " << trial;
  }
}

TEST_F(GrLines, HugeCoordinatesClipWithoutWrapping) {
  constexpr int R = 1 << 24;
  gr_set_view_origin(320, 0);
  // Nearly horizontal across the whole range: the step up happens exactly at x = 0.
  line(-R, 100, R, 101);
  Pixels expected;
  for (int x = 0; x < 640; ++x) expected.insert({x, x < 320 ? 100 : 101});
  EXPECT_EQ(lit(), expected);

  gr_set_video_mode(18);
  gr_set_colour(3);
  line(-R, -R, R, R);  // the diagonal through the top-left corner
  expected.clear();
  for (int i = 0; i < 480; ++i) expected.insert({i, i});
  EXPECT_EQ(lit(), expected);

  gr_set_video_mode(18);
  gr_set_colour(3);
  line(5, R, 5, -R);
  line(INT_MIN, 7, INT_MAX, 7);
  line(INT_MIN, INT_MIN, INT_MIN + 10, INT_MAX);  // far left of the screen: nothing
  line(-R, 600, R, 500);                          // passes below the screen: nothing
  expected.clear();
  for (int y = 0; y < 480; ++y) expected.insert({5, y});
  for (int x = 0; x < 640; ++x) expected.insert({x, 7});
  EXPECT_EQ(lit(), expected);
}

TEST_F(GrLines, NothingIsDrawnOutsideTheViewportOrTheScreen) {
  gr_set_viewport(100, 100, 199, 149);
  gr_rectangle(GR_FILL_SOLID, -1000, -1000, 1000, 1000);
  gr_set_pixel(-1, 0);
  gr_set_pixel(100, 50);
  EXPECT_EQ(lit().size(), 100u * 50u);
  EXPECT_EQ(gr_get_pixel_abs(100, 100), 3);
  EXPECT_EQ(gr_get_pixel_abs(99, 100), 0);

  gr_set_video_mode(18);
  gr_set_colour(3);
  gr_set_viewport(600, 400, 5000, 5000);  // partly off the screen
  gr_rectangle(GR_FILL_SOLID, 0, 0, 4000, 4000);
  EXPECT_EQ(lit().size(), 40u * 80u);
  EXPECT_EQ(gr_get_pixel_abs(640, 0), -1);
}

}  // namespace
