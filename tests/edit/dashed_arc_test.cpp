#include <gtest/gtest.h>

#include <cmath>

#include "edit/pick_delete.h"

namespace {

const float STEP = 0.0873f;
const float TURN = 6.283185308f;

struct Pieces {
  DashedArcPiece p[DASHED_ARC_MAX_PIECES];
  int n;
};

Pieces pieces_of(float cx, float cy, float sx, float sy, float ex, float ey) {
  Pieces r{};
  r.n = dashed_arc_pieces(cx, cy, sx, sy, ex, ey, r.p);
  return r;
}

// The pieces follow one another without gaps, alternate from the erase
// colour, and the last one never repeats the colour before it.
void expect_dashes(const Pieces& r) {
  ASSERT_GE(r.n, 1);
  for (int i = 0; i + 1 < r.n; ++i) {
    EXPECT_EQ(r.p[i].highlighted, i % 2 == 1) << "piece " << i;
    EXPECT_NEAR(r.p[i].to_angle - r.p[i].from_angle, STEP, 1e-5f) << "piece " << i;
    EXPECT_FLOAT_EQ(r.p[i + 1].from_angle, r.p[i].to_angle) << "piece " << i;
  }
  if (r.n > 1) {
    EXPECT_NE(r.p[r.n - 1].highlighted, r.p[r.n - 2].highlighted);
  }
}

float covered(const Pieces& r) {
  float span = r.p[r.n - 1].to_angle - r.p[0].from_angle;
  return span <= 0 ? span + TURN : span;
}

struct ArcCase {
  const char* name;
  float sx, sy, ex, ey;  // around the centre (2, 3)
  float first_angle;
  float sweep;
  int pieces;
};

TEST(DashedArcPieces, Table) {
  const float pi = 3.14159265f;
  const float deg = pi / 180;
  const ArcCase cases[] = {
      // Screen angles: right 0, up pi/2 (world y grows downward).
      {"quarter from right to top", 3, 3, 2, 2, 0, pi / 2, 18},
      {"three quarters from top to right", 2, 2, 3, 3, pi / 2, 3 * pi / 2, 54},
      {"full circle", 3, 3, 3, 3, -TURN, TURN, 72},
      {"short arc across the left", 2 + std::cos(170 * deg), 3 - std::sin(170 * deg), 2 + std::cos(190 * deg),
       3 - std::sin(190 * deg), 170 * deg, 20 * deg, 4},
      {"shorter than one step", 3, 3, 2 + std::cos(3 * deg), 3 - std::sin(3 * deg), 0, 3 * deg, 1},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pieces r = pieces_of(2, 3, c.sx, c.sy, c.ex, c.ey);
    EXPECT_EQ(r.n, c.pieces);
    EXPECT_NEAR(r.p[0].from_angle, c.first_angle, 1e-5f);
    EXPECT_NEAR(covered(r), c.sweep, 1e-4f);
    expect_dashes(r);
  }
}

TEST(DashedArcPieces, SinglePieceIsHighlighted) {
  Pieces r = pieces_of(0, 0, 1, 0, std::cos(0.05f), -std::sin(0.05f));
  ASSERT_EQ(r.n, 1);
  EXPECT_TRUE(r.p[0].highlighted);
}

TEST(DashedArcPieces, FullCircleEndsOnTheStartRay) {
  Pieces r = pieces_of(0, 0, 0, -1, 0, -1);
  const float b = -std::atan2(-1.0f, 0.0f);
  EXPECT_FLOAT_EQ(r.p[0].from_angle, b - TURN);
  EXPECT_FLOAT_EQ(r.p[r.n - 1].to_angle, b);
  // 71 whole steps fit in the turn; the 71st (index 70) is an erase piece.
  EXPECT_TRUE(r.p[r.n - 1].highlighted);
}

}  // namespace
