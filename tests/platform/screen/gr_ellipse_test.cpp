// Ellipses and arcs: the outline's shape, fills, arc sweeps, XOR and huge boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/gr.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

std::vector<uint8_t> snapshot() {
  const GrScreen s = gr_screen();
  return std::vector<uint8_t>(s.pixels, s.pixels + s.width * s.height);
}

Pixels lit() {
  const GrScreen s = gr_screen();
  Pixels p;
  for (int i = 0; i < s.width * s.height; ++i)
    if (s.pixels[i]) p.insert({i % s.width, i / s.width});
  return p;
}

void clear_screen() {
  gr_set_video_mode(18);
  gr_set_colour(3);
}

Pixels ellipse(int fill, int x1, int y1, int x2, int y2) {
  clear_screen();
  gr_ellipse(fill, x1, y1, x2, y2);
  return lit();
}

Pixels arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  clear_screen();
  gr_arc(x1, y1, x2, y2, x3, y3, x4, y4);
  return lit();
}

// The ray from the centre of the box at `degrees` counterclockwise on the screen.
std::pair<int, int> ray_point(int x1, int y1, int x2, int y2, double degrees) {
  const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0, a = degrees * M_PI / 180.0;
  return {static_cast<int>(std::lround(cx + 1000 * std::cos(a))), static_cast<int>(std::lround(cy - 1000 * std::sin(a)))};
}

class GrEllipse : public ::testing::Test {
 protected:
  void SetUp() override { clear_screen(); }
  void TearDown() override { gr_reset(); }
};

size_t component_size(const Pixels& p) {
  Pixels seen{*p.begin()};
  std::vector<std::pair<int, int>> todo{*p.begin()};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (p.count({x + dx, y + dy}) && seen.insert({x + dx, y + dy}).second) todo.push_back({x + dx, y + dy});
  }
  return seen.size();
}

// Every box from 1x1 to 32x32 pixels: the outline stays in the box, touches
// all four sides, is mirror-symmetric, 8-connected and one pixel thin (but
// for the two middle rows or columns of an even size, which share the side
// or end points);
// the solid ellipse is one run per row that covers the outline.
TEST_F(GrEllipse, OutlineAndFillAreSoundForEverySmallBox) {
  const int x1 = 100, y1 = 100;
  for (int w = 1; w <= 32; ++w)
    for (int h = 1; h <= 32; ++h) {
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      const int x2 = x1 + w - 1, y2 = y1 + h - 1;
      const Pixels p = ellipse(GR_FILL_OUTLINE, x1, y1, x2, y2);
      ASSERT_FALSE(p.empty());
      ASSERT_EQ(component_size(p), p.size());
      std::set<int> xs, ys;
      for (auto [x, y] : p) {
        ASSERT_TRUE(x >= x1 && x <= x2 && y >= y1 && y <= y2) << x << "," << y;
        ASSERT_TRUE(p.count({x1 + x2 - x, y}) && p.count({x, y1 + y2 - y})) << x << "," << y;
        xs.insert(x);
        ys.insert(y);
        const bool middle = (h % 2 == 0 && y == y1 + h / 2 - 1) || (w % 2 == 0 && x == x1 + w / 2 - 1);
        if (!middle) {
          ASSERT_FALSE(p.count({x + 1, y}) && p.count({x, y + 1}) && p.count({x + 1, y + 1})) << x << "," << y;
        }
      }
      EXPECT_EQ(*xs.begin(), x1);
      EXPECT_EQ(*xs.rbegin(), x2);
      EXPECT_EQ(*ys.begin(), y1);
      EXPECT_EQ(*ys.rbegin(), y2);
      EXPECT_EQ(static_cast<int>(ys.size()), h);  // no row without a pixel

      const Pixels f = ellipse(GR_FILL_SOLID, x2, y2, x1, y1);  // corners the other way round
      for (auto q : p) ASSERT_TRUE(f.count(q)) << q.first << "," << q.second;
      std::map<int, std::vector<int>> rows;
      for (auto [x, y] : f) rows[y].push_back(x);
      for (const auto& [y, xs_in_row] : rows) ASSERT_EQ(xs_in_row.back() - xs_in_row.front() + 1, int(xs_in_row.size())) << "row " << y;
    }
}

