// The view commands driven by queued input: the view they leave, the
// questions they ask again, the grid and Drawing Info's lines.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/session.h"
#include "view/picks.h"
#include "view/screen_fixture.h"
#include "view/view_commands.h"

namespace {

constexpr int GRID = 2;

class ViewCommands : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    regenerate(screen_layout.drawing_window);
  }
  void enter(const std::string& text) {
    type(text);
    key(KEY_ENTER);
  }
  static int grid_dots() { return count_colour(GRID, 2, 20, 637, 459); }
  // The screen row that holds text, and where in it.
  static bool find_text(const std::string& text, int* row, int* col) {
    for (int r = 1; r <= 30; ++r) {
      std::string line = cells(r, 1, 80);
      size_t at = line.find(text);
      if (at != std::string::npos) {
        *row = r;
        *col = static_cast<int>(at) + 1;
        return true;
      }
    }
    return false;
  }
};

TEST_F(ViewCommands, ZoomInWidensTheWindowToTheScreensProportions) {
  wclick(3, 2);  // corners in either order
  wclick(1, 1);
  zoom_in();
  EXPECT_EQ(view_window.origin_x, 1.0f);
  EXPECT_EQ(view_window.origin_y, 1.0f);
  EXPECT_EQ(view_window.scale_x, 319.5f);
  EXPECT_FLOAT_EQ(view_window.scale_y, static_cast<float>(479 / 1.5000375009375236));
  // A window thinner than 0.001 changes nothing.
  const ViewWindow before = view_window;
  wclick(1.5f, 1.5f);
  wclick(2.5f, 1.5f);
  zoom_in();
  EXPECT_EQ(view_window.origin_x, before.origin_x);
  EXPECT_EQ(view_window.scale_x, before.scale_x);
  EXPECT_EQ(view_window.scale_y, before.scale_y);
  EXPECT_TRUE(input.events.empty());
}

TEST_F(ViewCommands, ZoomInGoesBackToTheFirstCornerAfterEscape) {
  wclick(2, 2);
  key(KEY_ESC);   // at the second corner: the first is asked again
  wclick(1, 1);
  wclick(3, 2);
  zoom_in();
  EXPECT_EQ(view_window.origin_x, 1.0f);
  EXPECT_EQ(view_window.scale_x, 319.5f);
  key(KEY_ESC);  // at the first corner: the command ends
  zoom_in();
  EXPECT_EQ(view_window.origin_x, 1.0f);
}

TEST_F(ViewCommands, ZoomOutKeepsTheCentreAndAsksAgainOutOfRange) {
  struct Case {
    const char* answers;  // Enter after each
    float origin_x, scale_x;
  } cases[] = {
      {"2", -4.044304f, 39.5f},  // width 8.0886 -> 16.1772 around 4.0443
      {"0|11|-1|2", -4.044304f, 39.5f},
      {".5", 2.022152f, 158.0f},  // two characters at most
  };
  for (const Case& c : cases) {
    clear_drawing();
    std::string answers = c.answers;
    size_t start = 0;
    for (size_t bar; (bar = answers.find('|', start)) != std::string::npos; start = bar + 1)
      enter(answers.substr(start, bar - start));
    if (start < answers.size()) enter(answers.substr(start));
    zoom_out();
    EXPECT_NEAR(view_window.origin_x, c.origin_x, 1e-5) << c.answers;
    EXPECT_FLOAT_EQ(view_window.scale_x, c.scale_x) << c.answers;
    EXPECT_TRUE(input.events.empty()) << c.answers;
  }
}

TEST_F(ViewCommands, ZoomOutLeftWithEscapeOrAnArrowChangesNothing) {
  const std::vector<uint8_t> before = screen();
  for (uint16_t leave : {KEY_ESC, KEY_UP}) {
    type("3");
    key(leave);
    zoom_out();
    EXPECT_EQ(view_window.origin_x, 0.0f);
    EXPECT_EQ(view_window.scale_x, 79.0f);
    EXPECT_TRUE(screen() == before);
  }
}

