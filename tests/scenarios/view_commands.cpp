// The view commands in the whole program: zooms, the snap grid drawn and
// erased, and Drawing Info's lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/kit/mplus.h"
#include "support/scenario.h"
#include "view/view.h"

namespace {

const char* const LINE_1_1_TO_3_2 =
    "key Space\n"
    "menu Entities > Draw > Line\n"
    "wclick 1 1\n"
    "wclick 3 2\n"
    "key Esc\n";

TEST(ViewCommands, ZoomInShowsTheWindowAcrossTheScreen) {
  TempDir dir;
  std::string script = std::string(LINE_1_1_TO_3_2) +
                       "menu Entities > Zoom > In\n"
                       "wclick 1 1\n"
                       "wclick 3 2\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_EQ(view_window.origin_x, 1.0f);
  EXPECT_EQ(view_window.origin_y, 1.0f);
  EXPECT_EQ(view_window.scale_x, 319.5f);
  EXPECT_FLOAT_EQ(view_window.scale_y, static_cast<float>(479 / 1.5000375009375236));
  // The line now starts in the area's corner and leaves at its right edge
  // (at 2 units across, 1 unit down: row T(319.33) = 319).
  EXPECT_EQ(screen_pixel(2, 20), 3);
  EXPECT_EQ(screen_pixel(2 + 319, 20 + 159), 3);
  EXPECT_EQ(screen_text(30, 1, 26), std::string(26, ' '));
}

TEST(ViewCommands, ZoomOutByTwoKeepsTheCentre) {
  TempDir dir;
  std::string script = std::string(LINE_1_1_TO_3_2) +
                       "menu Entities > Zoom > Out\n"
                       "type 0\nkey Enter\n"  // asked again
                       "type 2\nkey Enter\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_NEAR(view_window.origin_x, -4.0443, 1e-4);
  EXPECT_NEAR(view_window.origin_y, -3.0316, 1e-4);
  EXPECT_FLOAT_EQ(view_window.scale_x, 39.5f);
  // The line's start (1, 1) is now at area pixel (T(5.0443 * 39.5), ...).
  EXPECT_EQ(screen_pixel(2 + 199, 20 + static_cast<int>((1.0f - view_window.origin_y) * view_window.scale_y)), 3);
}

TEST(ViewCommands, ZoomTotalFitsTheDrawing) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), std::string(LINE_1_1_TO_3_2) + "menu Entities > Zoom > Total\n"), 0);
  EXPECT_EQ(view_window.origin_x, 1.0f);
  EXPECT_EQ(view_window.origin_y, 1.0f);
  EXPECT_EQ(view_window.scale_x, 319.5f);
}

TEST(ViewCommands, SnapGridIsDrawnAndErased) {
  TempDir dir;
  std::string grid = dir.file("grid.png");
  std::string script = std::string(LINE_1_1_TO_3_2) +
                       "menu Entities > Snap To\n"
                       "type 2.5\nkey Enter\n"  // more than 2.0: asked again
                       "type 0.5\nkey Enter\n"
                       "screenshot " + grid + "\n"
                       "menu Entities > Snap To\n"
                       "key Enter\n";  // "Snap function will be turned off."
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  ScreenImage image;
  ASSERT_TRUE(read_png(grid, &image));
  int dots = 0;
  for (int y = 20; y <= 459; ++y)
    for (int x = 2; x <= 637; ++x) dots += image.at(x, y) == 2;
  EXPECT_EQ(dots, 17 * 12);  // 0 to 8 by 0 to 5.5, over the line too
  EXPECT_EQ(image.at(2 + 39, 20 + 39), 2);
  EXPECT_EQ(snap_value, 0.0f);
  EXPECT_EQ(count_pixels(2, 2, 20, 637, 459), 0);
  EXPECT_EQ(screen_pixel(2 + 79, 20 + 79), 3);  // the line's end on a grid point stays
}

TEST(ViewCommands, DrawingInfoShowsTheFiveLines) {
  TempDir dir;
  std::string script =
      "key Space\n"
      "menu Entities > Snap To\n"
      "type 0.25\nkey Enter\n"
      "menu File > Drawing Info\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  char memory[32];
  std::snprintf(memory, sizeof memory, "Free memory=%dk", mplus_free_memory_kb());
  const std::string lines[] = {memory, "Current Window=(0.000,0.000)-(8.089,6.063)", "Current Snap value=0.250",
                               "Current filename is: temp1111.sch", "Press [SPACE] to contine"};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(screen_text(5 + i, 14, static_cast<int>(lines[i].size())), lines[i]) << "line " << i + 1;
}

}  // namespace