// Boxes of up to 8 x 8 pixels (the dots) are drawn from kept masks: their
// outline is the whole arc's, drawn pixel by pixel, and cut by the
// viewport (in replace and XOR mode) they keep exactly their visible pixels.
TEST_F(GrEllipse, SmallBoxesMatchTheGeneralOutlineAndClipExactly) {
  constexpr int REGION_ROWS = 120;
  for (int w = 1; w <= 8; ++w)
    for (int h = 1; h <= 8; ++h) {
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      const int x1 = 50, y1 = 60, x2 = x1 + w - 1, y2 = y1 + h - 1;
      ASSERT_EQ(ellipse(GR_FILL_OUTLINE, x1, y1, x2, y2), arc(x1, y1, x2, y2, x2 + 5, y1, x2 + 5, y1));
      for (int fill : {GR_FILL_OUTLINE, GR_FILL_SOLID})
        for (int mode : {GR_WRITE_REPLACE, GR_WRITE_XOR})
          for (int dx = -7; dx <= -2; dx += 5)
            for (int dy = -6; dy <= -1; dy += 5) {
              std::vector<uint8_t> drawn[2];
              for (int clipped = 0; clipped < 2; ++clipped) {
                clear_screen();
                const GrScreen screen = gr_screen();
                for (int i = 0; i < screen.width * REGION_ROWS; ++i) screen.pixels[i] = static_cast<uint8_t>(i % 7);
                gr_set_write_mode(mode);
                if (clipped) gr_set_viewport(20, 30, 200, 100);
                gr_set_view_origin(0, 0);
                // Across the left and top edges, or the right and bottom ones.
                gr_ellipse(fill, 20 + dx, 30 + dy, 20 + dx + w - 1, 30 + dy + h - 1);
                gr_ellipse(fill, 200 - dx - w + 1, 100 - dy - h + 1, 200 - dx, 100 - dy);
                drawn[clipped].assign(screen.pixels, screen.pixels + screen.width * REGION_ROWS);
              }
              const GrScreen screen = gr_screen();
              for (int i = 0; i < screen.width * REGION_ROWS; ++i) {  // nothing lies lower
                const int x = i % screen.width, y = i / screen.width;
                const bool visible = x >= 20 && x <= 200 && y >= 30 && y <= 100;
                ASSERT_EQ(drawn[1][i], visible ? drawn[0][i] : static_cast<uint8_t>(i % 7))
                    << fill << " " << mode << " " << dx << "," << dy << " at " << x << "," << y;
              }
            }
    }
}