TEST_F(ViewCommands, ZoomTotalFitsTheDrawingWithoutMargin) {
  const ViewWindow start = view_window;
  zoom_total();  // empty: nothing changes
  EXPECT_EQ(view_window.scale_x, start.scale_x);
  add_line_entity(0, 1, 2, 4, 2, 0);  // a straight line has no height
  zoom_total();
  EXPECT_EQ(view_window.origin_x, start.origin_x);
  EXPECT_EQ(view_window.scale_x, start.scale_x);
  add_line_entity(0, 3, 1, 1, 2, 0);
  zoom_total();
  EXPECT_EQ(view_window.origin_x, 1.0f);
  EXPECT_EQ(view_window.origin_y, 1.0f);
  EXPECT_EQ(view_window.scale_x, 213.0f);  // w 3, h 1: 639 / 3
  EXPECT_FLOAT_EQ(view_window.scale_y, static_cast<float>(479 / (3 * 0.7500187504687618)));
  EXPECT_EQ(area_pixel(0, 212), 3);  // the line's start touches the left edge (212.88)
}

// The view of pictures made outside the editor: the drawing centred in the
// 636 x 440 pixels of the drawing window's area, 8 empty pixels on both
// sides of the direction it fills, texts' cells included.
TEST_F(ViewCommands, TheFittedViewLeavesTheSameMarginOnEverySide) {
  struct FitCase {
    const char* what;
    float x2, y2;     // lines from (0, 0) to (x2, 0) and on to (x2, y2)
    float text_size;  // "R1" at (x2, y2), 0 for none
    float scale;      // pixels per unit
    int left, top, right, bottom;  // the first and last area pixels drawn
  };
  const FitCase cases[] = {
      // 4 x 1: (636 - 1 - 16) / 4 across, from 8.5 to 627.5; centred up and down.
      {"wide", 4, 1, 0, 154.75f, 8, 142, 627, 297},
      // 1 x 4: (440 - 1 - 16) / 4 down, from 8.5 to 431.5; centred across.
      {"tall", 1, 4, 0, 105.75f, 265, 8, 370, 431},
      // The text's cells reach beyond the lines: 5 x 2 in all, 619 / 5 across.
      // Its glyphs end inside their cells (the 1 at 4.67, the foot at 1.9 units).
      {"text", 3, 1, 1, 123.8f, 8, 96, 587, 331},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.what);
    clear_drawing();
    add_line_entity(0, 0, 0, c.x2, 0, 0);
    add_line_entity(0, c.x2, 0, c.x2, c.y2, 0);
    if (c.text_size > 0) add_text_entity(0, c.x2, c.y2, "R1", c.text_size, 1);
    fit_view_to_drawing_and_texts();
    EXPECT_FLOAT_EQ(view_window.scale_x, c.scale);
    EXPECT_EQ(view_window.scale_y, view_window.scale_x);
    int left = 636, right = -1, top = 440, bottom = -1;
    for (int y = 0; y < 440; ++y)
      for (int x = 0; x < 636; ++x)
        if (area_pixel(x, y) == 3) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
  }
}

TEST_F(ViewCommands, ShiftSpaceMovesWhatWasUnderTheBasePoint) {
  wclick(2, 2);
  wclick(3, 2);
  shift_space();
  EXPECT_EQ(view_window.origin_x, -1.0f);
  EXPECT_EQ(view_window.origin_y, 0.0f);
  EXPECT_EQ(view_window.scale_x, 79.0f);
  // Escape at the second point asks for the base again; there it ends.
  wclick(2, 2);
  key(KEY_ESC);
  key(KEY_ESC);
  shift_space();
  EXPECT_EQ(view_window.origin_x, -1.0f);
  EXPECT_TRUE(input.events.empty());
}

