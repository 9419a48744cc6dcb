// The window's own input in the whole program: the wheel zooming at the
// menu bar, the close request's quit question wherever input is awaited,
// and file names that cannot be empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/store.h"
#include "support/scenario.h"
#include "ui/session.h"
#include "view/view.h"

namespace {

namespace fs = std::filesystem;

// A line from (1, 1) to (3, 2) on the start-up view (79 pixels a unit);
// its middle (2, 1.5) is under pixel (158, 136), where a pick takes
// (2, 1.4937).
const std::string LINE =
    "key Space\n"
    "menu Entities > Draw > Line\n"
    "wclick 1 1\n"
    "wclick 3 2\n"
    "key Esc\n";

std::string first_line(const std::string& text) { return text.substr(0, text.find('\r')); }

int lines_in_slot_0() {
  int n = 0;
  for (LineEntity* l = drawing_store.slots[0].lines.head; l; l = l->next) ++n;
  return n;
}

struct Notch {
  const char* direction;
  float scale;
  const char* view_line;  // the first line of the saved schematic
};

TEST(WheelZoom, OneNotchKeepsTheWorldPointUnderThePointer) {
  const Notch notches[] = {
      {"up", 158.0f, "1.000  0.747  5.044  3.778"},
      {"down", 39.5f, "-2.000  -1.494  14.177  10.633"},
  };
  for (const Notch& n : notches) {
    SCOPED_TRACE(n.direction);
    TempDir dir;
    std::string script = LINE + "wheel " + n.direction + " 158 136\nmenu File > Save Diagram\ntype z\nkey Enter\nkey y\n";
    ASSERT_EQ(run_in_process(dir.path(), script), 0);
    EXPECT_EQ(view_window.scale_x, n.scale);
    EXPECT_EQ(view_window.scale_y, n.scale);
    int px = 0, py = 0;
    world_to_pointer(2.0f, 1.5f, &px, &py);
    EXPECT_EQ(px, 158);
    EXPECT_EQ(py, 136);
    EXPECT_EQ(first_line(read_file(dir.file("Z.SCH"))), n.view_line);
  }
}

TEST(WheelZoom, NotchUpRegeneratesTheDrawingTwiceAsLarge) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), LINE), 0);
  // The line's point (2.8, 1.9), past its old end (237, 158), comes to
  // (T(1.8 * 158), T((1.9 - 0.7468) * 158)) = (284, 182).
  auto line_near = [](int x, int y) { return count_pixels(3, 2 + x, 20 + y - 3, 2 + x, 20 + y + 3); };
  EXPECT_EQ(line_near(284, 182), 0);
  ASSERT_EQ(run_in_process(dir.path(), LINE + "wheel up 158 136\n"), 0);
  EXPECT_GT(line_near(284, 182), 0);
  EXPECT_GT(line_near(158, 119), 0);  // the middle stays put
  EXPECT_EQ(line_near(330, 205), 0);  // and the line ends at (316, 198)
}

TEST(WheelZoom, IgnoredInACommandAndOutsideTheDrawing) {
  const char* const cases[] = {
      // Between the two points of a line.
      "key Space\nmenu Entities > Draw > Line\nwclick 1 1\nwheel up 158 136\nwclick 3 2\nkey Esc\n",
      // Over the menu bar and over the prompt line.
      "key Space\nwheel up 100 5\nwheel down 100 470\n",
      // The drawing pad's menu bar.
      "key Space\nmenu Components > Draw Component\nwheel up 158 136\nmenu File > Exit\nkey Enter\n",
  };
  for (const char* script : cases) {
    SCOPED_TRACE(script);
    TempDir dir;
    ASSERT_EQ(run_in_process(dir.path(), script), 0);
    EXPECT_EQ(view_window.scale_x, 79.0f);
    EXPECT_EQ(view_window.origin_x, 0.0f);
    EXPECT_EQ(view_window.origin_y, 0.0f);
  }
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), std::string(cases[0])), 0);
  ASSERT_EQ(lines_in_slot_0(), 1);
  LineEntity* line = drawing_store.slots[0].lines.head;
  EXPECT_EQ(line->x2, 3.0f);
  EXPECT_EQ(line->y2, 2.0f);
}

// After the close request's answer: a save that runs only if the program is
// still there.
const std::string SAVE_AFTER = "menu File > Save Diagram\ntype after\nkey Enter\nkey y\n";

