// The Y/N/B/Escape dialogue of Entities > Delete over a loaded drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "store/store.h"
#include "support/scenario.h"

namespace {

// The start-up view (0, 0)-(8.089, 6.063). Lines are told apart by y1:
// 1 and 2 in view, -3 outside, 3 with only its end in view, 4 crossing the
// view with both ends outside. Arcs by cx: 3 in view, -0.1 (centre just
// left of the view, most of the circle visible), 2 in view.
const char* const DRAWING = R"(0.000  0.000  8.089  6.063
0.000
0
first
fir
dust
0  0
0.000  0.000  0.000  0.000
5
1.000  1.000  2.000  1.000  0
1.000  2.000  2.000  2.000  1
-3.000  -3.000  -2.000  -2.000  0
-1.000  3.000  1.000  3.000  0
-1.000  4.000  12.000  4.000  0
3
3.000  3.000  0.500  0.000  0.000  0.000  0.000  0
-0.100  2.000  1.000  0.000  0.000  0.000  0.000  0
2.000  4.500  0.500  2.500  4.500  2.000  4.000  0
2
4.000  1.000  0.300  1
AB
4.000  2.000  0.300  0
CD
2
U1
U2
1  2
1
5.000  1.500  6.000  1.500  0
U2
U3
3  4
2
5.000  2.500  6.000  2.500  2
5.000  3.500  6.000  3.500  0
)";

std::string number(float v) {
  char text[16];
  snprintf(text, sizeof text, "%g", v);
  return text;
}

// The store in short: line y1s, each connection's wire y1s, arc centres x, texts.
std::string summary() {
  std::string s = "lines";
  for (LineEntity* l = drawing_store.slots[0].lines.head; l; l = l->next) s += " " + number(l->y1);
  s += " | wires";
  for (int c = 1; c <= drawing_store.connection_count; ++c) {
    s += c == 1 ? "" : " /";
    for (LineEntity* w = drawing_store.connections[c].wires.head; w; w = w->next) s += " " + number(w->y1);
  }
  s += " | arcs";
  for (ArcEntity* a = drawing_store.slots[0].arcs.head; a; a = a->next) s += " " + number(a->cx);
  s += " | texts";
  for (TextEntity* t = drawing_store.slots[0].texts.head; t; t = t->next) s += std::string(" ") + t->text;
  return s;
}

const char* const UNCHANGED = "lines 1 2 -3 3 4 | wires 1.5 / 2.5 3.5 | arcs 3 -0.1 2 | texts AB CD";

std::string keys(const std::string& letters) {
  std::string s;
  for (char c : letters) s += c == '!' ? "key Esc\n" : std::string("key ") + c + "\n";
  return s;
}

// Runs one command on the loaded drawing with these answers ('!' is Escape).
void run_command(const std::string& menu, const std::string& answers) {
  TempDir dir;
  write_file(dir.file("START.SCH"), DRAWING);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nmenu " + menu + "\n" + keys(answers), {"START.SCH"}), 0);
}

std::string prompt_line() { return screen_text(30, 1, 40); }

// The drawing area, below the menu bar and above the prompt line.
int area_pixels(int colour) { return count_pixels(colour, 0, 18, 639, 460); }

struct DeleteCase {
  const char* name;
  const char* menu;
  const char* answers;
  const char* after;
};

