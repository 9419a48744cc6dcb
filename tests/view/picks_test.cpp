// The picks driven by queued input: what they return, where their marks are
// and that every mark is gone afterwards.
#include <functional>

#include "ui/prompt.h"
#include "view/picks.h"
#include "view/screen_fixture.h"

namespace {

// 8 ^ 3 is 11. Drawing the same XOR mark a second time gives the old colour back, so counting
// pixels of colour 11 shows which parts of a mark are on the screen.
constexpr int XOR_ON_BACKGROUND = 8 ^ 3;

// The starting values are ones no test expects, so an output that the pick did not write shows up
// as -99 or -1.
struct Picked {
  float x = -99, y = -99;
  int16_t right = -1, cancel = -1;
};

class Picks : public ScreenTest {
 public:
  // The events must be queued before the call. If they run out before the pick ends, ScriptEnded
  // passes through, and some tests use this to look at the screen in the middle of a pick.
  Picked point() {
    Picked p;
    pick_point(&p.x, &p.y, &p.right, &p.cancel);
    return p;
  }
};

TEST_F(Picks, LeftAndRightClicksReturnThePointAndEscapeCancels) {
  wclick(1, 1);
  Picked p = point();
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 1.0f);
  EXPECT_EQ(p.right, 0);
  EXPECT_EQ(p.cancel, 0);

  wclick(2, 3, true);
  p = point();
  EXPECT_EQ(p.x, 2.0f);
  EXPECT_EQ(p.y, 3.0f);
  EXPECT_EQ(p.right, 1);
  EXPECT_EQ(p.cancel, 0);

  // The pointer rests on (2, 2) when Escape arrives, so the zeros below show that a cancelled pick
  // does not return the last position.
  wmove(2, 2);
  key(KEY_ESC);
  p = point();
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(p.cancel, 1);
  EXPECT_TRUE(input.events.empty());
}

// All three clicks are queued before the pick starts; only the third may end it.
TEST_F(Picks, ClicksOutsideTheDrawingWindowAreIgnored) {
  click(300, 5);    // menu bar
  click(300, 470);  // prompt line
  wclick(3, 2);
  Picked p = point();
  EXPECT_EQ(p.cancel, 0);
  EXPECT_EQ(p.x, 3.0f);
  EXPECT_EQ(p.y, 2.0f);
}

TEST_F(Picks, AKeyRightAfterAClickIsNotSwallowed) {
  // The button is still down when the pick starts; the Escape after its
  // release must reach the pick.
  left = 1;
  move(100, 100);
  // Takes the press out of the queue before the pick begins, leaving only the release and the
  // Escape for it to read.
  ASSERT_EQ(mplus_next_event(nullptr), MPLUS_EVENT_MOUSE);
  left = 0;
  mouse();
  key(KEY_ESC);
  EXPECT_EQ(point().cancel, 1);
}

