// The text commands on a component's slot, reached from the component
// editor: positions are kept relative to the slot's first boundary corner.
#include <gtest/gtest.h>

#include <string>

#include "store/store.h"
#include "support/scenario.h"

namespace {

// One component, R1, with its boundary from (2, 3) and one text "V" at
// (0.1, 0.3) relative to it (values that do not survive adding and taking
// away the origin in single precision); a free text "F" at (0.5, 0.5) in slot 0.
const char* const DRAWING = R"(0.000  0.000  8.089  6.063
0.250
1
first
fir
dust
0  0
0.000  0.000  0.000  0.000
0
0
1
0.500  0.500  0.200  1
F
Resistor
R1
RES.DEF
2  0
2.000  3.000  3.000  4.000
1
0.000  0.000  1.000  0.000  0
0
1
0.100  0.300  0.200  1
V
0
)";

void run_script(const std::string& body) {
  TempDir dir;
  write_file(dir.file("START.SCH"), DRAWING);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nmenu Components > Place Component\n" + body, {"START.SCH"}), 0);
}

const ComponentSlot& component() { return drawing_store.slots[1]; }

void expect_component_kept() {
  EXPECT_EQ(component().x1, 2);
  EXPECT_EQ(component().y1, 3);
  EXPECT_EQ(component().x2, 3);
  ASSERT_NE(component().lines.head, nullptr);
  EXPECT_EQ(component().lines.head->x2, 1);
  const TextEntity* free_text = drawing_store.slots[0].texts.head;
  ASSERT_NE(free_text, nullptr);
  EXPECT_EQ(free_text->x, 0.5f);
  EXPECT_EQ(free_text->y, 0.5f);
}

TEST(ComponentTexts, EnteredTextIsStoredRelativeToTheSlot) {
  run_script("key T\ntype 0.2\nkey Enter\nkey Y\ntype r\nkey Enter\nwclick 2.5 3.25\n");
  const TextEntity* added = component().texts.tail;
  ASSERT_NE(added, nullptr);
  ASSERT_NE(added, component().texts.head);
  EXPECT_STREQ(added->text, "R");
  EXPECT_EQ(added->x, 0.5f);
  EXPECT_EQ(added->y, 0.25f);
  expect_component_kept();
}

TEST(ComponentTexts, MovedTextChangesOnlyItsRelativePosition) {
  run_script("key E\nkey G\nkey Y\nwclick 2 3\nwclick 3 3.5\n");
  const TextEntity* t = component().texts.head;
  EXPECT_NEAR(t->x, 1.1f, 1e-6);
  EXPECT_NEAR(t->y, 0.8f, 1e-6);
  expect_component_kept();
}

TEST(ComponentTexts, CancelledMoveLeavesThePositionExactly) {
  run_script("key E\nkey G\nkey Y\nwclick 2 3\nkey Esc\nkey Esc\nkey Esc\n");
  const TextEntity* t = component().texts.head;
  EXPECT_EQ(t->x, 0.1f);
  EXPECT_EQ(t->y, 0.3f);
}

TEST(ComponentTexts, DeleteOffersOnlyTheTextsOfOneSlot) {
  run_script("key D\ntype 2\nkey Enter\nkey Y\nkey Y\n");
  EXPECT_EQ(component().texts.head, nullptr);
  ASSERT_NE(drawing_store.slots[0].texts.head, nullptr);

  TempDir dir;
  write_file(dir.file("START.SCH"), DRAWING);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nmenu Entities > Delete > Text\nkey Y\n", {"START.SCH"}), 0);
  EXPECT_EQ(drawing_store.slots[0].texts.head, nullptr);
  ASSERT_NE(component().texts.head, nullptr);
  EXPECT_STREQ(component().texts.head->text, "V");
}

}  // namespace