TEST(DeleteDialogue, Table) {
  const DeleteCase cases[] = {
      {"N on every line and wire", "Entities > Delete > Line", "NNNNNN", UNCHANGED},
      {"N on every arc", "Entities > Delete > Circle/Arc", "NN", UNCHANGED},
      {"N on every text", "Entities > Delete > Text", "NN", UNCHANGED},
      {"Escape at once", "Entities > Delete > Line", "!Y", UNCHANGED},
      {"Y on the first line", "Entities > Delete > Line", "Y!", "lines 2 -3 3 4 | wires 1.5 / 2.5 3.5 | arcs 3 -0.1 2 | texts AB CD"},
      {"Y twice goes on with the following line", "Entities > Delete > Line", "YY!",
       "lines -3 3 4 | wires 1.5 / 2.5 3.5 | arcs 3 -0.1 2 | texts AB CD"},
      {"only the end point in view is offered", "Entities > Delete > Line", "NNY!",
       "lines 1 2 -3 4 | wires 1.5 / 2.5 3.5 | arcs 3 -0.1 2 | texts AB CD"},
      {"crossing the view with both ends outside is not", "Entities > Delete > Line", "NNNY!",
       "lines 1 2 -3 3 4 | wires / 2.5 3.5 | arcs 3 -0.1 2 | texts AB CD"},
      {"B goes back to the previous line", "Entities > Delete > Line", "NBY!",
       "lines 2 -3 3 4 | wires 1.5 / 2.5 3.5 | arcs 3 -0.1 2 | texts AB CD"},
      {"B at the first line goes on with the wires", "Entities > Delete > Line", "BY!",
       "lines 1 2 -3 3 4 | wires / 2.5 3.5 | arcs 3 -0.1 2 | texts AB CD"},
      {"B at a connection's first wire goes on with the next connection", "Entities > Delete > Line", "NNNBY!",
       "lines 1 2 -3 3 4 | wires 1.5 / 3.5 | arcs 3 -0.1 2 | texts AB CD"},
      {"other keys ask again", "Entities > Delete > Line", "xQ Y!",
       "lines 2 -3 3 4 | wires 1.5 / 2.5 3.5 | arcs 3 -0.1 2 | texts AB CD"},
      {"Y on every wire", "Entities > Delete > Line", "NNNYYY",
       "lines 1 2 -3 3 4 | wires / | arcs 3 -0.1 2 | texts AB CD"},
      {"a centre outside the view is passed over", "Entities > Delete > Circle/Arc", "NY",
       "lines 1 2 -3 3 4 | wires 1.5 / 2.5 3.5 | arcs 3 -0.1 | texts AB CD"},
      {"B at the first arc ends the dialogue", "Entities > Delete > Circle/Arc", "BY", UNCHANGED},
      {"B onto an arc outside the view steps forward again", "Entities > Delete > Circle/Arc", "NBY!",
       "lines 1 2 -3 3 4 | wires 1.5 / 2.5 3.5 | arcs 3 -0.1 | texts AB CD"},
      {"Y on the second text", "Entities > Delete > Text", "NY",
       "lines 1 2 -3 3 4 | wires 1.5 / 2.5 3.5 | arcs 3 -0.1 2 | texts AB"},
      {"B at the first text ends the dialogue", "Entities > Delete > Text", "BY", UNCHANGED},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    run_command(c.menu, c.answers);
    EXPECT_EQ(summary(), c.after);
    EXPECT_EQ(prompt_line(), std::string(40, ' '));  // the dialogue ended and erased its question
    EXPECT_EQ(area_pixels(4), 0);                    // no highlight left behind
  }
}

TEST(DeleteDialogue, LinksStayConsistent) {
  run_command("Entities > Delete > Line", "Y!");
  const EntityList<LineEntity>& lines = drawing_store.slots[0].lines;
  ASSERT_NE(lines.head, nullptr);
  EXPECT_EQ(lines.head->y1, 2);
  EXPECT_EQ(lines.head->prev, nullptr);
  for (LineEntity* l = lines.head; l->next; l = l->next) EXPECT_EQ(l->next->prev, l);

  // A connection keeps its designations and pins when its only wire goes.
  run_command("Entities > Delete > Line", "NNNY!");
  ASSERT_EQ(drawing_store.connection_count, 2);
  const ConnectionRecord& first = drawing_store.connections[1];
  EXPECT_EQ(first.wires.head, nullptr);
  EXPECT_STREQ(first.source_designation, "U1");
  EXPECT_STREQ(first.destination_designation, "U2");
  EXPECT_EQ(first.source_pin, 1);
  EXPECT_EQ(first.destination_pin, 2);
}

TEST(DeleteDialogue, DeletedLineIsErasedWithItsDot) {
  run_command("Entities > Delete > Line", "NY!");
  // The second line ran from screen pixel (81, 178) with a dot at its start.
  EXPECT_EQ(count_pixels(3, 76, 172, 240, 184), 0);
  EXPECT_GT(count_pixels(3, 76, 93, 240, 105), 70);  // the first line is back in colour 3
}

TEST(DeleteDialogue, HighlightsWhileAsking) {
  // Each script ends with the first candidate highlighted in colour 4.
  run_command("Entities > Delete > Line", "");
  EXPECT_EQ(prompt_line().substr(0, 29), "Delete this line? (Y/N/B/ESC)");
  int lit = count_pixels(4, 81, 99, 160, 99);  // dashed: 8 pixels on, 8 off
  EXPECT_GT(lit, 30);
  EXPECT_LT(lit, 60);
  EXPECT_EQ(count_pixels(3, 81, 99, 160, 99), 0);

  run_command("Entities > Delete > Circle/Arc", "");
  EXPECT_EQ(prompt_line().substr(0, 28), "Delete this arc? (Y/N/B/ESC)");
  // The circle around (3, 3) of radius 0.5 is drawn in short pieces of
  // colour 4 with gaps between them, and nothing of it in colour 3.
  int red = count_pixels(4, 190, 200, 290, 300);
  EXPECT_GT(red, 60);
  EXPECT_LT(red, 200);
  EXPECT_EQ(count_pixels(3, 190, 200, 290, 300), 0);

  run_command("Entities > Delete > Text", "");
  EXPECT_EQ(prompt_line().substr(0, 29), "Delete this text? (Y/N/B/ESC)");
  EXPECT_GT(count_pixels(4, 316, 95, 370, 125), 0);
  EXPECT_EQ(count_pixels(3, 316, 95, 370, 125), 0);
}

}  // namespace