TEST(CloseRequest, AtTheTitleScreenAndTheMenuBarCancelGoesOnAndOkayEnds) {
  struct Case {
    const char* before;  // where the close request comes
    const char* answer;
    const char* after;   // what gets to the menu bar again
    bool goes_on;
  } cases[] = {
      {"key Space\n", "key Esc\n", "", true},
      {"key Space\n", "key Enter\n", "", false},
      {"", "key Esc\n", "key Space\n", true},  // the title screen, still waiting for Space
      {"", "key Enter\n", "key Space\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + c.answer);
    TempDir dir;
    ASSERT_EQ(run_in_process(dir.path(), std::string(c.before) + "close\n"), 0);
    EXPECT_TRUE(screen_contains("Are you sure you want to quit?"));
    ASSERT_EQ(run_in_process(dir.path(), std::string(c.before) + "close\n" + c.answer + c.after + SAVE_AFTER), 0);
    EXPECT_EQ(file_exists(dir.file("AFTER.SCH")), c.goes_on);
  }
}

TEST(CloseRequest, InAFieldCancelKeepsTheTextAndOkaySavesNothing) {
  TempDir dir;
  const std::string typed = "key Space\nmenu File > Save Diagram\ntype ab\nclose\n";
  ASSERT_EQ(run_in_process(dir.path(), typed + "key Esc\n"), 0);
  EXPECT_FALSE(screen_contains("Are you sure"));
  EXPECT_TRUE(screen_contains("Enter name of output file: ab________"));
  ASSERT_EQ(run_in_process(dir.path(), typed + "key Esc\ntype c\nkey Enter\nkey y\n"), 0);
  EXPECT_TRUE(file_exists(dir.file("ABC.SCH")));
  EXPECT_STREQ(current_file_name, "abc.sch");

  TempDir other;
  ASSERT_EQ(run_in_process(other.path(), "key Space\nmenu File > Save Diagram\nclose\nkey Enter\n" + SAVE_AFTER), 0);
  EXPECT_TRUE(fs::is_empty(other.path() + "/defiles"));
  int files = 0;
  for (const auto& entry : fs::directory_iterator(other.path())) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);  // the script alone: no .SCH, no AFTER.SCH
}

TEST(CloseRequest, InAPickCancelKeepsThePointTaken) {
  TempDir dir;
  const std::string first = "key Space\nmenu Entities > Draw > Line\nwclick 1 1\nclose\n";
  ASSERT_EQ(run_in_process(dir.path(), first), 0);
  EXPECT_TRUE(screen_contains("Are you sure you want to quit?"));
  ASSERT_EQ(run_in_process(dir.path(), first + "key Esc\nwclick 3 2\nkey Esc\n"), 0);
  ASSERT_EQ(lines_in_slot_0(), 1);
  LineEntity* line = drawing_store.slots[0].lines.head;
  EXPECT_EQ(line->x1, 1.0f);
  EXPECT_EQ(line->y1, 1.0f);
  EXPECT_EQ(line->x2, 3.0f);
  EXPECT_EQ(line->y2, 2.0f);
  EXPECT_FALSE(screen_contains("Are you sure"));
}

TEST(CloseRequest, InAQuestionAndInABoxCancelReturnsThere) {
  TempDir dir;
  // The Y/N question of Save: the answer still reaches it.
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nmenu File > Save Diagram\ntype ab\nkey Enter\nclose\nkey Esc\nkey y\n"),
            0);
  EXPECT_TRUE(file_exists(dir.file("AB.SCH")));
  // Exit's own box: the close request's question over it, then the box again.
  const std::string exit_box = "key Space\nmenu File > Exit\nclose\nkey Esc\n";
  ASSERT_EQ(run_in_process(dir.path(), exit_box), 0);
  EXPECT_TRUE(screen_contains("Are you sure you want to quit?"));
  ASSERT_EQ(run_in_process(dir.path(), exit_box + "key Esc\n" + SAVE_AFTER), 0);
  EXPECT_TRUE(file_exists(dir.file("AFTER.SCH")));
}

TEST(FileNames, AnEmptyNameIsAskedAgain) {
  struct Case {
    const char* menu;
    const char* written;
    const char* hidden;
  } cases[] = {
      {"File > Save Diagram", "X.SCH", ".SCH"},
      {"File > Export DXF", "x.dxf", ".dxf"},
      {"File > Export Bravik", "x.nlt", ".nlt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    TempDir dir;
    std::string script = std::string("key Space\nmenu ") + c.menu + "\nkey Enter\ntype x\nkey Enter\nkey y\n";
    ASSERT_EQ(run_in_process(dir.path(), script), 0);
    EXPECT_TRUE(file_exists(dir.file(c.written)));
    EXPECT_FALSE(file_exists(dir.file(c.hidden)));
    EXPECT_FALSE(file_exists(dir.file(".sch")));
  }
  TempDir dir;
  const std::string pad =
      "key Space\nmenu Components > Draw Component\nmenu Entities > Draw > Line\npclick 1 1\npclick 2 2\nkey Esc\n"
      "menu File > Save Diagram\npclick 0 0\npclick 3 3\nkey Enter\ntype sym\nkey Enter\nkey Y\n";
  ASSERT_EQ(run_in_process(dir.path(), pad), 0);
  EXPECT_TRUE(file_exists(dir.file("diagrams/sym.dia")));
  EXPECT_FALSE(file_exists(dir.file("diagrams/.dia")));
  EXPECT_FALSE(file_exists(dir.file("diagrams/.DIA")));
}

}  // namespace