// 1.37 / 0.25 is 5.48, which rounds to 5 steps or 1.25; 2.12 / 0.25 is 8.48, which gives 8 steps
// or 2.0. The first pick runs out of events and so leaves its readout on the screen; the second
// ends with a click and must blank those 21 cells.
TEST_F(Picks, SnapRoundsThePointAndTheReadoutShowsIt) {
  snap_value = 0.25f;
  wmove(1.37f, 2.12f);
  try {
    point();
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(cells(30, 60, 21), "x=1.250 y=2.000      ");
  wclick(1.37f, 2.12f);
  Picked p = point();
  EXPECT_EQ(p.x, 1.25f);
  EXPECT_EQ(p.y, 2.0f);
  EXPECT_EQ(cells(30, 60, 21), std::string(21, ' '));
}

TEST_F(Picks, CrosshairIsDrawnWhereRegenerationDrawsThePoint) {
  view_window = {0.1f, 0.0f, 79.0f, 79.0f};
  snap_value = 0.5f;
  // The snapped point is scaled and then truncated: (1.5 - 0.1) * 79 is 110.6, so column 110.
  wmove(1.3f, 1.1f);  // snaps to (1.5, 1.0): area pixel (110, 79)
  try {
    point();
  } catch (const ScriptEnded&) {
  }
  // The window starts 18 rows down the screen, and marks are drawn 2 pixels right of and below the
  // pointer position, which makes 2 across and 20 down.
  const int cx = 110 + 2, cy = 79 + 20;
  EXPECT_EQ(gr_get_pixel_abs(cx - 5, cy), XOR_ON_BACKGROUND);
  EXPECT_EQ(gr_get_pixel_abs(cx + 5, cy), XOR_ON_BACKGROUND);
  EXPECT_EQ(gr_get_pixel_abs(cx, cy - 5), XOR_ON_BACKGROUND);
  EXPECT_EQ(gr_get_pixel_abs(cx, cy + 5), XOR_ON_BACKGROUND);
  // Each arm is 11 pixels long. The centre belongs to both, so the second XOR restores it and 10 +
  // 10 remain.
  EXPECT_EQ(count_colour(XOR_ON_BACKGROUND, 0, 0, 639, 479), 20);  // the centre is crossed twice
}

// A candidate end point is taken by E and a click near it; the first match
// in the search order wins.
struct EndpointCase {
  const char* name;
  // Fills the store, which the test empties before each case.
  std::function<void()> build;
  float click_x, click_y;
  float want_x, want_y;
};

// The first end within reach wins, not the nearest: in the first case the arc ends exactly on the
// click, yet the line's end 0.02 away is the answer.
TEST_F(Picks, EndpointModeTakesTheFirstEndInSearchOrder) {
  const EndpointCase cases[] = {
      {"line start before arc end",
       [] {
         add_arc_entity(0, 0, 1, 0, 0, 1, 1, 1, 0);  // ends at (1, 1)
         add_line_entity(0, 1.02f, 1.01f, 2, 1, 0);
       },
       1.0f, 1.0f, 1.02f, 1.01f},
      {"line end",
       [] { add_line_entity(0, 3, 3, 1.01f, 1.0f, 0); },
       1.0f, 1.0f, 1.01f, 1.0f},
      {"slot 0 arc before slot 1 line",
       [] {
         // Slot 1 has its origin at (0.5, 0.5), so its line starts exactly on the click. The arc
         // in slot 0 is farther off at (1.03, 1.0) but is searched earlier.
         drawing_store.component_count = 1;
         drawing_store.slots[1].x1 = 0.5f;
         drawing_store.slots[1].y1 = 0.5f;
         add_line_entity(1, 0.5f, 0.5f, 3, 3, 0);  // starts at (1, 1) with the origin
         add_arc_entity(0, 1, 0, 1.03f, 1.0f, 0, 1, 1, 0);
       },
       1.0f, 1.0f, 1.03f, 1.0f},
      {"component line with its origin before wires",
       [] {
         drawing_store.component_count = 1;
         drawing_store.slots[1].x1 = 0.5f;
         drawing_store.slots[1].y1 = 0.5f;
         // With the origin added, 0.51 becomes 1.01. The wire below starts exactly at (1, 1) and
         // still loses to it.
         add_line_entity(1, 0.51f, 0.5f, 3, 3, 0);
         drawing_store.connection_count = 1;
         add_wire_segment(1, 1, 1, 4, 4, 0);
       },
       1.0f, 1.0f, 1.01f, 1.0f},
      {"wire end",
       [] {
         drawing_store.connection_count = 2;
         add_wire_segment(2, 4, 4, 1.0f, 0.98f, 0);
       },
       1.0f, 1.0f, 1.0f, 0.98f},
  };
  for (const EndpointCase& c : cases) {
    // Without this, ends left by the previous case could be found first.
    free_all_records();
    clear_drawing();
    c.build();
    wmove(c.click_x, c.click_y);
    key(bios_key_for_char('e'));
    wclick(c.click_x, c.click_y, true);
    Picked p = point();
    EXPECT_EQ(p.cancel, 0) << c.name;
    // Component coordinates are sums of an origin and an offset, so a small rounding difference is
    // allowed.
    EXPECT_FLOAT_EQ(p.x, c.want_x) << c.name;
    EXPECT_FLOAT_EQ(p.y, c.want_y) << c.name;
    EXPECT_EQ(p.right, 1) << c.name;  // the button that confirmed the end counts
  }
}

// The click that misses must not return a point itself: it only leaves the endpoint mode, and the
// next click is an ordinary pick at (3, 2).
TEST_F(Picks, EndpointModeWithoutAMatchGoesBackToThePick) {
  add_line_entity(0, 1, 1, 2, 1, 0);
  wmove(3, 3);
  key(bios_key_for_char('E'));
  wclick(1.08f, 1.0f);  // 6 pixels off; the tolerance is 5
  wclick(3, 2);
  Picked p = point();
  EXPECT_EQ(p.cancel, 0);
  EXPECT_EQ(p.x, 3.0f);
  EXPECT_EQ(p.y, 2.0f);
}

// Runs a pick that ends with Escape after wandering about; the screen must
// be as it was, pixel for pixel.
struct CancelCase {
  const char* name;
  // Gets the fixture as an argument, because the functions in the table capture nothing and one of
  // them calls point().
  std::function<void(Picks*)> pick;
};

TEST_F(Picks, CancelledPicksLeaveTheScreenAsItWas) {
  // A line, an arc and a text give the marks something to cross, so restoring only the background
  // would not be enough.
  add_line_entity(0, 1, 1, 4, 3, DOT_AT_START);
  add_arc_entity(0, 3, 3, 0, 0, 0, 0, 1, 0);
  add_text_entity(0, 0.5f, 4, "R12", 0.4f, 1);
  snap_value = 0.25f;
  const CancelCase cases[] = {
      {"crosshair", [](Picks* t) { t->point(); }},
      {"rubber line",
       [](Picks*) {
         float x, y;
         int16_t r, c;
         pick_point_rubber(1, 1, 0, &x, &y, &r, &c);
       }},
      {"rubber line kept", [](Picks*) {
         // The third argument asks for the line to stay after the pick, but a cancelled pick must
         // remove it all the same.
         float x, y;
         int16_t r, c;
         pick_point_rubber(1, 1, 1, &x, &y, &r, &c);
       }},
      {"window corner",
       [](Picks*) {
         float x, y;
         int16_t c;
         pick_window_corner(1, 1, 0, &x, &y, &c);
       }},
      {"placement",
       [](Picks*) {
         float x, y;
         int16_t c;
         pick_place_point(1, 0.5f, &x, &y, &c);
       }},
  };
  for (const CancelCase& c : cases) {
    // Each case gets a freshly drawn screen, so a trace left by one cannot hide in the comparison
    // of the next.
    regenerate(screen_layout.drawing_window);
    write_prompt("Select first point.");
    const std::vector<uint8_t> before = screen();
    wmove(2, 2);
    wmove(2.6f, 1.3f);
    key(bios_key_for_char('e'));  // the endpoint mode, where the pick has one
    wmove(5, 4);
    key(KEY_ESC);  // leaves the endpoint mode, or the pick
    wmove(1.1f, 0.9f);
    // In a pick with an endpoint mode the first Escape leaves the mode and this one ends the pick.
    // Other picks end at the first Escape.
    key(KEY_ESC);
    c.pick(this);
    // Drops what a pick that ended early did not read; otherwise the next case would start with
    // it.
    input.events.clear();
    EXPECT_TRUE(screen() == before) << c.name;
  }
}

TEST_F(Picks, WindowCornerAndPlacementTreatTheRightButtonAsCancel) {
  float x = -1, y = -1;
  int16_t cancel = 0;
  wclick(2, 2, true);
  pick_window_corner(1, 1, 0, &x, &y, &cancel);
  EXPECT_EQ(cancel, 1);
  EXPECT_EQ(x, 0.0f);

  wclick(2, 2, true);
  pick_place_point(1, 1, &x, &y, &cancel);
  EXPECT_EQ(cancel, 1);

  // A left click counts for placement even outside the drawing window.
  click(160, 470);
  pick_place_point(1, 1, &x, &y, &cancel);
  EXPECT_EQ(cancel, 0);
  // Column 160 is divided by the scale of 79; row 470 lies 18 rows below the window's row 452,
  // which is divided likewise.
  EXPECT_EQ(x, 160.0f / 79.0f);
  EXPECT_EQ(y, 452.0f / 79.0f);
}

TEST_F(Picks, WindowCornerKeepsItsRectangleWhenAsked) {
  wclick(2, 2);
  float x, y;
  int16_t cancel;
  pick_window_corner(1, 1, 1, &x, &y, &cancel);
  EXPECT_EQ(cancel, 0);
  // The four sides between (1, 1) and (2, 2), corners crossed twice.
  EXPECT_EQ(count_colour(XOR_ON_BACKGROUND, 0, 0, 639, 479), 4 * 78);
  // A point 40 pixels along the side at y = 1, away from the corners.
  EXPECT_EQ(gr_get_pixel_abs(79 + 2 + 40, 79 + 20), XOR_ON_BACKGROUND);
}

class PadPicks : public ScreenTest {
 protected:
  WindowHandle pad = NO_WINDOW;
  void SetUp() override {
    ScreenTest::SetUp();
    // The scales are 79.875 across and about 79.83 down, slightly different, so a pick that mixed
    // up the axes would give other results.
    view_window = {0.0f, 0.0f, 639 * 0.125f, 479 / 6.0f};
    pad = mplus_popup_open(119, 39, 519, 439, 2, 4, 8);
  }
  // Pad coordinates are shifted by (1.5, 0.5): the point (0, 0) falls on pixel (119, 39), the
  // popup's top left corner, and (3, 1) on (359, 119).
  void pclick(float wx, float wy, bool right_button = false) {
    click(truncate_pixel((wx + 1.5f) * view_window.scale_x), truncate_pixel((wy + 0.5f) * view_window.scale_y),
          right_button);
  }
};

// In the first case 0.753 / 0.5 is about 1.5 steps and rounds up to 2, giving 1.0. In the second,
// x is about -0.01, outside the square, so neither coordinate is snapped, though y = 2.005 would
// have become 2.0.
TEST_F(PadPicks, SnapOnlyInsideTheSquareAndClicksOnlyInsideThePad) {
  snap_value = 0.5f;
  struct Case {
    int px, py;
    float x, y;
  } cases[] = {
      {200, 100, 1.0f, 1.0f},                                       // 1.004, 0.753
      {119, 200, 119 / 79.875f - 1.5f, 200 / (479 / 6.0f) - 0.5f},  // on the pad's frame, left of the square
  };
  for (const Case& c : cases) {
    click(600, 100);  // outside the pad window: ignored
    click(c.px, c.py, true);
    float x, y;
    int16_t right, cancel;
    pick_pad_point(pad, &x, &y, &right, &cancel);
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(right, 1);
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
  }
}

TEST_F(PadPicks, RubberStartsEachPickAtTheBasePointAndLeavesNoTrace) {
  const std::vector<uint8_t> before = screen();
  // No mouse event is queued, so the pointer position checked below can only come from the pick,
  // which moves it to the base point (2, 2), pixel (279, 199).
  key(KEY_ESC);
  float x, y;
  int16_t right, cancel;
  pick_pad_rubber(2, 2, 0, pad, &x, &y, &right, &cancel);
  EXPECT_EQ(cancel, 1);
  int mx, my, l, r;
  mplus_mouse_state(&mx, &my, &l, &r);
  EXPECT_EQ(mx, truncate_pixel(3.5f * view_window.scale_x));
  EXPECT_EQ(my, truncate_pixel(2.5f * view_window.scale_y));
  EXPECT_TRUE(screen() == before);

  pclick(3, 1);
  pick_pad_rectangle(1, 1, pad, &x, &y, &cancel);
  EXPECT_EQ(cancel, 0);
  // A click lands on a whole pixel, and one pixel is about 0.0125 units: column 359 reads back as
  // 2.994.
  EXPECT_NEAR(x, 3.0f, 0.02f);
  EXPECT_NEAR(y, 1.0f, 0.02f);
  EXPECT_TRUE(screen() == before);
  // The same corner with the right button cancels the rectangle.
  pclick(3, 1, true);
  pick_pad_rectangle(1, 1, pad, &x, &y, &cancel);
  EXPECT_EQ(cancel, 1);
}

}  // namespace
