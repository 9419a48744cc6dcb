#include <gtest/gtest.h>

#include <cmath>

#include "edit/extend_trim.h"

namespace {

// The result for lines that do not cross. The two values differ in sign, so a mix-up of x and y
// would show.
const float SENTINEL_X = 1e25f;
const float SENTINEL_Y = -1e25f;

struct LinesCase {
  const char* name;
  float ax1, ay1, ax2, ay2, bx1, by1, bx2, by2;
  float x, y;
};

// Both lines count as endless: in the first row the second line stops at x = 2, yet it crosses the
// boundary at x = 3. For the sloped pair, y = 2x and y = 3 - x meet at (1, 2).
TEST(IntersectLines, Table) {
  const LinesCase cases[] = {
      {"vertical boundary at x = 3", 3, 0, 3, 5, 0, 1, 2, 1, 3, 1},
      {"vertical boundary at x = 1", 1, 0, 1, 5, 0, 1, 2, 1, 1, 1},
      {"vertical second line", 0, 0, 4, 2, 2, -5, 2, 5, 2, 1},
      {"crossing at the origin", -1, -1, 1, 1, -1, 1, 1, -1, 0, 0},
      {"sloped lines", 0, 0, 2, 4, 0, 3, 3, 0, 1, 2},
      {"parallel sloped lines", 0, 0, 1, 1, 0, 1, 1, 2, SENTINEL_X, SENTINEL_Y},
      {"parallel horizontal lines", 0, 1, 5, 1, 2, 3, 4, 3, SENTINEL_X, SENTINEL_Y},
      {"both vertical", 1, 0, 1, 1, 2, 0, 2, 3, SENTINEL_X, SENTINEL_Y},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    float x = 0, y = 0;
    intersect_lines(c.ax1, c.ay1, c.ax2, c.ay2, c.bx1, c.by1, c.bx2, c.by2, &x, &y);
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
  }
}

TEST(IntersectLines, CrossingAtTheOriginIsExactlyZero) {
  // Starting from 1 proves that the zeros were written. In the table above the results start at 0,
  // so the row that crosses at the origin could pass untouched.
  float x = 1, y = 1;
  intersect_lines(-1, -1, 1, 1, -1, 1, 1, -1, &x, &y);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
}

// The two crossings are expected in this order, not as an unordered pair.
struct CircleCase {
  const char* name;
  float x1, y1, x2, y2, cx, cy, r;
  bool found;
  float X1, Y1, X2, Y2;
};

TEST(IntersectLineCircle, Table) {
  const float h = std::sqrt(0.75f);
  const float d = std::sqrt(0.5f);
  const CircleCase cases[] = {
      {"horizontal chord", -5, 0.5f, 5, 0.5f, 0, 0, 1, true, h, 0.5f, -h, 0.5f},
      {"diagonal through the centre", -2, -2, 2, 2, 0, 0, 1, true, d, d, -d, -d},
      {"circle away from the origin", 0, 3, 10, 3, 4, 2, 2, true, 4 + std::sqrt(3.0f), 3, 4 - std::sqrt(3.0f), 3},
      {"tangent", -5, 1, 5, 1, 0, 0, 1, false, 0, 0, 0, 0},
      {"miss", -5, 2, 5, 2, 0, 0, 1, false, 0, 0, 0, 0},
      {"vertical chord, larger y first", 0.6f, -5, 0.6f, 5, 0, 0, 1, true, 0.6f, 0.8f, 0.6f, -0.8f},
      {"vertical, drawn upward", 3, 9, 3, -9, 3, 2, 1, true, 3, 3, 3, 1},
      {"vertical tangent", 1, -5, 1, 5, 0, 0, 1, false, 0, 0, 0, 0},
      {"vertical miss", -2, -5, -2, 5, 0, 0, 1, false, 0, 0, 0, 0},
  };
  for (const CircleCase& c : cases) {
    SCOPED_TRACE(c.name);
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool found = intersect_line_circle(c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, c.r, &X1, &Y1, &X2, &Y2);
    ASSERT_EQ(found, c.found);
    if (!found) continue;
    EXPECT_NEAR(X1, c.X1, 1e-6f);
    EXPECT_NEAR(Y1, c.Y1, 1e-6f);
    EXPECT_NEAR(X2, c.X2, 1e-6f);
    EXPECT_NEAR(Y2, c.Y2, 1e-6f);
  }
}

// The flags are set to 3 so that a test can see whether they survive the change. The links are
// null because the line stands in no list.
LineEntity line(float x1, float y1, float x2, float y2) { return LineEntity{x1, y1, x2, y2, 3, nullptr, nullptr}; }

// A circle is held with both ends at (0, 0), wherever its centre is.
ArcEntity circle(float cx, float cy, float r) { return ArcEntity{cx, cy, 0, 0, 0, 0, r, 0, nullptr, nullptr}; }

struct LinePairing {
  const char* name;
  LineEntity changed;
  float ex, ey;
  bool changes;
  float x1, y1, x2, y2;
};

// The end nearer to E is moved onto the boundary: E at x = 0.2 is 0.2 from the start and 1.8 from
// the end, so the start goes to x = 3. At equal distance the end point moves. A parallel line is
// left as it was and the result is false.
TEST(ExtendLineToLine, Table) {
  const LineEntity boundary_x3 = line(3, 0, 3, 5);
  const LineEntity boundary_x1 = line(1, 0, 1, 5);
  struct Case {
    LinePairing p;
    const LineEntity* boundary;
  };
  const Case cases[] = {
      {{"extend the end", line(0, 1, 2, 1), 2, 1, true, 0, 1, 3, 1}, &boundary_x3},
      {{"trim the end", line(0, 1, 2, 1), 2, 1, true, 0, 1, 1, 1}, &boundary_x1},
      {{"E near the start", line(0, 1, 2, 1), 0.2f, 1, true, 3, 1, 2, 1}, &boundary_x3},
      {{"E halfway moves the end point", line(0, 1, 2, 1), 1, 1, true, 0, 1, 3, 1}, &boundary_x3},
      {{"parallel to the boundary", line(4, 0, 4, 2), 4, 2, false, 4, 0, 4, 2}, &boundary_x3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p.name);
    // The function writes into the line it is given, so each case works on a copy.
    LineEntity changed = c.p.changed;
    EXPECT_EQ(extend_line_to_line(*c.boundary, &changed, c.p.ex, c.p.ey), c.p.changes);
    EXPECT_FLOAT_EQ(changed.x1, c.p.x1);
    EXPECT_FLOAT_EQ(changed.y1, c.p.y1);
    EXPECT_FLOAT_EQ(changed.x2, c.p.x2);
    EXPECT_FLOAT_EQ(changed.y2, c.p.y2);
    EXPECT_EQ(changed.flags, 3);
  }
}

TEST(ExtendLineToCircle, Table) {
  const float h = std::sqrt(0.75f);
  struct Case {
    LinePairing p;
    float ix, iy;
  };
  const Case cases[] = {
      {{"trim to the nearer crossing", line(-5, 0.5f, 5, 0.5f), 5, 0.5f, true, -5, 0.5f, h, 0.5f}, 1, 0.5f},
      {{"the other crossing", line(-5, 0.5f, 5, 0.5f), 5, 0.5f, true, -5, 0.5f, -h, 0.5f}, -1, 0.5f},
      {{"I halfway takes the second crossing", line(-5, 0.5f, 5, 0.5f), -5, 0.5f, true, -h, 0.5f, 5, 0.5f}, 0,
       0.5f},
      {{"vertical changed line", line(0.6f, -5, 0.6f, 5), 0.6f, 5, true, 0.6f, -5, 0.6f, 0.8f}, 0.6f, 1},
      {{"extend a short line", line(-3, 0.5f, -2, 0.5f), -2, 0.5f, true, -3, 0.5f, -h, 0.5f}, -1, 0.5f},
      {{"line missing the circle", line(-5, 2, 5, 2), 5, 2, false, -5, 2, 5, 2}, 1, 2},
  };
  const ArcEntity boundary = circle(0, 0, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p.name);
    LineEntity changed = c.p.changed;
    EXPECT_EQ(extend_line_to_circle(boundary, &changed, c.p.ex, c.p.ey, c.ix, c.iy), c.p.changes);
    EXPECT_NEAR(changed.x1, c.p.x1, 1e-6f);
    EXPECT_NEAR(changed.y1, c.p.y1, 1e-6f);
    EXPECT_NEAR(changed.x2, c.p.x2, 1e-6f);
    EXPECT_NEAR(changed.y2, c.p.y2, 1e-6f);
  }
}

