// Entities > Move on a loaded drawing with snap 0.5, so picked points are
// exact whole steps.
#include <gtest/gtest.h>

#include <string>

#include "store/store.h"
#include "support/scenario.h"

namespace {

const char* const DRAWING = R"(0.000  0.000  8.089  6.063
0.500
0
first
fir
dust
0  0
0.000  0.000  0.000  0.000
2
1.000  1.000  2.000  1.000  3
5.000  4.000  6.000  4.000  0
2
3.000  3.000  0.500  0.000  0.000  0.000  0.000  0
1.000  4.000  1.000  2.000  4.000  1.000  5.000  6
2
4.000  1.000  0.300  1
AB
6.000  1.000  0.200  0
CDEF
0
)";

void run_script(const std::string& body) {
  TempDir dir;
  write_file(dir.file("START.SCH"), DRAWING);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n" + body, {"START.SCH"}), 0);
}

std::string prompt_line() { return screen_text(30, 1, 40); }

const LineEntity& first_line() { return *drawing_store.slots[0].lines.head; }

struct LineMove {
  const char* name;
  const char* script;  // after the line is picked with Y
  float x1, y1, x2, y2;
};

TEST(MoveLine, Table) {
  const LineMove cases[] = {
      {"by base and offset", "wclick 1 1\nwclick 3 2\n", 3, 2, 4, 2},
      {"snapped points", "wclick 1.1 0.9\nwclick 2.8 3.2\n", 3, 3, 4, 3},
      {"a click on the menu bar is ignored", "wclick 1 1\nclick 200 5\nwclick 2 3\n", 2, 3, 3, 3},
      {"Escape returns to the base point", "wclick 1 1\nkey Esc\nwclick 2 2\nwclick 3 2\n", 2, 1, 3, 1},
      {"Escape over the menu bar cancels", "wclick 1 1\nmove 200 5\nkey Esc\nwclick 1 1\nwclick 1 2\n", 1, 2, 2, 2},
      {"Escape at the base point goes back to the pick", "key Esc\nkey Y\nwclick 1 1\nwclick 2 1\n", 2, 1, 3, 1},
      {"E takes another line's end point", "wclick 1 1\nkey E\nwclick 6 4\n", 6, 4, 7, 4},
  };
  for (const LineMove& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(std::string("menu Entities > Move > Line\nkey Y\n") + c.script);
    const LineEntity& l = first_line();
    EXPECT_EQ(l.x1, c.x1);
    EXPECT_EQ(l.y1, c.y1);
    EXPECT_EQ(l.x2, c.x2);
    EXPECT_EQ(l.y2, c.y2);
    EXPECT_EQ(l.flags, 3);
    EXPECT_EQ(l.next->x1, 5);  // the other line stays
    EXPECT_EQ(prompt_line(), std::string(40, ' '));
  }
}

TEST(MoveLine, MovedLineIsDrawnAtItsNewPlace) {
  run_script("menu Entities > Move > Line\nkey Y\nwclick 1 1\nwclick 3 2\n");
  // Old place (1, 1)-(2, 1) on screen row 99 is erased, dots included;
  // (3, 2)-(4, 2) is drawn on row 178 with both dots.
  EXPECT_EQ(count_pixels(3, 76, 95, 165, 103), 0);
  EXPECT_GT(count_pixels(3, 238, 178, 318, 178), 75);
  EXPECT_EQ(screen_pixel(239, 176), 3);
  EXPECT_EQ(screen_pixel(318, 180), 3);
}

TEST(MoveLine, EscapeDuringDragRedrawsInPlace) {
  run_script("menu Entities > Move > Line\nkey Y\nwclick 1 1\nmove 300 200\nkey Esc\n");
  EXPECT_EQ(prompt_line().substr(0, 32), "Select base point for line move.");
  EXPECT_EQ(first_line().x1, 1);
  EXPECT_GT(count_pixels(3, 81, 99, 160, 99), 75);
  // Only the base point pick's crosshair is drawn in XOR; the line preview
  // that followed the pointer to (4, 2.5)-(5, 2.5) is gone.
  EXPECT_LE(count_pixels(8 ^ 3, 0, 18, 639, 460), 22);
  EXPECT_EQ(count_pixels(8 ^ 3, 330, 210, 400, 225), 0);
}