// Arcs of small boxes with near ends are kept as masks by their size and
// rays: each must be the arc of the same rays through ends far along them
// (which takes the pixel-by-pixel path), wherever it lies, cut by the
// viewport's edges or not, in replace and XOR mode.
TEST_F(GrEllipse, SmallArcsWithNearEndsAreTheArcsOfTheirRays) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> near(-6, 13);
  for (int w = 1; w <= 8; ++w)
    for (int h = 1; h <= 8; ++h)
      for (int trial = 0; trial < 40; ++trial) {
        const int ax = near(random), ay = near(random), bx = near(random), by = near(random);
        const int mode = trial % 4 == 0 ? GR_WRITE_XOR : GR_WRITE_REPLACE;
        const int corner = trial % 3 == 0 ? 16 : 40;  // across the viewport's top left corner or inside it
        std::vector<uint8_t> drawn[2];
        for (int far = 0; far < 2; ++far) {
          clear_screen();
          const GrScreen screen = gr_screen();
          for (int i = 0; i < screen.width * 80; ++i) screen.pixels[i] = static_cast<uint8_t>(i % 5);
          gr_set_viewport(20, 20, 300, 200);
          gr_set_view_origin(0, 0);
          gr_set_write_mode(mode);
          const int x1 = corner, y1 = corner + trial % 5, x2 = x1 + w - 1, y2 = y1 + h - 1;
          // 21 times as far from the centre (2 e - sx becomes 21 (2 e - sx)): the same rays.
          const int sx = x1 + x2, sy = y1 + y2, k = far ? 21 : 1;
          const int ex = x1 + ax, ey = y1 + ay, fx = x1 + bx, fy = y1 + by;
          gr_arc(x1, y1, x2, y2, k * ex - (k - 1) / 2 * sx, k * ey - (k - 1) / 2 * sy, k * fx - (k - 1) / 2 * sx,
                 k * fy - (k - 1) / 2 * sy);
          drawn[far] = snapshot();
        }
        ASSERT_EQ(drawn[1], drawn[0]) << w << "x" << h << " trial " << trial;
      }
}

