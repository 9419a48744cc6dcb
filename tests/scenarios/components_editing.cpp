// The component editor's D and E keys: deleting a component with its
// connections or one of its texts, editing the fields, moving, rotating.
#include <gtest/gtest.h>

#include "scenarios/components_fixture.h"
#include "store/store.h"
#include "support/scenario.h"

namespace {

using namespace components_fixture;

// Feeds scripted keys to the component editor and checks what they leave in drawing_store, in the
// screen text and in single pixels. A test describes its components to load_at_start and passes
// the returned arguments to run_in_process, which opens that schematic and plays the keys. The
// store and the screen then show the latest run, so checks belong before the next one, and a later
// run repeats whatever keys it builds on. Components count from slot 1, slot 0 being the drawing's
// own, and a component's entities are kept relative to its (x1, y1).
const char* const OPEN_EDITOR = "key Space\nmenu Components > Place Component\n";

// The colour regeneration leaves at a world point of the drawing. The
// fixture's snap of 0.25 draws its grid in colour 2, so tests look between
// grid points.
int colour_at(float wx, float wy) {
  // world_to_pointer answers in pointer coordinates; the screen pixel lies two further right and
  // two further down.
  int px, py;
  world_to_pointer(wx, wy, &px, &py);
  return screen_pixel(px + 2, py + 2);
}

TEST(ComponentEditing, DeletingTheFirstOfThreeMovesTheThirdIntoSlotOne) {
  TempDir dir;
  // Lines low on the screen, below the editor's popup.
  auto args = load_at_start(dir, {{"A", 2, 1, 5, 2, 5.5f}, {"B", 2, 3, 5, 4, 5.5f}, {"C", 3, 5, 5, 6, 5.5f}},
                            {{"A", 1, "B", 1}, {"B", 2, "C", 2}, {"C", 1, "A", 2}, {"A", 2, "A", 1}});
  ASSERT_EQ(run_in_process(dir.path(), std::string(OPEN_EDITOR) + "key D\ntype 1\nkey Enter\nkey Y\n", args), 0);

  // The last component fills the freed slot: C, known by its 3 pins and its x1 of 5, goes from
  // slot 3 to slot 1, while B stays in slot 2. Three of the four connections name A at one end or
  // both, so only B to C is left, and it becomes number 1.
  ASSERT_EQ(drawing_store.component_count, 2);
  EXPECT_STREQ(drawing_store.slots[1].designation, "C");
  EXPECT_EQ(drawing_store.slots[1].pin_count, 3);
  EXPECT_EQ(drawing_store.slots[1].x1, 5.0f);
  EXPECT_STREQ(drawing_store.slots[2].designation, "B");
  ASSERT_EQ(drawing_store.connection_count, 1);
  EXPECT_STREQ(drawing_store.connections[1].source_designation, "B");
  EXPECT_STREQ(drawing_store.connections[1].destination_designation, "C");
  EXPECT_EQ(list_length(drawing_store.connections[1].wires), 1);
  EXPECT_TRUE(screen_contains("Component number:             1 of 2"));
  // Regenerated: A's line is gone, C's is there.
  EXPECT_EQ(colour_at(1.4f, 5), 8);
  // Colour 3 is the symbol's line and 8 the empty background. The points lie 0.4 along each line,
  // between the grid columns at 0.25 and 0.5.
  EXPECT_EQ(colour_at(5.4f, 5), 3);
}

TEST(ComponentEditing, DeleteAnsweredNoOrNoneKeepsEverything) {
  TempDir dir;
  auto args = load_at_start(dir, {{"A", 2, 1, 5, 2, 5.5f}}, {{"A", 1, "A", 2}});
  // 1 chooses the component and is then refused, 3 chooses neither the component nor a text, and
  // Escape leaves the choice itself.
  for (const char* keys : {"key D\ntype 1\nkey Enter\nkey N\n", "key D\ntype 3\nkey Enter\n", "key D\nkey Esc\n"}) {
    ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR + std::string(keys), args), 0);
    EXPECT_EQ(drawing_store.component_count, 1) << keys;
    EXPECT_EQ(drawing_store.connection_count, 1) << keys;
  }
}

TEST(ComponentEditing, RotatingByNinetyDegreesTurnsAboutTheOrigin) {
  TempDir dir;
  auto args = load_at_start(dir, {{"U1", 2, 3, 5, 5, 6}});  // a symbol spanning (0, 0)-(2, 1)
  ASSERT_EQ(run_in_process(dir.path(), std::string(OPEN_EDITOR) + "key E\nkey F\ntype 1\nkey Enter\n", args), 0);
  const ComponentSlot& s = drawing_store.slots[1];
  // The turn takes an offset (x, y) to (y, -x). The far corner (2, 1) becomes (1, -2), which is
  // (4, 3) from the origin (3, 5), and the line's end (1, 0) becomes (0, -1). The corners are not
  // sorted afterwards, so y2 may be less than y1.
  EXPECT_EQ(s.x1, 3.0f);
  EXPECT_EQ(s.y1, 5.0f);
  EXPECT_EQ(s.x2, 4.0f);
  EXPECT_EQ(s.y2, 3.0f);
  EXPECT_EQ(s.lines.head->x2, 0.0f);
  EXPECT_EQ(s.lines.head->y2, -1.0f);
  // The symbol now lies above its origin: the line runs up from (3, 5).
  EXPECT_EQ(colour_at(3, 4.4f), 3);
  EXPECT_EQ(colour_at(3.4f, 5), 8);
  EXPECT_TRUE(screen_contains("   Rectangular Boundaries     (3.000,5.000)-(4.000,3.000)"));
}