TEST(MoveLine, NothingPickedEndsQuietly) {
  run_script("menu Entities > Move > Line\nkey N\nkey N\n");
  EXPECT_EQ(prompt_line(), std::string(40, ' '));
  EXPECT_EQ(first_line().x1, 1);
}

TEST(MoveArc, CircleAndArcKeepRadiusAndShape) {
  run_script("menu Entities > Move > Circle/Arc\nkey Y\nwclick 3 3\nwclick 4 2\n");
  const ArcEntity& c = *drawing_store.slots[0].arcs.head;
  EXPECT_EQ(c.cx, 4);
  EXPECT_EQ(c.cy, 2);
  EXPECT_EQ(c.radius, 0.5f);
  EXPECT_EQ(c.start_x, c.end_x);  // still a full circle
  EXPECT_EQ(c.start_y, c.end_y);
  EXPECT_EQ(prompt_line(), std::string(40, ' '));

  run_script("menu Entities > Move > Circle/Arc\nkey N\nkey Y\nwclick 1 4\nwclick 3 3.5\n");
  const ArcEntity& a = *drawing_store.slots[0].arcs.head->next;
  EXPECT_EQ(a.cx, 3);
  EXPECT_EQ(a.cy, 3.5f);
  EXPECT_EQ(a.radius, 1);
  EXPECT_EQ(a.start_x, 4);
  EXPECT_EQ(a.start_y, 3.5f);
  EXPECT_EQ(a.end_x, 3);
  EXPECT_EQ(a.end_y, 4.5f);
  EXPECT_EQ(a.tag, 6);
}

TEST(MoveArc, PreviewStaysInsideTheDrawingArea) {
  // The circle's preview is drawn in replace mode and erased in the
  // background colour; taken up to the menu bar and back, it leaves the bar
  // as it was.
  TempDir dir;
  write_file(dir.file("START.SCH"), DRAWING);
  ASSERT_EQ(run_in_process(dir.path(),
                           "key Space\nscreenshot before.png\nmenu Entities > Move > Circle/Arc\nkey Y\n"
                           "wclick 3 3\nmove 400 30\nmove 300 300\n",
                           {"START.SCH"}),
            0);
  ScreenImage before;
  ASSERT_TRUE(read_png(dir.file("before.png"), &before));
  int changed = 0;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 640; ++x) changed += before.at(x, y) != screen_pixel(x, y);
  EXPECT_EQ(changed, 0);
  EXPECT_GT(count_pixels(3, 250, 250, 360, 360), 100);  // the preview around the pointer
}

TEST(MoveText, BoxAndPosition) {
  run_script("menu Entities > Move > Text\nkey Y\nwclick 4 1\nwclick 2 3\n");
  const TextEntity& t = *drawing_store.slots[0].texts.head;
  EXPECT_EQ(t.x, 2);
  EXPECT_EQ(t.y, 3);
  EXPECT_STREQ(t.text, "AB");
  EXPECT_EQ(t.size, 0.3f);

  // A vertical text of four characters at size 0.2 is dragged as a box
  // 0.2 wide and 0.8 high (16 by 63 pixels here), drawn in XOR.
  run_script("menu Entities > Move > Text\nkey N\nkey Y\nwclick 6 1\nmove 157 176\n");
  int left = 640, right = -1, top = 480, bottom = -1;
  for (int y = 18; y <= 460; ++y)
    for (int x = 0; x < 640; ++x)
      if (screen_pixel(x, y) == (8 ^ 3)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_NEAR(right - left, 16, 1);
  EXPECT_NEAR(bottom - top, 63, 1);
  EXPECT_NEAR(left, 160, 1);  // the box's corner is at the snapped (2, 2)
  EXPECT_NEAR(top, 178, 1);
}

TEST(MoveText, BOnTheFirstTextEndsThePick) {
  run_script("menu Entities > Move > Text\nkey B\n");
  EXPECT_EQ(prompt_line(), std::string(40, ' '));
  EXPECT_EQ(drawing_store.slots[0].texts.head->x, 4);
  EXPECT_EQ(count_pixels(4, 0, 18, 639, 460), 0);
}

}  // namespace
