/*
 * Checks the drawing store's linked lists of lines, arcs, texts and wires: appending, unlinking,
 * freeing, resetting and reuse of freed records. The tests work on the one global drawing_store,
 * so a shared fixture resets it before each test and frees and resets it afterwards. Lists are
 * mostly judged by walking them from the head while comparing every back link, with a line's x1
 * serving as the record's identity. Allocation failures are provoked through a hook in the store
 * itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "store/store.h"

namespace {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_store_records(); }
  void TearDown() override {
    // Records are freed first, while the store's lists still lead to them; only then is the store
    // put back to its starting state for the next test.
    free_all_records();
    reset_store_records();
  }
};

// Walks the list both ways and checks every link against its neighbours.
template <class T>
std::vector<T*> checked_records(const EntityList<T>& list) {
  // The expectations do not stop the walk, so a broken back link is reported and the records are
  // still returned in forward order for the caller to compare.
  std::vector<T*> forward;
  T* previous = nullptr;
  for (T* r = list.head; r; r = r->next) {
    EXPECT_EQ(r->prev, previous);
    forward.push_back(r);
    previous = r;
  }
  // After the loop previous is the last record reached, or null for an empty list, so this also
  // demands a null tail when there is no head.
  EXPECT_EQ(list.tail, previous);
  return forward;
}

std::vector<float> line_starts(const EntityList<LineEntity>& list) {
  std::vector<float> xs;
  for (LineEntity* r : checked_records(list)) xs.push_back(r->x1);
  return xs;
}

TEST_F(StoreTest, AppendKeepsOrderAndLinksBothWays) {
  add_line_entity(0, 1, 0, 0, 0, 0);
  LineEntity* only = drawing_store.slots[0].lines.head;
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(only->prev, nullptr);
  EXPECT_EQ(only->next, nullptr);

  add_line_entity(0, 2, 0, 0, 0, DOT_AT_END);
  add_line_entity(0, 3, 0, 0, 0, DOT_AT_START | DOT_AT_END);
  EXPECT_EQ(line_starts(drawing_store.slots[0].lines), (std::vector<float>{1, 2, 3}));
  // The two dot flags are separate bits, and together they make 3.
  EXPECT_EQ(drawing_store.slots[0].lines.tail->flags, 3);
  EXPECT_EQ(list_length(drawing_store.slots[0].lines), 3);
}

TEST_F(StoreTest, EachAppendFillsItsRecordInFieldOrder) {
  // The counts are raised first so that slot 2 and connection 5, used below, are within them. Each
  // argument has its own value, so two swapped fields would show.
  drawing_store.component_count = 2;
  drawing_store.connection_count = 5;
  add_arc_entity(2, 1, 2, 3, 4, 5, 6, 7, 9);
  ArcEntity* arc = drawing_store.slots[2].arcs.head;
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ((std::vector<float>{arc->cx, arc->cy, arc->start_x, arc->start_y, arc->end_x, arc->end_y, arc->radius}),
            (std::vector<float>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(arc->tag, 9);

  add_wire_segment(5, 1, 2, 3, 4, 2);
  LineEntity* wire = drawing_store.connections[5].wires.head;
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->y2, 4);
  EXPECT_EQ(wire->flags, 2);

  // The 15 letters are cut to 11, leaving room for the terminating zero, and 257 keeps only its
  // low 8 bits: 257 - 256 = 1.
  add_text_entity(1, 0.5f, 0.25f, "ABCDEFGHIJKLMNO", 0.2f, 257);
  TextEntity* text = drawing_store.slots[1].texts.head;
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->text, "ABCDEFGHIJK");  // cut to the field
  EXPECT_EQ(text->orientation, 1);           // stored in 8 bits
  EXPECT_FLOAT_EQ(text->size, 0.2f);
}

struct UnlinkCase {
  const char* name;
  int remove;                 // index of the record taken out
  std::vector<float> remains;
};

class UnlinkTest : public StoreTest, public ::testing::WithParamInterface<UnlinkCase> {};

TEST_P(UnlinkTest, KeepsEveryLinkRight) {
  for (float x : {1.0f, 2.0f, 3.0f}) add_line_entity(0, x, 0, 0, 0, 0);
  EntityList<LineEntity>& list = drawing_store.slots[0].lines;
  // The list holds x1 = 1, 2, 3, and remove counts steps from the head: 1 step reaches the record
  // with 2, leaving 1 and 3.
  LineEntity* target = list.head;
  for (int i = 0; i < GetParam().remove; ++i) target = target->next;
  // Unlinking only takes the record out of the list; freeing it is a separate step, and must come
  // second because unlinking still needs the record's own links.
  unlink_line(&list, target);
  free_line(target);
  EXPECT_EQ(line_starts(list), GetParam().remains);
  if (list.head) {
    EXPECT_EQ(list.head->prev, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(HeadMiddleTail, UnlinkTest,
                         ::testing::Values(UnlinkCase{"head", 0, {2, 3}}, UnlinkCase{"middle", 1, {1, 3}},
                                           UnlinkCase{"tail", 2, {1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, UnlinkingTheOnlyRecordEmptiesTheList) {
  add_text_entity(0, 0, 0, "A", 1, 1);
  EntityList<TextEntity>& list = drawing_store.slots[0].texts;
  TextEntity* only = list.head;
  unlink_text(&list, only);
  free_text(only);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  add_text_entity(0, 0, 0, "B", 1, 1);  // the emptied list takes appends again
  EXPECT_EQ(list_length(list), 1);
}

TEST_F(StoreTest, ResetNamesSlotZeroAndEmptiesEverything) {
  // Slot 7 and connection 3 are filled in to show that the reset clears fields well beyond slot 0,
  // which alone gets its fixed names back.
  copy_field(drawing_store.slots[7].name, NAME_CAPACITY, "R1");
  drawing_store.slots[7].x2 = 4;
  copy_field(drawing_store.connections[3].source_designation, DESIGNATION_CAPACITY, "U1");
  drawing_store.connections[3].source_pin = 4;
  drawing_store.component_count = 7;
  drawing_store.connection_count = 3;
  free_all_records();
  reset_store_records();
  EXPECT_STREQ(drawing_store.slots[0].name, "first");
  EXPECT_STREQ(drawing_store.slots[0].designation, "fir");
  EXPECT_STREQ(drawing_store.slots[0].definition_file, "dust");
  EXPECT_STREQ(drawing_store.slots[7].name, "");
  EXPECT_EQ(drawing_store.slots[7].x2, 0.0f);
  EXPECT_STREQ(drawing_store.connections[3].source_designation, "");
  EXPECT_EQ(drawing_store.connections[3].source_pin, 0);
  EXPECT_EQ(drawing_store.component_count, 0);
  EXPECT_EQ(drawing_store.connection_count, 0);
}

TEST_F(StoreTest, AllocationFailureAddsNothingAndKeepsTheListWhole) {
  add_line_entity(0, 1, 0, 0, 0, 0);
  // The argument is the number of allocations that fail: the line with x1 = 2 is lost, while the
  // next one succeeds and must link directly behind 1.
  store_fail_allocations(1);
  add_line_entity(0, 2, 0, 0, 0, 0);
  add_line_entity(0, 3, 0, 0, 0, 0);
  EXPECT_EQ(line_starts(drawing_store.slots[0].lines), (std::vector<float>{1, 3}));
  store_fail_allocations(1);
  add_arc_entity(0, 0, 0, 0, 0, 0, 0, 1, 0);
  EXPECT_EQ(drawing_store.slots[0].arcs.head, nullptr);
  store_fail_allocations(1);
  add_text_entity(0, 0, 0, "X", 1, 1);
  EXPECT_EQ(drawing_store.slots[0].texts.head, nullptr);
}

TEST_F(StoreTest, FreeingAPopulatedStoreLeavesEmptyLists) {
  drawing_store.component_count = 2;
  drawing_store.connection_count = 1;
  // Components are numbered from 1, with slot 0 in use besides them, so a count of 2 means three
  // slots to fill and to free.
  for (int16_t s = 0; s <= 2; ++s) {
    add_line_entity(s, 0, 0, 1, 1, 0);
    add_arc_entity(s, 0, 0, 0, 0, 0, 0, 1, 0);
    add_text_entity(s, 0, 0, "T", 1, 1);
  }
  add_wire_segment(1, 0, 0, 1, 1, 0);
  free_all_records();
  for (int s = 0; s <= 2; ++s) {
    EXPECT_EQ(drawing_store.slots[s].lines.head, nullptr);
    EXPECT_EQ(drawing_store.slots[s].arcs.head, nullptr);
    EXPECT_EQ(drawing_store.slots[s].texts.head, nullptr);
  }
  EXPECT_EQ(drawing_store.connections[1].wires.head, nullptr);
}

TEST_F(StoreTest, FreedRecordsComeBackWithoutDisturbingTheLiveOnes) {
  // More records than one block holds, interleaved over two slots; freeing
  // one slot and filling it again must reuse only what was freed, handing
  // out cleared records.
  drawing_store.component_count = 1;
  std::vector<float> kept;
  // Even numbers go to slot 0 and odd ones to slot 1, 1250 lines each, so the records of the two
  // lists alternate in the order they were handed out.
  for (int i = 0; i < 2500; ++i) {
    add_line_entity(static_cast<int16_t>(i % 2), static_cast<float>(i), 0, 0, 0, DOT_AT_END);
    if (i % 2 == 1) kept.push_back(static_cast<float>(i));
  }
  free_lines(&drawing_store.slots[0].lines);
  LineEntity* single = drawing_store.slots[1].lines.head;
  unlink_line(&drawing_store.slots[1].lines, single);
  free_line(single);
  // The record just unlinked was the head of slot 1, the line with x1 = 1, so the expected list
  // loses its first entry too.
  kept.erase(kept.begin());
  std::vector<float> refilled;
  // 1251 records were freed by now, 1250 from slot 0 and one from slot 1, so 1300 appends use up
  // all of them and need 49 more. Negative values tell the new lines from the old.
  for (int i = 0; i < 1300; ++i) {
    add_line_entity(0, static_cast<float>(-i), 0, 0, 0, 0);
    refilled.push_back(static_cast<float>(-i));
  }
  EXPECT_EQ(line_starts(drawing_store.slots[1].lines), kept);
  EXPECT_EQ(line_starts(drawing_store.slots[0].lines), refilled);
  // The earlier lines all carried DOT_AT_END, so a flag left over in a reused record would show
  // here.
  for (LineEntity* r = drawing_store.slots[0].lines.head; r; r = r->next) ASSERT_EQ(r->flags, 0);

  // Lists outside the store work the same way. Appending the same local text twice must give two
  // records of their own, which the caller has to free, as this list is not part of drawing_store.
  EntityList<TextEntity> detached;
  TextEntity text = {};
  text.size = 2;
  copy_field(text.text, TEXT_CAPACITY, "U1");
  ASSERT_TRUE(append_text_copy(&detached, text));
  ASSERT_TRUE(append_text_copy(&detached, text));
  ASSERT_EQ(checked_records(detached).size(), 2u);
  EXPECT_STREQ(detached.tail->text, "U1");
  free_texts(&detached);
  EXPECT_EQ(detached.head, nullptr);
}

}  // namespace