TEST(ComponentEditing, EscapeAtTheRotationChoiceTurnsNothing) {
  TempDir dir;
  auto args = load_at_start(dir, {{"U1", 2, 3.3f, 5.1f, 5.3f, 6.1f}});
  ASSERT_EQ(run_in_process(dir.path(), std::string(OPEN_EDITOR) + "key E\nkey F\nkey 9\nkey Esc\n", args), 0);
  const ComponentSlot& s = drawing_store.slots[1];
  EXPECT_EQ(s.x2, 5.3f);
  EXPECT_EQ(s.y2, 6.1f);
  EXPECT_EQ(s.lines.head->x2, 1.0f);
  EXPECT_EQ(s.lines.head->y2, 0.0f);
}

TEST(ComponentEditing, MovingChangesOnlyTheBoundary) {
  TempDir dir;
  auto args = load_at_start(dir, {{"U1", 2, 3, 5, 5, 6}});
  // The click gives the new origin. From (3, 5) to (1, 5.5) is a shift of (-2, 0.5), which takes
  // the far corner from (5, 6) to (3, 6.5); the line needs no change because it is relative to the
  // origin.
  std::string script = std::string(OPEN_EDITOR) + "key E\nkey E\nkey Y\n" + point("wclick", 1, 5.5f);
  ASSERT_EQ(run_in_process(dir.path(), script, args), 0);
  const ComponentSlot& s = drawing_store.slots[1];
  EXPECT_EQ(s.x1, 1.0f);
  EXPECT_EQ(s.y1, 5.5f);
  EXPECT_EQ(s.x2, 3.0f);
  EXPECT_EQ(s.y2, 6.5f);
  EXPECT_EQ(s.lines.head->x1, 0.0f);
  EXPECT_EQ(s.lines.head->x2, 1.0f);
  EXPECT_EQ(s.lines.head->y2, 0.0f);
  EXPECT_EQ(colour_at(1.4f, 5.5f), 3);
  EXPECT_EQ(colour_at(3.4f, 5), 8);
}

TEST(ComponentEditing, EditsNameDesignationDefinitionAndPadSize) {
  TempDir dir;
  install_fixtures(dir);
  auto args = load_at_start(dir, {{"U1", 14, 3, 5, 5, 6}, {"U2", 2, 1, 1, 2, 2}});
  std::string script = std::string(OPEN_EDITOR) + "key E\n" +
                       "key a\ntype Timer\nkey Enter\n" +
                       // V1 is reserved, U2 exists (No), then X1.
                       "key B\ntype V1\nkey Enter\nkey Enter\ntype u2\nkey Enter\nkey Esc\ntype x1\nkey Enter\n" +
                       "key C\nkey Space\ntype res\nkey Enter\nkey Enter\n" +
                       "key D\ntype 5\nkey Enter\n" + "key H\n";
  ASSERT_EQ(run_in_process(dir.path(), script, args), 0);
  const ComponentSlot& s = drawing_store.slots[1];
  EXPECT_STREQ(s.name, "Timer");
  EXPECT_STREQ(s.designation, "X1");
  EXPECT_STREQ(s.definition_file, "RES.DEF");
  // The pin count follows the newly read definition, down from the 14 that was loaded.
  EXPECT_EQ(s.pin_count, 2);
  // Pad choices are typed from 1 and stored from 0, so 5 is kept as 4.
  EXPECT_EQ(s.pad_size_code, 4);
  EXPECT_EQ(s.x1, 3.0f);
  EXPECT_TRUE(screen_contains("B) Component designation:     X1"));
  EXPECT_TRUE(screen_contains("D) Pad size on component:     0.10"));
}

TEST(ComponentEditing, EditedDesignationMayBeAnAllowedDuplicateButNotEmpty) {
  TempDir dir;
  auto args = load_at_start(dir, {{"U1", 2, 3, 5, 5, 6}, {"U2", 2, 1, 1, 2, 2}});
  // The second Enter answers Yes to the duplicate question, where Escape would answer No.
  ASSERT_EQ(run_in_process(dir.path(), std::string(OPEN_EDITOR) + "key E\nkey B\ntype U2\nkey Enter\nkey Enter\nkey H\n",
                           args),
            0);
  EXPECT_STREQ(drawing_store.slots[1].designation, "U2");
  // Empty and blank-first answers would not read back from the file: asked again.
  ASSERT_EQ(run_in_process(dir.path(),
                           std::string(OPEN_EDITOR) + "key E\nkey B\nkey Enter\ntype  A\nkey Enter\ntype r9\nkey Enter\nkey H\n",
                           args),
            0);
  EXPECT_STREQ(drawing_store.slots[1].designation, "R9");
}

TEST(ComponentEditing, TextsAreAddedRelativeToTheOriginAndDeleted) {
  TempDir dir;
  auto args = load_at_start(dir, {{"U1", 2, 3, 5, 5, 6}});
  // The click at (3.5, 5.5) less the origin (3, 5) gives the stored (0.5, 0.5), and the typed ab
  // is kept in upper case.
  std::string add = "key T\ntype 0.2\nkey Enter\nkey Y\ntype ab\nkey Enter\n" + point("wclick", 3.5f, 5.5f);
  ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR + add, args), 0);
  const TextEntity* text = drawing_store.slots[1].texts.head;
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->text, "AB");
  EXPECT_EQ(text->x, 0.5f);
  EXPECT_EQ(text->y, 0.5f);
  EXPECT_EQ(drawing_store.slots[0].texts.head, nullptr);

  // The text has to be added again because this run starts from the loaded file; 2 then chooses a
  // text where 1 would choose the component.
  ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR + add + "key D\ntype 2\nkey Enter\nkey Y\nkey Y\n", args), 0);
  EXPECT_EQ(drawing_store.slots[1].texts.head, nullptr);
  EXPECT_EQ(drawing_store.component_count, 1);
}

}  // namespace
