// Entities > Draw, run headless on the start-up view (79 pixels per unit,
// origin (0, 0)), where whole-unit clicks give exact world points.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/store.h"
#include "support/scenario.h"

namespace {

const int BACKGROUND = 8;

// The screen pixel where the drawing window shows a world point.
void shown_at(float wx, float wy, int* x, int* y) {
  world_to_pointer(wx, wy, x, y);
  *x += 2;
  *y += 2;
}

int pixel_at(float wx, float wy, int dx = 0, int dy = 0) {
  int x, y;
  shown_at(wx, wy, &x, &y);
  return screen_pixel(x + dx, y + dy);
}

std::vector<LineEntity> slot0_lines() {
  std::vector<LineEntity> lines;
  for (LineEntity* l = drawing_store.slots[0].lines.head; l; l = l->next) lines.push_back(*l);
  return lines;
}

std::string run(const std::string& body) {
  TempDir dir;
  EXPECT_EQ(run_in_process(dir.path(), "key Space\n" + body), 0);
  return screen_text(30, 1, 40);
}

TEST(DrawLine, ThreeLinesThenEscapeKeepsThemInOrder) {
  std::string prompt = run(
      "menu Entities > Draw > Line\n"
      "wclick 1 1\nwclick 2 1\n"
      "wclick 1 2\nwclick 2 3\n"
      "wclick 4 1\nwclick 3 4\n"
      "key Esc\n");
  std::vector<LineEntity> lines = slot0_lines();
  ASSERT_EQ(lines.size(), 3u);
  const float want[3][4] = {{1, 1, 2, 1}, {1, 2, 2, 3}, {4, 1, 3, 4}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].x1, want[i][0]);
    EXPECT_EQ(lines[i].y1, want[i][1]);
    EXPECT_EQ(lines[i].x2, want[i][2]);
    EXPECT_EQ(lines[i].y2, want[i][3]);
    EXPECT_EQ(lines[i].flags, 0);
  }
  EXPECT_EQ(drawing_store.slots[0].lines.head->prev, nullptr);
  EXPECT_EQ(drawing_store.slots[0].lines.tail->next, nullptr);
  // Shown where regeneration draws it; no dot at a left-clicked end.
  EXPECT_EQ(pixel_at(1.5f, 1), 3);
  EXPECT_EQ(pixel_at(1, 1, 0, -2), BACKGROUND);
  EXPECT_EQ(prompt, std::string(40, ' '));
}

TEST(DrawLine, RightClicksPutDotsAtBothEnds) {
  run("menu Entities > Draw > Line\nwclick 1 1 right\nwclick 3 1 right\n"
      "wclick 1 3\nwclick 3 3 right\nkey Esc\n");
  std::vector<LineEntity> lines = slot0_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].flags, 3);
  EXPECT_EQ(lines[1].flags, 2);
  // A filled dot reaches two pixels above and below the end.
  for (float x : {1.0f, 3.0f}) {
    EXPECT_EQ(pixel_at(x, 1, 0, -2), 3) << x;
    EXPECT_EQ(pixel_at(x, 1, 0, 2), 3) << x;
  }
  EXPECT_EQ(pixel_at(1, 3, 0, -2), BACKGROUND);
  EXPECT_EQ(pixel_at(3, 3, 0, -2), 3);
}

TEST(DrawLine, EscapeAtSecondPointAsksFirstPointAgain) {
  std::string prompt = run("menu Entities > Draw > Line\nwclick 1 1 right\nkey Esc\n");
  EXPECT_EQ(prompt.substr(0, 19), "Select first point.");
  EXPECT_EQ(drawing_store.slots[0].lines.head, nullptr);

  run("menu Entities > Draw > Line\nwclick 1 1 right\nkey Esc\nwclick 2 2\nwclick 3 2\nkey Esc\n");
  std::vector<LineEntity> lines = slot0_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].x1, 2);
  EXPECT_EQ(lines[0].y1, 2);
  EXPECT_EQ(lines[0].flags, 0);  // the dot of the abandoned first point is gone
}