TEST(ExtendArcToLine, MovesTheArcEndNearerToE) {
  const LineEntity boundary = line(-5, 0.5f, 5, 0.5f);
  ArcEntity arc{0, 0, 0, -1, 1, 0, 1, 7, nullptr, nullptr};
  ASSERT_TRUE(extend_arc_to_line(boundary, &arc, 1, 0.1f, 1, 0.5f));
  EXPECT_NEAR(arc.end_x, std::sqrt(0.75f), 1e-6f);
  EXPECT_NEAR(arc.end_y, 0.5f, 1e-6f);
  EXPECT_EQ(arc.start_x, 0.0f);
  EXPECT_EQ(arc.start_y, -1.0f);
  EXPECT_EQ(arc.cx, 0.0f);
  EXPECT_EQ(arc.radius, 1.0f);
  EXPECT_EQ(arc.tag, 7);

  ASSERT_TRUE(extend_arc_to_line(boundary, &arc, -0.1f, -1, -1, 0.5f));
  EXPECT_NEAR(arc.start_x, -std::sqrt(0.75f), 1e-6f);
  EXPECT_NEAR(arc.start_y, 0.5f, 1e-6f);
}

TEST(ExtendArcToLine, FullCircleBecomesAnArc) {
  // A stored circle has both ends at (0, 0): the tie moves the end point.
  ArcEntity c = circle(0, 3, 1);
  ASSERT_TRUE(extend_arc_to_line(line(-5, 3, 5, 3), &c, 2, 2, 2, 3));
  EXPECT_FLOAT_EQ(c.end_x, 1);
  EXPECT_FLOAT_EQ(c.end_y, 3);
  EXPECT_EQ(c.start_x, 0.0f);
  EXPECT_EQ(c.start_y, 0.0f);

  ArcEntity untouched = circle(0, 3, 1);
  // A line six units from the centre of a circle of radius 1 misses it, so the circle keeps its
  // equal ends and stays a circle.
  EXPECT_FALSE(extend_arc_to_line(line(-5, 9, 5, 9), &untouched, 2, 2, 2, 3));
  EXPECT_EQ(untouched.end_x, 0.0f);
}

}  // namespace
