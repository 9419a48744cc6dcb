// Entities > Extend/Trim on a loaded drawing with snap 0.5.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "store/store.h"
#include "support/scenario.h"

namespace {

// Lines: 1 (1, 1)-(2, 1); 2 the vertical (3, 0.5)-(3, 5); 3 (1, 2)-(2, 2),
// parallel to line 1; 4 (3.5, 3.5)-(7, 3.5). Arcs: a circle around (5, 3)
// of radius 1, and a quarter around (1, 4) from (2, 4) to (1, 3).
const char* const DRAWING = R"(0.000  0.000  8.089  6.063
0.500
0
first
fir
dust
0  0
0.000  0.000  0.000  0.000
4
1.000  1.000  2.000  1.000  0
3.000  0.500  3.000  5.000  0
1.000  2.000  2.000  2.000  0
3.500  3.500  7.000  3.500  1
2
5.000  3.000  1.000  0.000  0.000  0.000  0.000  0
1.000  4.000  1.000  2.000  4.000  1.000  3.000  0
0
0
)";

// Each call loads DRAWING afresh, so no case sees what an earlier one changed. The store and the
// screen stay as the last key left them, for the checks that follow. A failed ASSERT leaves only
// this helper, not the calling test.
void run_script(const std::string& body) {
  TempDir dir;
  write_file(dir.file("START.SCH"), DRAWING);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nmenu Entities > Extend/Trim\n" + body, {"START.SCH"}), 0);
}

std::string prompt_line() { return screen_text(30, 1, 64); }

// Counts from 1 in file order: line(3) takes two steps from the head. The end of the list is not
// checked, so n must stay within the four lines of DRAWING.
LineEntity* line(int n) {
  LineEntity* l = drawing_store.slots[0].lines.head;
  while (--n > 0) l = l->next;
  return l;
}

ArcEntity* arc(int n) {
  ArcEntity* a = drawing_store.slots[0].arcs.head;
  while (--n > 0) a = a->next;
  return a;
}

// Half the chord a line cuts from a circle of radius 1 when it passes 0.5 from the centre: sqrt(1
// - 0.25), about 0.866. Both (5, 3) and (1, 4) lie that far from y = 3.5, so the crossings are at
// 5 - H and 5 + H, or 1 - H and 1 + H.
const float H = std::sqrt(0.75f);

struct LineCase {
  const char* name;
  const char* keys;
  int changed;
  float x1, y1, x2, y2;
};

TEST(ExtendTrim, LinesChanged) {
  const LineCase cases[] = {
      {"extend to a line", "key L\nkey N\nkey Y\nkey L\nkey Y\nwclick 2 1\n", 1, 1, 1, 3, 1},
      {"trim the start to a line", "key L\nkey N\nkey Y\nkey L\nkey N\nkey N\nkey N\nkey Y\nwclick 3.5 3.5\n", 4, 3,
       3.5f, 7, 3.5f},
      {"parallel lines", "key L\nkey Y\nkey L\nkey N\nkey N\nkey Y\nwclick 2 2\n", 3, 1, 2, 2, 2},
      {"trim to a circle", "key C\nkey Y\nkey N\nkey N\nkey N\nkey Y\nwclick 7 3.5\nwclick 6 3.5\n", 4, 3.5f, 3.5f,
       5 + H, 3.5f},
      {"point I picks the other crossing", "key c\nkey y\nkey n\nkey n\nkey n\nkey y\nwclick 7 3.5\nwclick 4 3.5\n", 4,
       3.5f, 3.5f, 5 - H, 3.5f},
      {"Escape at point I asks point E again",
       "key C\nkey Y\nkey N\nkey N\nkey N\nkey Y\nwclick 7 3.5\nkey Esc\nwclick 3.5 3.5\nwclick 4 3.5\n", 4, 5 - H,
       3.5f, 7, 3.5f},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(c.keys);
    const LineEntity* l = line(c.changed);
    EXPECT_NEAR(l->x1, c.x1, 1e-5);
    EXPECT_NEAR(l->y1, c.y1, 1e-5);
    EXPECT_NEAR(l->x2, c.x2, 1e-5);
    EXPECT_NEAR(l->y2, c.y2, 1e-5);
    EXPECT_EQ(line(2)->x1, 3);  // the boundary line never changes
    EXPECT_EQ(line(2)->y2, 5);
    EXPECT_EQ(prompt_line(), std::string(64, ' '));
  }
}

TEST(ExtendTrim, ArcEndMovesOntoLine) {
  run_script("key L\nkey N\nkey N\nkey N\nkey Y\nkey C\nkey N\nkey Y\nwclick 1 3\nwclick 2 3.5\n");
  const ArcEntity* a = arc(2);
  EXPECT_NEAR(a->end_x, 1 + H, 1e-5);
  EXPECT_NEAR(a->end_y, 3.5f, 1e-5);
  EXPECT_EQ(a->start_x, 2);
  EXPECT_EQ(a->start_y, 4);
  EXPECT_EQ(a->cx, 1);
  EXPECT_EQ(a->radius, 1);
  EXPECT_EQ(line(4)->x2, 7);
}

struct PromptCase {
  const char* name;
  const char* keys;
  const char* prompt;
};

TEST(ExtendTrim, Prompts) {
  const PromptCase cases[] = {
      {"the first question", "", "Is the entity to trim/extend to, a line or circle? (L/C/ESC)"},
      {"a circle boundary goes straight to the line", "key C\nkey Y\n",
       "Pick line to extend/trim.  Is this it? (Y/N/B/ESC)            "},
      {"a line boundary asks what to change", "key L\nkey Y\n",
       "Is the entity to trim/extend, a line or circle? (L/C/ESC)     "},
      {"Escape there goes back to the first question", "key L\nkey Y\nkey Esc\n",
       "Is the entity to trim/extend to, a line or circle? (L/C/ESC)"},
      {"no boundary picked goes back to the first question", "key C\nkey Esc\n",
       "Is the entity to trim/extend to, a line or circle? (L/C/ESC)"},
      {"other keys are ignored", "key X\nkey 7\nkey L\n", "Pick line to extend/trim with.  Is this it? (Y/N/B/ESC)      "},
      {"point I is asked with a circle", "key C\nkey Y\nkey N\nkey N\nkey N\nkey Y\nwclick 7 3.5\n",
       "Pick point near point of intersection.                        "},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(c.keys);
    // Blanks at the end of an expected prompt are part of the check: they fail if the tail of a
    // longer, earlier prompt is still on the screen.
    EXPECT_EQ(prompt_line().substr(0, std::string(c.prompt).size()), c.prompt);
  }
}

TEST(ExtendTrim, MarksBoundaryAndChangedEntity) {
  // While the changed line is asked for, the circle boundary shows in colour 5.
  run_script("key C\nkey Y\n");
  EXPECT_GT(count_pixels(5, 310, 170, 480, 340), 300);
  // While point E is asked for, the changed line shows in colour 2.
  run_script("key L\nkey N\nkey Y\nkey L\nkey Y\n");
  // The line is about 80 pixels long, so more than 75 rules out a dashed one.
  EXPECT_GT(count_pixels(2, 81, 99, 160, 99), 75);
  EXPECT_GT(count_pixels(5, 236, 50, 240, 400), 300);  // the boundary x = 3
}

TEST(ExtendTrim, EscapeAtTheFirstQuestionEndsTheCommand) {
  run_script("key Esc\n");
  EXPECT_EQ(prompt_line(), std::string(64, ' '));
  EXPECT_EQ(line(1)->x2, 2);
}

}  // namespace