TEST_F(GrEllipse, JunctionDotAndDegenerateBoxes) {
  struct Case {
    int fill, x1, y1, x2, y2;
    std::vector<std::string> picture;  // rows of the box, '#' lit
  };
  const Case cases[] = {
      {GR_FILL_SOLID, 10, 10, 14, 14, {".###.", "#####", "#####", "#####", ".###."}},
      {GR_FILL_OUTLINE, 10, 10, 14, 14, {".###.", "#...#", "#...#", "#...#", ".###."}},
      {GR_FILL_OUTLINE, 10, 10, 10, 13, {"#", "#", "#", "#"}},
      {GR_FILL_SOLID, 13, 10, 10, 10, {"####"}},
      {GR_FILL_OUTLINE, 10, 10, 10, 10, {"#"}},
  };
  for (const Case& c : cases) {
    const Pixels p = ellipse(c.fill, c.x1, c.y1, c.x2, c.y2);
    Pixels expected;
    for (size_t r = 0; r < c.picture.size(); ++r)
      for (size_t k = 0; k < c.picture[r].size(); ++k)
        if (c.picture[r][k] == '#') expected.insert({10 + int(k), 10 + int(r)});
    EXPECT_EQ(p, expected) << c.fill << " " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(GrEllipse, EllipseEndPointsSitOnTheBoxSidesRelativeToTheViewOrigin) {
  gr_set_viewport(20, 30, 639, 479);
  gr_ellipse(GR_FILL_OUTLINE, 100, 100, 140, 120);
  for (auto [x, y] : {std::pair{120, 100}, {120, 120}, {100, 110}, {140, 110}})
    EXPECT_EQ(gr_get_pixel_abs(x + 20, y + 30), 3) << x << "," << y;
  EXPECT_EQ(gr_get_pixel_abs(100 + 20, 100 + 30), 0);
}

TEST_F(GrEllipse, XorTwiceRestoresEllipsesAndArcs) {
  const GrScreen s = gr_screen();
  for (int i = 0; i < s.width * s.height; ++i) s.pixels[i] = static_cast<uint8_t>((i * 5 + i / 640) % 16);
  const std::vector<uint8_t> before = snapshot();
  gr_set_write_mode(GR_WRITE_XOR);
  for (int pass = 0; pass < 2; ++pass) {
    gr_ellipse(GR_FILL_OUTLINE, 50, 50, 250, 170);
    gr_ellipse(GR_FILL_SOLID, 300, 50, 341, 90);
    gr_ellipse(GR_FILL_SOLID, 20, 300, 24, 304);
    gr_ellipse(GR_FILL_OUTLINE, 400, 300, 401, 400);
    gr_arc(100, 200, 300, 400, 400, 300, 200, 100);
    gr_arc(500, 200, 600, 260, 500, 200, 500, 200);
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(GrEllipse, ArcsRunCounterclockwiseOnTheScreenAlongTheOutline) {
  const int x1 = 100, y1 = 100, x2 = 200, y2 = 160;  // centre (150, 130)
  const Pixels full = ellipse(GR_FILL_OUTLINE, x1, y1, x2, y2);
  Pixels upper_right;
  for (auto [x, y] : full)
    if (x >= 150 && y <= 130) upper_right.insert({x, y});

  // From the ray to the right to the ray pointing up the screen.
  const Pixels quarter = arc(x1, y1, x2, y2, 250, 130, 150, 30);
  EXPECT_EQ(quarter, upper_right);
  EXPECT_TRUE(quarter.count({200, 130}) && quarter.count({150, 100}));

  // The other way round it is the other three quarters, sharing the two ends.
  const Pixels rest = arc(x1, y1, x2, y2, 150, 30, 250, 130);
  Pixels both = quarter;
  both.insert(rest.begin(), rest.end());
  EXPECT_EQ(both, full);
  EXPECT_EQ(quarter.size() + rest.size(), full.size() + 2);

  // Equal rays, even through different points: the whole outline.
  EXPECT_EQ(arc(x1, y1, x2, y2, 160, 120, 170, 110), full);
}

// The highlight of an arc is drawn in 5-degree pieces; together they must
// give back exactly the outline, each piece a part of it.
TEST_F(GrEllipse, FiveDegreePiecesTileTheOutline) {
  struct Box {
    int x1, y1, x2, y2;
  };
  for (const Box& b : {Box{100, 100, 300, 300}, Box{10, 10, 31, 20}, Box{300, 200, 306, 206}}) {
    const Pixels full = ellipse(GR_FILL_OUTLINE, b.x1, b.y1, b.x2, b.y2);
    Pixels all;
    for (int k = 0; k < 72; ++k) {
      auto [sx, sy] = ray_point(b.x1, b.y1, b.x2, b.y2, k * 5.0);
      auto [ex, ey] = ray_point(b.x1, b.y1, b.x2, b.y2, k * 5.0 + 5.0);
      const Pixels piece = arc(b.x1, b.y1, b.x2, b.y2, sx, sy, ex, ey);
      EXPECT_LT(piece.size(), full.size());
      for (auto q : piece) EXPECT_TRUE(full.count(q));
      all.insert(piece.begin(), piece.end());
    }
    EXPECT_EQ(all, full) << b.x1 << "," << b.y1 << " " << b.x2 << "," << b.y2;
  }
}

TEST_F(GrEllipse, HugeBoxesDrawOnlyTheirVisiblePart) {
  constexpr int R = 1 << 24;
  // The top of a huge circle whose top point is (320, 0): flat across the screen.
  Pixels row0;
  for (int x = 0; x < 640; ++x) row0.insert({x, 0});
  EXPECT_EQ(ellipse(GR_FILL_OUTLINE, 320 - R, 0, 320 + R, 2 * R), row0);
  EXPECT_EQ(arc(320 - R, 0, 320 + R, 2 * R, 320, -5, 320 - R, R), [&] {
    Pixels left;  // from straight up to the far left: the left half of the row, centre column included
    for (int x = 0; x <= 320; ++x) left.insert({x, 0});
    return left;
  }());
  // The right-most point of a huge circle at (100, 240): one column.
  Pixels column;
  for (int y = 0; y < 480; ++y) column.insert({100, y});
  EXPECT_EQ(ellipse(GR_FILL_OUTLINE, 100 - 2 * R, 240 - R, 100, 240 + R), column);
  // Solid, it covers everything left of that column.
  EXPECT_EQ(ellipse(GR_FILL_SOLID, 100 - 2 * R, 240 - R, 100, 240 + R).size(), 101u * 480u);
}

}  // namespace
