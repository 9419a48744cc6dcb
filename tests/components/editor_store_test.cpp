// The store side of the component editor: rotation about the origin,
// finding a component under a point, deletion with its connections, and
// the designation rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "components/component_editor.h"
#include "components/connection_editor.h"
#include "components/record_browser.h"
#include "store/store.h"

namespace {

// The store is one global object, so each test starts from reset records and hands them back freed
// and reset. The helpers write straight into the store and return the index used, which lets a
// test set up states without going through the editor.
class EditorStore : public ::testing::Test {
 protected:
  void SetUp() override { reset_store_records(); }
  void TearDown() override {
    free_all_records();
    reset_store_records();
  }

  // A component with a boundary and a designation, entities added by the caller.
  static int16_t add_component(const char* designation, float x1, float y1, float x2, float y2) {
    // The count is raised first, so the first component lands in slot 1 and the count is also the
    // index of the last one. Slot 0 is kept for the free drawing.
    int16_t index = ++drawing_store.component_count;
    ComponentSlot& s = drawing_store.slots[index];
    copy_field(s.designation, DESIGNATION_CAPACITY, designation);
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    return index;
  }

  static int16_t add_connection(const char* from, int from_pin, const char* to, int to_pin) {
    int16_t index = ++drawing_store.connection_count;
    ConnectionRecord& c = drawing_store.connections[index];
    copy_field(c.source_designation, DESIGNATION_CAPACITY, from);
    copy_field(c.destination_designation, DESIGNATION_CAPACITY, to);
    c.source_pin = static_cast<uint8_t>(from_pin);
    c.destination_pin = static_cast<uint8_t>(to_pin);
    // Each connection gets exactly one wire, so a test can tell by the wire list whether an entry
    // was moved, emptied or left alone.
    add_wire_segment(index, 0, 0, 1, 1, 0);
    return index;
  }
};

struct Turn {
  int16_t k;
  float x, y;  // where (2, 1) goes
};

// WithParamInterface is not itself a test class, so it can be joined to the store fixture without
// a second Test base.
class EditorRotation : public EditorStore, public ::testing::WithParamInterface<Turn> {};

// The first corner stays put and the rest turns about it. For the row {1, 1, -2} the offset (2, 1)
// becomes (1, -2), so the second corner goes from (5, 5) to (4, 2).
TEST_P(EditorRotation, TurnsBoundaryAndEntitiesAboutTheOrigin) {
  const Turn turn = GetParam();
  int16_t c = add_component("U1", 3, 4, 5, 5);  // a symbol spanning (0, 0)-(2, 1)
  add_line_entity(c, 0, 0, 2, 1, DOT_AT_END);
  add_arc_entity(c, 2, 1, 2, 1, 2, 1, 0.5f, 0);       // a circle from a symbol file: start = end
  add_arc_entity(c, 0, 0, 0, 0, 0, 0, 0.25f, 0);      // a circle at the origin
  add_text_entity(c, 2, 1, "U1", 0.2f, 1);
  rotate_component(c, turn.k);

  const ComponentSlot& s = drawing_store.slots[c];
  EXPECT_EQ(s.x1, 3.0f);
  EXPECT_EQ(s.y1, 4.0f);
  // The boundary is held in drawing coordinates and the entities relative to the first corner, so
  // only the boundary has 3 and 4 added to the turned point.
  EXPECT_FLOAT_EQ(s.x2, 3.0f + turn.x);
  EXPECT_FLOAT_EQ(s.y2, 4.0f + turn.y);

  const LineEntity* line = s.lines.head;
  EXPECT_EQ(line->x1, 0.0f);
  EXPECT_EQ(line->y1, 0.0f);
  EXPECT_FLOAT_EQ(line->x2, turn.x);
  EXPECT_FLOAT_EQ(line->y2, turn.y);
  EXPECT_EQ(line->flags, DOT_AT_END);

  const ArcEntity* circle = s.arcs.head;
  EXPECT_FLOAT_EQ(circle->cx, turn.x);
  EXPECT_FLOAT_EQ(circle->cy, turn.y);
  // The ends are compared exactly, since equal ends are what makes this a circle; a rounding
  // difference between them would turn it into an arc.
  EXPECT_EQ(circle->start_x, circle->end_x);
  EXPECT_EQ(circle->start_y, circle->end_y);
  EXPECT_FLOAT_EQ(circle->start_x, turn.x);
  EXPECT_EQ(circle->radius, 0.5f);
  // Entities are appended, so the second arc added follows the first in the list.
  const ArcEntity* at_origin = circle->next;
  EXPECT_EQ(at_origin->cx, 0.0f);
  EXPECT_EQ(at_origin->start_x, 0.0f);
  EXPECT_EQ(at_origin->end_y, 0.0f);

  const TextEntity* text = s.texts.head;
  EXPECT_FLOAT_EQ(text->x, turn.x);
  EXPECT_FLOAT_EQ(text->y, turn.y);
  // The turn moves the text's anchor point only; its orientation and size are kept.
  EXPECT_EQ(text->orientation, 1);
  EXPECT_EQ(text->size, 0.2f);
  EXPECT_STREQ(text->text, "U1");
}

// Counter-clockwise on a screen whose y grows downward: (y, -x), (-x, -y), (-y, x).
INSTANTIATE_TEST_SUITE_P(QuarterTurns, EditorRotation,
                         ::testing::Values(Turn{1, 1, -2}, Turn{2, -2, -1}, Turn{3, -1, 2}, Turn{0, 2, 1}));

// The values have no exact binary form, so a turn that lost a little in rounding would show after
// four. The comparisons are therefore exact and not within a tolerance.
TEST_F(EditorStore, FourQuarterTurnsGiveBackTheComponentExactly) {
  int16_t c = add_component("U1", 1.3f, 2.7f, 1.3f + 0.77f, 2.7f - 0.31f);
  add_line_entity(c, 0.1f, 0.7f, -1.9f, 0.33f, 0);
  const ComponentSlot before = drawing_store.slots[c];
  // The copy of the slot shares its list nodes with the store, and the rotation changes those
  // nodes in place. The line therefore needs a copy of its own, taken before the first turn.
  const LineEntity line = *before.lines.head;
  for (int i = 0; i < 4; ++i) rotate_component(c, 1);
  const ComponentSlot& s = drawing_store.slots[c];
  EXPECT_EQ(s.x2, before.x2);
  EXPECT_EQ(s.y2, before.y2);
  EXPECT_EQ(s.lines.head->x1, line.x1);
  EXPECT_EQ(s.lines.head->y2, line.y2);
}

TEST_F(EditorStore, TurnedZeroIsNeverNegative) {
  // A negative zero would be written as "-0.000" in the files.
  int16_t c = add_component("U1", 0, 0, 2, 0);
  // The corner goes from (2, 0) to (0, -2), then to (-2, 0), where plain negation of the zero
  // would give -0. The third turn brings that zero into x.
  rotate_component(c, 1);
  rotate_component(c, 1);
  const ComponentSlot& s = drawing_store.slots[c];
  EXPECT_EQ(s.x2, -2.0f);
  // The sign bit is tested because -0.0 compares equal to 0.0, so EXPECT_EQ could not tell them
  // apart.
  EXPECT_FALSE(std::signbit(s.y2));
  rotate_component(c, 1);
  EXPECT_FALSE(std::signbit(drawing_store.slots[c].x2));
}

// A point must lie inside both ranges and not on an edge, and 0 means that no component was hit.
// (2.5, 2.5) is inside U1 and U2 and gives 1; (3, 2) lies on an edge of both and gives 0; (50, 50)
// is inside slot 0 alone and gives 0 too.
TEST_F(EditorStore, ComponentAtPointNeedsStrictContainmentAndPrefersTheLowerSlot) {
  ComponentSlot& free_drawing = drawing_store.slots[0];
  free_drawing.x2 = 100;  // slot 0 is never chosen, whatever its boundary
  free_drawing.y2 = 100;
  add_component("U1", 1, 1, 3, 3);
  add_component("U2", 2, 2, 4, 4);    // overlaps U1
  add_component("U3", 9, 8, 6, 5);    // turned: x2 < x1, y2 < y1
  struct {
    float x, y;
    int16_t expected;
  } cases[] = {
      {1.5f, 1.5f, 1}, {2.5f, 2.5f, 1}, {3.5f, 3.5f, 2}, {7, 6, 3},
      {1, 2, 0},       {3, 2, 0},       {2, 1, 0},       {4, 3, 0},  // on boundary lines
      {9, 6, 0},       {50, 50, 0},     {0, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(component_at_point(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(EditorStore, DeletingTheFirstOfThreeMovesTheThirdIntoItsSlot) {
  int16_t a = add_component("A", 0, 0, 1, 1);
  add_line_entity(a, 0, 0, 1, 1, 0);
  add_text_entity(a, 0, 0, "A", 0.1f, 1);
  add_component("B", 2, 2, 3, 3);
  int16_t c = add_component("C", 4, 4, 5, 5);
  add_arc_entity(c, 0.5f, 0.5f, 0, 0, 0, 0, 0.5f, 0);
  copy_field(drawing_store.slots[c].name, NAME_CAPACITY, "third");
  drawing_store.slots[c].pin_count = 14;
  // The node's address is kept to show that the list itself is handed over, not copied.
  ArcEntity* third_arc = drawing_store.slots[c].arcs.head;

  // The last component fills the gap so that the slots stay in use from 1 up to the count without
  // holes. Indexes held from before the call can therefore name another component or none.
  delete_component(1);

  EXPECT_EQ(drawing_store.component_count, 2);
  const ComponentSlot& moved = drawing_store.slots[1];
  EXPECT_STREQ(moved.designation, "C");
  EXPECT_STREQ(moved.name, "third");
  EXPECT_EQ(moved.pin_count, 14);
  EXPECT_EQ(moved.x1, 4.0f);
  EXPECT_EQ(moved.arcs.head, third_arc);
  // C had no lines or texts, so anything found here would be left over from the deleted A.
  EXPECT_EQ(moved.lines.head, nullptr);
  EXPECT_EQ(moved.texts.head, nullptr);
  const ComponentSlot& vacated = drawing_store.slots[3];
  // The list now belongs to slot 1. A pointer left here would give it two owners, and freeing both
  // slots would free the same nodes twice.
  EXPECT_EQ(vacated.arcs.head, nullptr);
  EXPECT_EQ(vacated.arcs.tail, nullptr);
  EXPECT_STREQ(drawing_store.slots[2].designation, "B");
}

// Three of the five connections name A at one end or both. Since each removal moves the last entry
// into the gap, an upward sweep must look at the same index again: once the third is gone, the
// fourth, which also names A, stands in its place.
TEST_F(EditorStore, DeletingAComponentRemovesEveryConnectionNamingItsDesignation) {
  add_component("A", 0, 0, 1, 1);
  add_component("B", 2, 2, 3, 3);
  add_component("A", 4, 4, 5, 5);  // an allowed duplicate
  add_connection("A", 1, "B", 2);
  add_connection("B", 3, "B", 4);
  add_connection("B", 5, "A", 6);  // moved into the gap of 1, and removed in its turn
  add_connection("A", 7, "A", 8);
  add_connection("B", 9, "C", 1);

  delete_component(1);

  ASSERT_EQ(drawing_store.connection_count, 2);
  const ConnectionRecord* left[] = {&drawing_store.connections[1], &drawing_store.connections[2]};
  for (const ConnectionRecord* c : left) {
    EXPECT_STRNE(c->source_designation, "A");
    EXPECT_STRNE(c->destination_designation, "A");
    EXPECT_EQ(list_length(c->wires), 1);
  }
  // The survivors are the connections from pins 3 and 9. Their sum is checked because their order
  // depends on how the gaps were filled.
  EXPECT_EQ(drawing_store.connections[1].source_pin + drawing_store.connections[2].source_pin, 3 + 9);
  for (int i = 3; i <= 5; ++i) EXPECT_EQ(drawing_store.connections[i].wires.head, nullptr) << i;
  // The other component with the same designation stays.
  EXPECT_EQ(drawing_store.component_count, 2);
  // Slot 3 held the second A and was moved into slot 1. It stays as a component, though the
  // connections naming A are gone.
  EXPECT_STREQ(drawing_store.slots[1].designation, "A");
}

// Here the deleted entry is itself the last, so nothing may be moved into its place and the slot
// only has to be emptied. The second connection goes because its destination is B, and the first
// keeps its place.
TEST_F(EditorStore, DeletingTheLastComponentAndTheLastConnection) {
  add_component("A", 0, 0, 1, 1);
  int16_t b = add_component("B", 2, 2, 3, 3);
  add_text_entity(b, 0, 0, "B", 0.1f, 1);
  add_connection("A", 1, "A", 2);
  add_connection("A", 3, "B", 4);
  delete_component(b);
  EXPECT_EQ(drawing_store.component_count, 1);
  EXPECT_EQ(drawing_store.slots[2].texts.head, nullptr);
  EXPECT_EQ(drawing_store.connection_count, 1);
  EXPECT_EQ(drawing_store.connections[1].destination_pin, 2);
  EXPECT_EQ(drawing_store.connections[2].wires.head, nullptr);
}

TEST_F(EditorStore, RemoveConnectionMovesTheLastIntoTheGap) {
  add_connection("A", 1, "B", 1);
  add_connection("A", 2, "B", 2);
  int16_t last = add_connection("A", 3, "B", 3);
  LineEntity* last_wire = drawing_store.connections[last].wires.head;
  remove_connection(1);
  EXPECT_EQ(drawing_store.connection_count, 2);
  EXPECT_EQ(drawing_store.connections[1].source_pin, 3);
  EXPECT_EQ(drawing_store.connections[1].wires.head, last_wire);
  EXPECT_EQ(drawing_store.connections[3].wires.head, nullptr);
  // Entry 2 is now the last and entry 1 the only one after it, so these two calls cover removal
  // with nothing to move, down to an empty store.
  remove_connection(2);
  remove_connection(1);
  EXPECT_EQ(drawing_store.connection_count, 0);
  EXPECT_EQ(drawing_store.connections[1].wires.head, nullptr);
}

// A designation is reserved when it starts with V and a digit follows at once; what comes after
// does not matter, as "V0x" shows.
TEST_F(EditorStore, DesignationRules) {
  struct {
    const char* typed;
    bool reserved;
  } cases[] = {{"V7", true}, {"v7", true}, {"V0x", true}, {"v9", true}, {"VA", false},
               {"V", false}, {"AV7", false}, {"", false}, {"7V", false}};
  for (const auto& c : cases) {
    char text[DESIGNATION_CAPACITY];
    copy_field(text, DESIGNATION_CAPACITY, c.typed);
    // The rule is applied to upper case text, so "v7" is converted first and then found reserved.
    upper_case(text);
    EXPECT_EQ(designation_reserved(text), c.reserved) << c.typed;
  }

  add_component("R1", 0, 0, 1, 1);
  add_component("C2", 0, 0, 1, 1);
  add_component("R1", 0, 0, 1, 1);
  EXPECT_EQ(find_designation("R1"), 1);
  // The second argument is the slot to search after, so a caller can step through duplicates or
  // pass over a component's own slot. Starting after 2 skips C2 itself, and 0 means not found.
  EXPECT_EQ(find_designation("R1", 1), 3);
  EXPECT_EQ(find_designation("C2", 2), 0);
  EXPECT_EQ(find_designation("r1"), 0);  // exact: callers convert to upper case first
  EXPECT_EQ(find_designation("fir"), 0);  // the free drawing is no component
}

}  // namespace