TEST(DrawArc, RaysMeetTheCircle) {
  // The centre clicked again for the radius and for a ray is refused.
  run("menu Entities > Draw > Arc\n"
      "wclick 2 2\n"
      "wclick 2 2\nwclick 3 2\n"
      "wclick 2 2\nwclick 2 0.5\n"
      "wclick 5 2\n");
  ArcEntity* arc = drawing_store.slots[0].arcs.head;
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->next, nullptr);
  EXPECT_EQ(arc->cx, 2);
  EXPECT_EQ(arc->cy, 2);
  EXPECT_EQ(arc->radius, 1);
  EXPECT_NEAR(arc->start_x, 2, 1e-6);
  EXPECT_NEAR(arc->start_y, 1, 1e-6);
  EXPECT_NEAR(arc->end_x, 3, 1e-6);
  EXPECT_NEAR(arc->end_y, 2, 1e-6);
  EXPECT_EQ(arc->tag, 0);
  // Counterclockwise on the screen from the top to the right: through the
  // left and the bottom, not the upper right.
  EXPECT_EQ(pixel_at(1, 2), 3);
  EXPECT_EQ(pixel_at(2, 3), 3);
  EXPECT_EQ(pixel_at(2.7071f, 1.2929f), BACKGROUND);
}

TEST(DrawArc, EscapeAtEndRayAsksStartRayAgain) {
  std::string prompt = run("menu Entities > Draw > Arc\nwclick 2 2\nwclick 3 2\nwclick 2 1\nkey Esc\n");
  EXPECT_EQ(prompt.substr(0, 24), "Select arc starting ray.");
  EXPECT_EQ(drawing_store.slots[0].arcs.head, nullptr);
}

TEST(DrawCircle, StoresCentreAndRadiusOnly) {
  run("menu Entities > Draw > Circle\nwclick 3 2\nwclick 3 2\nwclick 3 3.5\n");
  ArcEntity* c = drawing_store.slots[0].arcs.head;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->cx, 3);
  EXPECT_EQ(c->cy, 2);
  EXPECT_NEAR(c->radius, 1.4937f, 1e-4);  // the click lands on pixel row 118 of the area: 118 / 79 - 0
  EXPECT_EQ(c->start_x, 0);
  EXPECT_EQ(c->start_y, 0);
  EXPECT_EQ(c->end_x, 0);
  EXPECT_EQ(c->end_y, 0);
  EXPECT_EQ(pixel_at(3, 2 - c->radius), 3);  // the top of the outline
  EXPECT_EQ(pixel_at(3, 2), BACKGROUND);        // not filled
}

struct TextCase {
  const char* name;
  const char* keys;
  unsigned char text[4];
  float size;
  int orientation;
};

TEST(DrawText, ScaleOrientationAndOverbar) {
  const TextCase cases[] = {
      {"overbarred with Up", "type 0.2\nkey Enter\nkey Y\ntype r1\nkey Up\n", {'R' | 0x80, '1' | 0x80, 0}, 0.2f, 1},
      {"vertical, upper case", "type 0.5\nkey Enter\nkey n\ntype ab\nkey Enter\n", {'A', 'B', 0}, 0.5f, 0},
      {"scale out of range asked again", "type 7\nkey Enter\ntype 1\nkey Enter\nkey y\ntype x\nkey Enter\n",
       {'X', 0}, 1.0f, 1},
      {"empty text asked again", "type 0\nkey Enter\nkey y\nkey Enter\ntype q\nkey Enter\n", {'Q', 0}, 0.0f, 1},
      {"Escape at the text asks the scale again",
       "type 3\nkey Enter\nkey y\nkey Esc\ntype 2\nkey Enter\nkey y\ntype k\nkey Enter\n", {'K', 0}, 2.0f, 1},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    run(std::string("menu Entities > Draw > Text\n") + c.keys + "wclick 1 2\n");
    TextEntity* t = drawing_store.slots[0].texts.head;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->next, nullptr);
    EXPECT_STREQ(t->text, reinterpret_cast<const char*>(c.text));
    EXPECT_EQ(t->size, c.size);
    EXPECT_EQ(t->orientation, c.orientation);
    EXPECT_EQ(t->x, 1);
    EXPECT_EQ(t->y, 2);
  }
}

TEST(DrawText, EscapeAtScaleOrPositionStoresNothing) {
  for (const char* keys : {"key Esc\n", "type 1\nkey Enter\nkey y\ntype a\nkey Enter\nkey Esc\n"}) {
    SCOPED_TRACE(keys);
    std::string prompt = run(std::string("menu Entities > Draw > Text\n") + keys + "menu Entities > Draw > Line\n");
    EXPECT_EQ(drawing_store.slots[0].texts.head, nullptr);
    // The command came back to the menu: the next one is running.
    EXPECT_EQ(prompt.substr(0, 19), "Select first point.");
  }
}

}  // namespace
