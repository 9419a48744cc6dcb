// Picking points in the whole program: snap and the readout, the endpoint
// search through E, and a cancelled pick leaving the screen untouched.
#include <gtest/gtest.h>

#include <string>

#include "platform/screen/gr.h"
#include "support/scenario.h"
#include "view/view.h"

namespace {

// A pointer move to a world point under the start view (origin (0, 0), 79
// pixels a unit), which these scripts keep while they move.
std::string move_to(float wx, float wy) {
  int x = static_cast<int>(wx * 79.0f), y = static_cast<int>(wy * 79.0f) + 18;
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

const char* const SNAP_QUARTER =
    "key Space\n"
    "menu Entities > Snap To\n"
    "type 0.25\n"
    "key Enter\n"
    "menu Entities > Shift Space\n";

TEST(ViewPicks, SnappedPointIsShownInTheReadoutAndMarked) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), std::string(SNAP_QUARTER) + move_to(1.37f, 2.12f)), 0);
  EXPECT_EQ(screen_text(30, 60, 17), "x=1.250 y=2.000  ");
  EXPECT_EQ(screen_text(30, 1, 18), "Select base point.");
  // The crosshair sits on (1.25, 2.0) as regeneration draws it: area pixel
  // (98, 158), screen (100, 178), arms 5 pixels, XOR over the background.
  EXPECT_EQ(screen_pixel(95, 178), 8 ^ 3);
  EXPECT_EQ(screen_pixel(105, 178), 8 ^ 3);
  EXPECT_EQ(screen_pixel(100, 173), 8 ^ 3);
  EXPECT_EQ(screen_pixel(100, 183), 8 ^ 3);
  // Snap To drew its grid: dots every 19.75 pixels from the area's corner.
  EXPECT_EQ(screen_pixel(2, 20), 2);
  EXPECT_EQ(screen_pixel(2 + 19, 20 + 19), 2);
  EXPECT_EQ(screen_pixel(2 + 39, 20 + 39), 2);
  EXPECT_EQ(screen_pixel(2 + 30, 20), 8);
}

TEST(ViewPicks, SnappedPointIsTheOneReturned) {
  TempDir dir;
  std::string script = std::string(SNAP_QUARTER) + "wclick 1.37 2.12\nwclick 3 2\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  // Base (1.25, 2.0) to (3, 2): the origin moves 1.75 units left.
  EXPECT_EQ(view_window.origin_x, -1.75f);
  EXPECT_EQ(view_window.origin_y, 0.0f);
  EXPECT_EQ(screen_text(30, 60, 17), std::string(17, ' '));
}

TEST(ViewPicks, EndpointModeTakesTheLineStartBeforeAnArcEnd) {
  TempDir dir;
  // A line from (1, 1), and an arc around (1, 2) ending near (1.04, 1.0),
  // drawn after it; E near both takes the line's start.
  std::string script =
      "key Space\n"
      "menu Entities > Draw > Line\n"
      "wclick 1 1\n"
      "wclick 2 1\n"
      "key Esc\n"
      "menu Entities > Draw > Arc\n"
      "wclick 1 2\n"
      "wclick 1 1\n"
      "wclick 2 2\n"
      "wclick 1.05 1\n"
      "menu Entities > Shift Space\n" +
      move_to(1.02f, 1.02f) +
      "key e\n"
      "wclick 1.02 1.02\n"
      "wclick 3 1\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_EQ(view_window.origin_x, -2.0f);
  EXPECT_EQ(view_window.origin_y, 0.0f);
  // The line was drawn again by the regeneration, now 2 units further right.
  EXPECT_EQ(screen_pixel(2 + 3 * 79, 20 + 79), 3);
}

TEST(ViewPicks, CancelledPickLeavesTheScreenPixelForPixel) {
  TempDir dir;
  std::string before = dir.file("before.png"), after = dir.file("after.png");
  std::string script =
      "key Space\n"
      "menu Entities > Draw > Line\n"
      "wclick 1 1 right\n"
      "wclick 3 2\n"
      "key Esc\n"
      "menu Entities > Draw > Circle\n"
      "wclick 4 3\n"
      "wclick 5 3\n"
      "menu Entities > Snap To\n"
      "type 0.5\n"
      "key Enter\n"
      "screenshot " + before + "\n"
      "menu Entities > Shift Space\n" +
      move_to(2.2f, 1.6f) + move_to(2.6f, 2.9f) +
      "key E\n" + move_to(6, 5) +
      "wclick 6 5\n"          // no end point near: back to the crosshair
      "click 300 470\n"       // the prompt line: ignored
      "wclick 1.2 2.9\n" +    // the base point
      move_to(3.3f, 0.7f) + move_to(5.1f, 4.4f) +
      "key Esc\n"             // back to the base point
      "key Esc\n";            // and out of the command
  ASSERT_EQ(run_in_process(dir.path(), script, {"--screenshot", after}), 0);
  EXPECT_EQ(view_window.origin_x, 0.0f);
  ScreenImage a, b;
  ASSERT_TRUE(read_png(before, &a));
  ASSERT_TRUE(read_png(after, &b));
  ASSERT_EQ(a.index.size(), b.index.size());
  int differing = 0;
  for (size_t i = 0; i < a.index.size(); ++i) differing += a.index[i] != b.index[i];
  EXPECT_EQ(differing, 0);
  EXPECT_GT(count_pixels(3, 2, 20, 637, 459), 100);  // the drawing is there
  EXPECT_GT(count_pixels(2, 2, 20, 637, 459), 100);  // and the grid
}

}  // namespace