TEST_F(ViewCommands, SnapToAcceptsOnlyValuesUpToTwoAndDrawsTheGrid) {
  enter("0");
  enter("2.5");
  enter("abc");
  enter("2");
  set_snap();
  EXPECT_EQ(snap_value, 2.0f);
  EXPECT_TRUE(input.events.empty());
  // Dots every 158 pixels: columns 0..4 by rows 0..2 of the area.
  EXPECT_EQ(grid_dots(), 5 * 3);
  EXPECT_EQ(area_pixel(158, 316), GRID);
  EXPECT_EQ(mplus_current_window(), screen_layout.drawing_window);
}

TEST_F(ViewCommands, EscapeAtTheSnapPromptLeavesSnapOff) {
  const std::vector<uint8_t> before = screen();
  type("1");
  key(KEY_ESC);
  set_snap();
  EXPECT_EQ(snap_value, 0.0f);
  EXPECT_TRUE(screen() == before);
}

TEST_F(ViewCommands, SnapToWhileOnTurnsItOffAndTheGridGoes) {
  add_line_entity(0, 1, 1, 3, 1, 0);  // its ends lie on grid points
  enter("0.5");
  set_snap();
  ASSERT_EQ(snap_value, 0.5f);
  ASSERT_GT(grid_dots(), 100);
  key(KEY_ENTER);  // " Okay " of the message box
  set_snap();
  EXPECT_EQ(snap_value, 0.0f);
  EXPECT_EQ(grid_dots(), 0);
  EXPECT_EQ(area_pixel(79, 79), 3);
  EXPECT_EQ(area_pixel(237, 79), 3);
}

TEST_F(ViewCommands, DrawingInfoShowsTheFiveLines) {
  view_window = {-1.5f, 2.0f, 79.0f, 79.0f};
  snap_value = 0.25f;
  const std::vector<uint8_t> before = screen();
  key(bios_key_for_char('x'));  // only the space bar closes it
  key(KEY_SPACE);
  drawing_info("DEMO.SCH");
  EXPECT_TRUE(screen() == before);

  try {
    drawing_info("DEMO.SCH");
  } catch (const ScriptEnded&) {
  }
  char memory[32];
  std::snprintf(memory, sizeof memory, "Free memory=%dk", mplus_free_memory_kb());
  const char* lines[] = {memory, "Current Window=(-1.500,2.000)-(6.589,8.063)", "Current Snap value=0.250",
                         "Current filename is: DEMO.SCH", "Press [SPACE] to contine"};
  int row = 0, col = 0;
  ASSERT_TRUE(find_text(lines[0], &row, &col));
  EXPECT_GE(row, 4);
  EXPECT_LE(row + 4, 10);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(cells(row + i, col, static_cast<int>(strlen(lines[i]))), lines[i]);
}

TEST_F(ViewCommands, NewDiagramClearsOnlyAfterOkay) {
  drawing_store.component_count = 1;
  add_line_entity(1, 0, 0, 1, 1, 0);
  drawing_store.connection_count = 1;
  add_wire_segment(1, 0, 0, 2, 2, 0);
  view_window.origin_x = 5;
  key(KEY_ESC);
  new_diagram();
  EXPECT_EQ(drawing_store.component_count, 1);
  EXPECT_NE(drawing_store.slots[1].lines.head, nullptr);
  EXPECT_EQ(view_window.origin_x, 5.0f);

  key(KEY_ENTER);
  new_diagram();
  EXPECT_EQ(drawing_store.component_count, 0);
  EXPECT_EQ(drawing_store.connection_count, 0);
  EXPECT_EQ(drawing_store.slots[1].lines.head, nullptr);
  EXPECT_EQ(drawing_store.connections[1].wires.head, nullptr);
  EXPECT_EQ(view_window.origin_x, 0.0f);
  EXPECT_EQ(count_colour(3, 2, 20, 637, 459), 0);
}

}  // namespace
