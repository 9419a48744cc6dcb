// Regeneration of the drawing window and of the pad, checked on the screen's
// pixels: slot origins, wires, circles and arcs, texts, end dots, the grid
// rules and points far outside the 16-bit pixel range.
#include <cmath>

#include "view/picks.h"
#include "view/screen_fixture.h"

namespace {

constexpr int ENTITY = 3;
constexpr int GRID = 2;
constexpr int BACKGROUND = 8;

class Regenerate : public ScreenTest {
 protected:
  void redraw() { regenerate(screen_layout.drawing_window); }
  // Colour-3 pixels of the drawing area inside an area rectangle.
  static int lit(int x1, int y1, int x2, int y2) { return count_colour(ENTITY, x1 + 2, y1 + 20, x2 + 2, y2 + 20); }
};

TEST_F(Regenerate, ComponentEntitiesAreOffsetBySlotOriginAndWiresAreNot) {
  drawing_store.component_count = 1;
  drawing_store.slots[1].x1 = 3;
  drawing_store.slots[1].y1 = 4;
  add_line_entity(1, 0, 0, 1, 0, 0);  // shown from (3, 4) to (4, 4): row 316, columns 237..316
  drawing_store.connection_count = 1;
  add_wire_segment(1, 0.5f, 1, 1.5f, 1, 0);  // row 79, columns 39..118
  redraw();
  EXPECT_EQ(lit(237, 316, 316, 316), 80);
  EXPECT_EQ(lit(0, 0, 79, 0), 0);  // where the line would be without its origin
  EXPECT_EQ(lit(39, 79, 118, 79), 80);
  EXPECT_EQ(lit(0, 0, 635, 439), 160);
}

TEST_F(Regenerate, ComponentTextIsPlacedFromTheSlotOrigin) {
  drawing_store.component_count = 1;
  drawing_store.slots[1].x1 = 1;
  drawing_store.slots[1].y1 = 1;
  add_text_entity(1, 0.5f, 0.5f, "AB", 0.5f, 1);  // cells from (1.5, 1.5), 0.5 wide
  redraw();
  int total = lit(0, 0, 635, 439);
  EXPECT_GT(total, 0);
  EXPECT_EQ(lit(118, 118, 189, 154), total);  // (1.5, 1.5) to (2.4, 1.95)
  EXPECT_GT(lit(118, 118, 118, 154), 0);      // A's left leg
  EXPECT_GT(lit(158, 118, 158, 154), 0);      // B's back at 2.0
  EXPECT_GT(lit(189, 118, 189, 154), 0);      // B's far side at 2.4
}

TEST_F(Regenerate, EqualStartAndEndMeanAFullCircle) {
  add_arc_entity(0, 2, 2, 0, 0, 0, 0, 1, 0);        // circle in (79, 79)-(237, 237)
  add_arc_entity(0, 5, 2, 6, 2, 5, 1, 1, 0);        // quarter from east to north, around (395, 158)
  add_arc_entity(0, 2, 4.5f, 7, 7, 7, 7, 0.5f, 0);  // equal ends anywhere: a circle too
  redraw();
  // The circle has pixels in all four quadrants.
  EXPECT_GT(lit(79, 79, 157, 157), 0);
  EXPECT_GT(lit(159, 79, 237, 157), 0);
  EXPECT_GT(lit(79, 159, 157, 237), 0);
  EXPECT_GT(lit(159, 159, 237, 237), 0);
  EXPECT_GT(lit(118, 316, 157, 354), 0);
  EXPECT_GT(lit(159, 357, 197, 395), 0);
  // The arc only in its upper right quarter.
  EXPECT_GT(lit(396, 79, 474, 157), 0);
  EXPECT_EQ(lit(316, 79, 393, 237), 0);
  EXPECT_EQ(lit(396, 160, 474, 237), 0);
}

TEST_F(Regenerate, ArcsWhoseEndsMeetOnlyInPixelsKeepTheirSweep) {
  // Radius 0.05 is about 4 pixels: ends half a degree apart fall on one pixel.
  const float r = 0.05f, a = 0.0087f;  // radians
  const float c = std::cos(a) * r, s = std::sin(a) * r;
  add_arc_entity(0, 1, 1.3f, 1 + r, 1.3f, 1 + c, 1.3f - s, r, 0);  // a sliver
  add_arc_entity(0, 3, 1.3f, 3 + c, 1.3f - s, 3 + r, 1.3f, r, 0);  // all but a sliver
  redraw();
  EXPECT_LE(lit(70, 93, 88, 111), 1);
  EXPECT_GT(lit(228, 93, 246, 111), 16);
}

TEST_F(Regenerate, EndDotsAreFilledAroundTheFlaggedEnds) {
  add_line_entity(0, 1, 1, 2, 1, DOT_AT_END);
  add_line_entity(0, 1, 3, 2, 3, DOT_AT_START | DOT_AT_END);
  redraw();
  // Dot boxes run 2 pixels around the end pixel; a bare end has none.
  EXPECT_EQ(area_pixel(79, 77), BACKGROUND);
  EXPECT_EQ(area_pixel(158, 77), ENTITY);
  EXPECT_EQ(area_pixel(158, 81), ENTITY);
  EXPECT_EQ(area_pixel(79, 235), ENTITY);
  EXPECT_EQ(area_pixel(158, 239), ENTITY);
}

TEST_F(Regenerate, DrawingWindowGridStartsAtTheRoundedOrigin) {
  struct Case {
    float origin_x;
    int first_column, second_column, missing_column;
  } cases[] = {
      {-1.3f, 23, 63, -1},  // T(-2.1) = -2: the first column is x = -1.0
      {-1.2f, 55, 94, 15},  // T(-1.9) = -1: x = -1.0 (column 15) gets no dots
      {1.3f, 15, 55, -1},
  };
  for (const Case& c : cases) {
    view_window.origin_x = c.origin_x;
    snap_value = 0.5f;
    redraw();
    EXPECT_EQ(area_pixel(c.first_column, 0), GRID) << c.origin_x;
    EXPECT_EQ(area_pixel(c.second_column, 39), GRID) << c.origin_x;
    EXPECT_EQ(count_colour(GRID, 2, 20, c.first_column + 1, 20), 0) << c.origin_x;
    if (c.missing_column >= 0) {
      EXPECT_EQ(area_pixel(c.missing_column, 0), BACKGROUND) << c.origin_x;
    }
  }
  // Rows every 39.5 pixels down to the window's bottom, columns to its right.
  view_window.origin_x = 0;
  redraw();
  EXPECT_EQ(area_pixel(0, 0), GRID);
  EXPECT_EQ(area_pixel(39, 39), GRID);
  EXPECT_EQ(area_pixel(79, 79), GRID);
  EXPECT_EQ(area_pixel(632, 434), GRID);  // 8.0 x 5.5
  EXPECT_EQ(count_colour(GRID, 0, 0, 639, 479), 17 * 12);
}

TEST_F(Regenerate, AnyOtherWindowGetsThePadGridOverFiveUnits) {
  // Wider than the pad's square, so that dots beyond 5 units would show.
  WindowHandle pad = mplus_popup_open(10, 30, 630, 450, 2, 4, 8);
  view_window = {0.0f, 0.0f, 79.875f, 479.0f / 6.0f};
  snap_value = 1.0f;
  regenerate(pad);
  EXPECT_EQ(count_colour(GRID, 0, 0, 639, 479), 36);  // 0..5 by 0..5
  EXPECT_EQ(gr_get_pixel_abs(12, 32), GRID);
  EXPECT_EQ(gr_get_pixel_abs(12 + 399, 32 + 399), GRID);  // T(5 * 79.875), T(5 * 79.833)
  mplus_popup_close(pad);
}

TEST_F(Regenerate, DenseOrStalledGridsFinish) {
  snap_value = 0.001f;  // 0.079 pixels a step: every pixel of the area
  redraw();
  EXPECT_EQ(count_colour(GRID, 2, 20, 637, 459), 636 * 440);
  // Far from 0 a half-unit step no longer moves the sum: one column, no hang.
  view_window.origin_x = 1.0e8f;
  snap_value = 0.5f;
  redraw();
  int dots = count_colour(GRID, 0, 0, 639, 479);
  EXPECT_GT(dots, 0);
  EXPECT_LE(dots, 12);
}

TEST_F(Regenerate, FarPointsNeitherWrapNorBendTheLine) {
  // 65636 pixels out: a 16-bit wrap would end the line at column 100.
  add_line_entity(0, 1, 1, 65636.0f / 79.0f, 1, 0);
  // Slope 2 toward a point far beyond any pixel range.
  add_line_entity(0, 1, 3, 1.0e6f, 2.0e6f, 0);
  redraw();
  EXPECT_EQ(lit(79, 79, 635, 79), 635 - 79 + 1);
  EXPECT_EQ(area_pixel(79 + 50, 237 + 100), ENTITY);
  EXPECT_EQ(area_pixel(79 + 100, 237 + 100), BACKGROUND);
}

TEST_F(Regenerate, DashedLinesRestoreTheSolidStyle) {
  view_window.scale_x = view_window.scale_y = 100.0f;
  select_drawing_window();
  draw_dashed_line_world(0, 1, 0.31f, 1, 0, 4);
  EXPECT_EQ(gr_get_line_style(), GR_STYLE_SOLID);
  // Eight on, eight off along the row.
  std::string row;
  for (int x = 0; x <= 31; ++x) row += area_pixel(x, 100) == 4 ? '#' : '.';
  EXPECT_TRUE(row == "........########........########" || row == "########........########........") << row;
}

}  // namespace
