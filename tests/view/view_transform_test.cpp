// The view arithmetic that needs no screen: world to pixel, extents, snap,
// the pointer mapping, the aspect rule and the initial view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/new_diagram.h"
#include "view/picks.h"
#include "view/view.h"
#include "view/view_commands.h"

namespace {

// Drives the view functions with literal inputs and compares their results with figures worked out
// by hand. The functions share global state (screen_layout, view_window, snap_value,
// drawing_store), so the fixture resets it around each of its tests, and a test then overwrites
// only the part it needs. The extents tests fill the store through the add functions and read the
// box back. The snap test needs no fixture, because snap_to_grid gets everything as arguments.
class ViewArithmetic : public ::testing::Test {
 protected:
  // The screen size must come first: clear_drawing derives the initial scale from it.
  void SetUp() override {
    screen_layout.max_x = 639;
    screen_layout.max_y = 479;
    free_all_records();
    clear_drawing();
  }
  void TearDown() override { free_all_records(); }
};

struct PixelCase {
  float origin, scale, world;
  int pixel;
};

TEST_F(ViewArithmetic, WorldToPixelTruncatesTowardZeroAndHoldsFarPoints) {
  const PixelCase cases[] = {
      {0.0f, 10.0f, -0.07f, 0},      // 0.7 pixel left of the origin: column 0, not -1
      {0.0f, 10.0f, 0.07f, 0},
      {0.0f, 10.0f, -0.12f, -1},
      {1.0f, 79.0f, 2.0f, 79},
      {-1.3f, 79.0f, -1.0f, 23},     // 23.7
      {0.0f, 79.0f, 1000.0f, 79000}, // beyond 16 bits: no wrap-around
      {0.0f, 79.0f, -1000.0f, -79000},
      {0.0f, 79.0f, 1.0e9f, 1 << 24},
      {0.0f, 79.0f, -1.0e9f, -(1 << 24)},
      {0.0f, 79.0f, std::numeric_limits<float>::infinity(), 1 << 24},
  };
  for (const PixelCase& c : cases) {
    // Both axes get the same origin and scale, so one expected pixel serves x and y.
    view_window = {c.origin, c.origin, c.scale, c.scale};
    EXPECT_EQ(world_to_pixel_x(c.world), c.pixel) << c.world;
    EXPECT_EQ(world_to_pixel_y(c.world), c.pixel) << c.world;
  }
  // NaN gets a fixed result too, the same limit as positive infinity.
  EXPECT_EQ(truncate_pixel(std::numeric_limits<float>::quiet_NaN()), 1 << 24);
  EXPECT_EQ(truncate_pixel(-2.9f), -2);
}

TEST_F(ViewArithmetic, InitialViewUsesIntegerQuotientsOfTheScreen) {
  struct Case {
    int16_t max_y;
    float scale_y;
  } cases[] = {{479, 79.0f}, {349, 58.0f}, {199, 33.0f}};
  // The expected scales match whole-number division by 8 and 6: 639 / 8 gives 79, and 479, 349 and
  // 199 over 6 give 79, 58 and 33.
  for (const Case& c : cases) {
    // Deliberately wrong values, so the checks pass only if clear_drawing overwrites them.
    view_window = {5, 5, 1, 1};
    snap_value = 0.5f;
    screen_layout.max_y = c.max_y;
    clear_drawing();
    EXPECT_EQ(view_window.scale_x, 79.0f);
    EXPECT_EQ(view_window.scale_y, c.scale_y);
    EXPECT_EQ(view_window.origin_x, 0.0f);
    EXPECT_EQ(view_window.origin_y, 0.0f);
    EXPECT_EQ(snap_value, 0.0f);
  }
  EXPECT_STREQ(drawing_store.slots[0].name, "first");
  EXPECT_EQ(drawing_store.component_count, 0);
}

struct Box {
  float xmin, ymin, xmax, ymax;
};

Box extents() {
  Box b;
  compute_extents(&b.xmin, &b.ymin, &b.xmax, &b.ymax);
  return b;
}

// With the minimum above the maximum, a caller can tell that nothing was measured.
TEST_F(ViewArithmetic, ExtentsOfAnEmptyDrawingStayInverted) {
  Box b = extents();
  EXPECT_EQ(b.xmin, 1.0E20f);
  EXPECT_EQ(b.ymin, 1.0E20f);
  EXPECT_EQ(b.xmax, -1.0E20f);
  EXPECT_EQ(b.ymax, -1.0E20f);
}

TEST_F(ViewArithmetic, ExtentsTakeWholeCirclesAndOnlyTextPositions) {
  // A quarter arc widens the box by its whole circle.
  add_arc_entity(0, 0, 0, 1, 0, 0, 1, 1, 0);
  Box b = extents();
  EXPECT_EQ(b.xmin, -1.0f);
  EXPECT_EQ(b.ymin, -1.0f);
  EXPECT_EQ(b.xmax, 1.0f);
  EXPECT_EQ(b.ymax, 1.0f);

  // Empties the store again, or the circle would still widen the box.
  free_all_records();
  clear_drawing();
  add_text_entity(0, 2, 3, "LONG TEXT", 5.0f, 1);
  b = extents();
  // Height and length of the text add nothing, so the box shrinks to a point.
  EXPECT_EQ(b.xmin, 2.0f);
  EXPECT_EQ(b.ymin, 3.0f);
  EXPECT_EQ(b.xmax, 2.0f);
  EXPECT_EQ(b.ymax, 3.0f);
}

TEST_F(ViewArithmetic, ExtentsOffsetComponentEntitiesButNotWires) {
  drawing_store.component_count = 1;
  drawing_store.slots[1].x1 = 3;
  drawing_store.slots[1].y1 = 4;
  add_line_entity(1, 0, 0, 1, 0, 0);   // shown from (3, 4) to (4, 4)
  add_text_entity(1, 1, 2, "R1", 0.2f, 1);  // shown at (4, 6)
  drawing_store.connection_count = 1;
  // The 1 here is a connection, not component 1. Shifted by (3, 4) the wire would end at y = 12
  // and xmin would be 3.
  add_wire_segment(1, 0.5f, 7, 0.5f, 8, 0);
  Box b = extents();
  EXPECT_EQ(b.xmin, 0.5f);
  EXPECT_EQ(b.ymin, 4.0f);
  EXPECT_EQ(b.xmax, 4.0f);
  EXPECT_EQ(b.ymax, 8.0f);
}

TEST_F(ViewArithmetic, ViewRectangleIsMeasuredOnTheWholeScreen) {
  view_window = {1.0f, 2.0f, 79.0f, 79.0f};
  EXPECT_FLOAT_EQ(view_right(), 1.0f + 639.0f / 79.0f);
  EXPECT_FLOAT_EQ(view_bottom(), 2.0f + 479.0f / 79.0f);
}

struct SnapCase {
  float v, s, snapped;
};

TEST(Snap, RoundsToTheGridInSixteenBitSteps) {
  // Step counts include the half added before truncation: 1.37 / 0.25 + 0.5 = 5.98, cut to 5,
  // gives 1.25. The 16-bit limit applies to that count, so -8192.1 still snaps (-32767.9 becomes
  // -32767) while 8192.1 reaches 32768 and does not.
  const SnapCase cases[] = {
      {1.37f, 0.25f, 1.25f},   // 5.98 steps
      {2.12f, 0.25f, 2.0f},    // 8.98 steps
      {1.38f, 0.25f, 1.5f},    // 6.02 steps
      {-1.8f, 1.0f, -1.0f},    // toward zero by up to one step
      {-0.2f, 1.0f, 0.0f},
      {3.3f, 0.0f, 3.3f},      // snap off
      {8191.6f, 0.25f, 8191.5f},
      {8192.1f, 0.25f, 8192.1f},    // 32768 steps out: left unsnapped, never wrapped
      {-8192.1f, 0.25f, -8191.75f},
      {-8200.0f, 0.25f, -8200.0f},
      {1.0e9f, 0.5f, 1.0e9f},
  };
  for (const SnapCase& c : cases) EXPECT_EQ(snap_to_grid(c.v, c.s), c.snapped) << c.v << " by " << c.s;
  float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN never equals itself, so it cannot join the table above.
  EXPECT_TRUE(std::isnan(snap_to_grid(nan, 0.5f)));
}

TEST_F(ViewArithmetic, PointerMapsBelowTheMenuBarAndThePadItsOwnWay) {
  view_window = {0.5f, -1.0f, 79.0f, 79.0f};
  float x, y;
  pointer_to_world(108, 185, &x, &y);
  EXPECT_FLOAT_EQ(x, 0.5f + 108.0f / 79.0f);
  // 185 less 18 rows for the menu bar is 167; x has no such shift.
  EXPECT_FLOAT_EQ(y, -1.0f + 167.0f / 79.0f);
  view_window = {0.0f, 0.0f, 79.875f, 479.0f / 6.0f};
  pad_pointer_to_world(119, 39, &x, &y);
  // The pad subtracts a fixed 1.5 and 0.5 world units, and no menu bar rows.
  EXPECT_FLOAT_EQ(x, 119.0f / 79.875f - 1.5f);
  EXPECT_FLOAT_EQ(y, 39.0f / (479.0f / 6.0f) - 0.5f);
}

TEST_F(ViewArithmetic, AspectRuleWidensTheShortSide) {
  // Wide window (1, 1)-(3, 2): the height grows to 1.5000375009375236.
  apply_aspect_rule(2.0f, 1.0f);
  // The long side sets its own scale, 639 / 2; the height becomes 2 / 1.33333.
  EXPECT_EQ(view_window.scale_x, 319.5f);
  EXPECT_FLOAT_EQ(view_window.scale_y, static_cast<float>(479 / 1.5000375009375236));
  // Tall window: the width grows to h * 1.33333.
  apply_aspect_rule(1.0f, 2.0f);
  EXPECT_FLOAT_EQ(view_window.scale_x, static_cast<float>(639 / 2.66666));
  EXPECT_EQ(view_window.scale_y, 239.5f);
  // The threshold is 1.33333 itself: 4/3 counts as wide.
  apply_aspect_rule(4.0f, 3.0f);
  EXPECT_FLOAT_EQ(view_window.scale_y, static_cast<float>(479 / (4 * 0.7500187504687618)));
  // Just below the threshold, so this counts as tall and the width grows to 1.33333.
  apply_aspect_rule(1.3333f, 1.0f);
  EXPECT_FLOAT_EQ(view_window.scale_x, static_cast<float>(639 / 1.33333));
  EXPECT_EQ(view_window.scale_y, 479.0f);
}

}  // namespace
