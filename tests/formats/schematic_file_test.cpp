/*
 * Saves the global drawing with format_schematic and loads it with parse_schematic, then checks
 * the text, the store and the returned result. The usual path is to build or load a drawing, save
 * it, empty the store, read the text back and save again: two equal texts show that nothing
 * shifted or got lost. Damaged, cut and oversized input goes through the same functions, and a
 * false result still leaves whatever was read in the store. The tests share drawing_store,
 * view_window and snap_value, so free_all_records and clear_drawing come before each new load
 * within a test, except where appending is the point.
 */
#include "formats/schematic_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing_fixture.h"

namespace {

using SchematicFile = DrawingTest;

// The order is view corners, snap, component count, then slot 0 with three strings, two integers,
// four reals and its line, arc and text counts, and last the connection count. Slot 0 is written
// even when there are no components.
const char* const EMPTY_FILE =
    "0.000  0.000  8.089  6.063\r\n"
    "0.000\r\n"
    "0\r\n"
    "first\r\n"
    "fir\r\n"
    "dust\r\n"
    "0  0\r\n"
    "0.000  0.000  0.000  0.000\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n";

// The store after a read: every list linked both ways and ending at its tail,
// nothing beyond the counts, every field terminated inside its width.
template <class T>
void expect_well_linked(const EntityList<T>& list) {
  // Starting from null also covers the empty list: the loop does not run, and the tail must then
  // be null as well.
  const T* previous = nullptr;
  for (const T* r = list.head; r; r = r->next) {
    ASSERT_EQ(r->prev, previous);
    previous = r;
  }
  ASSERT_EQ(list.tail, previous);
}

// memchr stops at the capacity, so a field without a terminator gives false instead of a read into
// the next field.
bool terminated(const char* field, int capacity) { return std::memchr(field, '\0', capacity) != nullptr; }

void expect_consistent_store() {
  const DrawingStore& store = drawing_store;
  ASSERT_GE(store.component_count, 0);
  ASSERT_LE(store.component_count, MAX_COMPONENTS);
  ASSERT_GE(store.connection_count, 0);
  ASSERT_LE(store.connection_count, MAX_CONNECTIONS);
  // The loop covers the whole table, not just the slots in use. Slot 0 is the free drawing and is
  // not counted, so with a count of 2 slots 0 to 2 may hold entities and those from 3 on must have
  // empty lists.
  for (int i = 0; i < SLOT_COUNT; ++i) {
    const ComponentSlot& slot = store.slots[i];
    EXPECT_TRUE(terminated(slot.name, NAME_CAPACITY));
    EXPECT_TRUE(terminated(slot.designation, DESIGNATION_CAPACITY));
    EXPECT_TRUE(terminated(slot.definition_file, DEFINITION_FILE_CAPACITY));
    expect_well_linked(slot.lines);
    expect_well_linked(slot.arcs);
    expect_well_linked(slot.texts);
    for (const TextEntity* t = slot.texts.head; t; t = t->next) EXPECT_TRUE(terminated(t->text, TEXT_CAPACITY));
    if (i > store.component_count) {
      EXPECT_EQ(slot.lines.head, nullptr) << "slot " << i;
      EXPECT_EQ(slot.arcs.head, nullptr) << "slot " << i;
      EXPECT_EQ(slot.texts.head, nullptr) << "slot " << i;
    }
  }
  // Connections are numbered from 1, so entry 0 is left out and the entries in use run from 1 to
  // connection_count.
  for (int i = 1; i < CONNECTION_TABLE; ++i) {
    const ConnectionRecord& c = store.connections[i];
    EXPECT_TRUE(terminated(c.source_designation, DESIGNATION_CAPACITY));
    EXPECT_TRUE(terminated(c.destination_designation, DESIGNATION_CAPACITY));
    expect_well_linked(c.wires);
    if (i > store.connection_count) {
      EXPECT_EQ(c.wires.head, nullptr) << "connection " << i;
    }
  }
}

// A drawing with every kind of record: free drawing, two components and a
// connection, with values that need rounding and signs.
void build_full_drawing() {
  add_line_entity(0, 1.23456f, -0.5f, 3, 1, 0);
  add_line_entity(0, 0, 0, 2, 2, DOT_AT_START | DOT_AT_END);
  // A circle is an arc whose start and end are the same point. The radius is passed after the
  // points here, but the file has it third, right after the centre.
  add_arc_entity(0, 4, 3, 4.5f, 3, 4.5f, 3, 0.5f, 0);     // circle
  add_arc_entity(0, 1, 1, 2, 1, 1, 0, 1, 5);               // arc, tag carried
  add_text_entity(0, 1, 1, "Hello", 0.2f, 1);
  add_text_entity(0, 2, 1, "VERT", 0.25f, 0);
  add_text_entity(0, 3, 1, "\xd2" "ST", 0.2f, 1);          // overbarred R
  place_component(1, "7400", "U1", 14, 2, 2.5f, 3.25f);
  add_line_entity(1, 0, 0, 1, 0, 1);
  add_text_entity(1, 0.1f, 0.1f, "U1", 0.1f, 1);
  place_component(2, "resistor", "R1", 2, 6, -1.0f, 0.001f);
  add_arc_entity(2, 0.5f, 0.5f, 0.75f, 0.5f, 0.5f, 0.25f, 0.25f, 0);
  // 255 is the highest pin that fits a byte. It must be written as 255 and not as -1, which a
  // signed byte would give.
  add_connection(1, "U1", 3, "R1", 255);
  add_wire_segment(1, 3.5f, 4, 3.5f, 5, 2);
  add_wire_segment(1, 3.5f, 5, 0, 5, 0);
  snap_value = 0.125f;
  view_window.origin_x = -1.5f;
  view_window.origin_y = 0.25f;
}

TEST_F(SchematicFile, EmptyDrawingIsTwelveLines) { EXPECT_EQ(format_schematic(), EMPTY_FILE); }

// A scale of 79 makes the window 639 / 79 = 8.0886 wide, which the file rounds to 8.089. Reading
// computes 639 / 8.089, about 78.996, so a loaded view differs slightly from the one that was
// saved.
TEST_F(SchematicFile, ViewComesBackFromTheRoundedViewLine) {
  ASSERT_TRUE(parse_schematic(EMPTY_FILE, std::strlen(EMPTY_FILE)));
  EXPECT_FLOAT_EQ(view_window.scale_x, 639.0f / 8.089f);
  EXPECT_FLOAT_EQ(view_window.scale_y, 479.0f / 6.063f);
  EXPECT_NE(view_window.scale_x, 79.0f);
  EXPECT_EQ(view_window.origin_x, 0.0f);
  EXPECT_EQ(drawing_store.component_count, 0);
  EXPECT_STREQ(drawing_store.slots[0].designation, "fir");
}

TEST_F(SchematicFile, RoundTripKeepsEveryFieldToThreeDecimals) {
  build_full_drawing();
  const std::string saved = format_schematic();
  // A few fields as written: rounding, the sign, the radius third, the tag,
  // the signed pad code and the unsigned pin.
  EXPECT_NE(saved.find("\r\n1.235  -0.500  3.000  1.000  0\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n4.000  3.000  0.500  4.500  3.000  4.500  3.000  0\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n1.000  1.000  1.000  2.000  1.000  1.000  0.000  5\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n3.000  1.000  0.200  1\r\n\xd2" "ST\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n7400\r\nU1\r\ndip14.def\r\n14  2\r\n2.500  3.250  3.500  5.250\r\n"),
            std::string::npos);
  EXPECT_NE(saved.find("\r\nU1\r\nR1\r\n3  255\r\n2\r\n3.500  4.000  3.500  5.000  2\r\n"), std::string::npos);
  // The view line holds two corners, not an origin and a size: -1.5 + 8.0886 gives 6.589 and 0.25
  // + 6.0633 gives 6.313. The 36 characters are the 29 of this line and the 7 of the snap line.
  EXPECT_EQ(saved.substr(0, 36), "-1.500  0.250  6.589  6.313\r\n0.125\r\n");

  // Without emptying the store the read would append to the free drawing already there, and the
  // second save would hold its entities twice.
  free_all_records();
  clear_drawing();
  ASSERT_TRUE(parse_schematic(saved.data(), saved.size()));
  expect_consistent_store();
  // Values were rounded by the first save, so the second must repeat it byte for byte: 1.23456
  // became 1.235 and stays 1.235.
  EXPECT_EQ(format_schematic(), saved);
  EXPECT_EQ(drawing_store.component_count, 2);
  EXPECT_EQ(drawing_store.connection_count, 1);
  const LineEntity* first = drawing_store.slots[0].lines.head;
  EXPECT_FLOAT_EQ(first->x1, 1.235f);
  EXPECT_FLOAT_EQ(first->y1, -0.5f);
  EXPECT_EQ(first->next->flags, DOT_AT_START | DOT_AT_END);
  EXPECT_EQ(drawing_store.slots[0].arcs.head->next->tag, 5);
  EXPECT_EQ(drawing_store.slots[0].texts.tail->text[0], '\xd2');
  EXPECT_EQ(drawing_store.slots[0].texts.head->next->orientation, 0);
  EXPECT_EQ(drawing_store.slots[2].pad_size_code, 6);
  EXPECT_FLOAT_EQ(drawing_store.slots[2].y1, 0.001f);
  EXPECT_EQ(drawing_store.connections[1].destination_pin, 255);
  EXPECT_FLOAT_EQ(snap_value, 0.125f);
  EXPECT_FLOAT_EQ(view_window.origin_x, -1.5f);
}

TEST_F(SchematicFile, ReadingAppendsToTheFreeDrawing) {
  add_line_entity(0, 9, 9, 8, 8, 0);
  // The empty file ends in four counts of three bytes each, so 12 bytes from the end is the line
  // count of slot 0. It is replaced by a count of 1 and one line record.
  const std::string file = std::string(EMPTY_FILE).replace(std::strlen(EMPTY_FILE) - 12, 3, "1\r\n1 2 3 4 0\r\n");
  ASSERT_TRUE(parse_schematic(file.data(), file.size()));
  ASSERT_EQ(list_length(drawing_store.slots[0].lines), 2);
  EXPECT_EQ(drawing_store.slots[0].lines.head->x1, 9);
  EXPECT_EQ(drawing_store.slots[0].lines.tail->x1, 1);
}

// Bare LF line ends and single blanks between fields are accepted too. An empty line before a
// string is skipped and does not count as an empty string, while inner and trailing blanks stay in
// the text.
TEST_F(SchematicFile, StringLinesLoseLeadingBlanksAndSkipEmptyLines) {
  const std::string file =
      "0 0 8 6\n0\n0\n   lead\n\n\nfir\ndust\n0 0\n0 0 0 0\n0\n0\n1\n1 1 0.2 1\n\n  two  words \n0\n";
  ASSERT_TRUE(parse_schematic(file.data(), file.size()));
  EXPECT_STREQ(drawing_store.slots[0].name, "lead");
  EXPECT_STREQ(drawing_store.slots[0].designation, "fir");
  ASSERT_NE(drawing_store.slots[0].texts.head, nullptr);
  EXPECT_STREQ(drawing_store.slots[0].texts.head->text, "two  words ");
}

// Every prefix of a good file is read without going past it, leaves the
// store consistent, and is reported incomplete unless it holds the last
// number.
TEST_F(SchematicFile, EveryTruncationIsReadSafely) {
  build_full_drawing();
  const std::string saved = format_schematic();
  // The file ends with the flags of the second wire, a single 0. As that number has one digit, no
  // prefix can end inside it and pass for complete.
  const size_t last_digit = saved.find_last_not_of("\r\n");
  // Length 0 is part of the sweep; the data pointer of an empty vector may be null, so the parser
  // must rely on the size.
  for (size_t length = 0; length <= saved.size(); ++length) {
    free_all_records();
    clear_drawing();
    // A copy of exactly the prefix, so a read past it is a sanitizer report.
    std::vector<char> prefix(saved.begin(), saved.begin() + static_cast<long>(length));
    bool complete = parse_schematic(prefix.data(), prefix.size());
    EXPECT_EQ(complete, length > last_digit) << "length " << length;
    expect_consistent_store();
    // An ASSERT in a helper leaves just the helper, so the test has to stop itself here or it
    // would repeat the failure for the remaining lengths.
    if (HasFatalFailure()) return;
  }
}

// The counts are those the store should hold after parse_schematic has returned false.
struct DamagedFile {
  const char* what;
  const char* text;
  int components;   // counts afterwards
  int connections;
};

// Three slots' worth: slot 0 with one line, slot 1 with one text.
#define VIEW_AND_SNAP "0.000  0.000  8.000  6.000\r\n0.000\r\n"
// These are macros so that the pieces join with the literals around them into one string at
// compile time.
#define SLOT0 "first\r\nfir\r\ndust\r\n0  0\r\n0 0 0 0\r\n1\r\n1 1 2 2 0\r\n0\r\n0\r\n"
#define SLOT1 "7400\r\nU1\r\ndip14.def\r\n14  2\r\n1 1 2 3\r\n0\r\n0\r\n1\r\n0.1 0.1 0.1 1\r\nU1\r\n"

TEST_F(SchematicFile, DamagedFilesAreReadAsFarAsTheyGo) {
  // The counts follow what was found, not what the file claims: 5000 slots announced and two
  // written give one component, as slot 0 does not count. A record counts once its first string
  // has been read, so a second connection that ends after U1 still makes two, and a component with
  // the refused pad code 9 still makes one.
  const DamagedFile cases[] = {
      {"text for a count", VIEW_AND_SNAP "one\r\n" SLOT0 "0\r\n", 0, 0},
      {"text in a line record", VIEW_AND_SNAP "0\r\n" "first\r\nfir\r\ndust\r\n0  0\r\n0 0 0 0\r\n1\r\n1 x 2 2 0\r\n",
       0, 0},
      {"more slots than the table", VIEW_AND_SNAP "5000\r\n" SLOT0 SLOT1, 1, 0},
      {"more slots than written", VIEW_AND_SNAP "3\r\n" SLOT0 SLOT1, 1, 0},
      {"negative slot count", VIEW_AND_SNAP "-2\r\n" SLOT0 "0\r\n", 0, 0},
      {"more connections than the table", VIEW_AND_SNAP "1\r\n" SLOT0 SLOT1 "1800\r\nU1\r\nU1\r\n1  2\r\n0\r\n", 1, 1},
      {"connection cut in its designations", VIEW_AND_SNAP "1\r\n" SLOT0 SLOT1 "2\r\nU1\r\nU1\r\n1  2\r\n0\r\nU1\r\n",
       1, 2},
      {"pin beyond a byte", VIEW_AND_SNAP "1\r\n" SLOT0 SLOT1 "1\r\nU1\r\nU1\r\n300  2\r\n0\r\n", 1, 1},
      {"pad code beyond the table", VIEW_AND_SNAP "1\r\n" SLOT0 "7400\r\nU1\r\nd\r\n14  9\r\n", 1, 0},
      {"huge entity count", VIEW_AND_SNAP "0\r\n" "first\r\nfir\r\ndust\r\n0  0\r\n0 0 0 0\r\n2000000000\r\n1 1 2 2 0\r\n",
       0, 0},
      {"not a number", VIEW_AND_SNAP "0\r\n" "first\r\nfir\r\ndust\r\n0  0\r\nnan 0 0 0\r\n", 0, 0},
      {"real beyond a float", VIEW_AND_SNAP "0\r\n" "first\r\nfir\r\ndust\r\n0  0\r\n0 0 1e39 0\r\n", 0, 0},
      {"binary rubbish", "\x01\x02\xff\xfe\r\n\x80", 0, 0},
      {"empty", "", 0, 0},
  };
  for (const DamagedFile& c : cases) {
    SCOPED_TRACE(c.what);
    free_all_records();
    clear_drawing();
    // The terminator is left out of the copy, so the parser has nothing but the size to tell it
    // where the data ends.
    std::vector<char> data(c.text, c.text + std::strlen(c.text));
    EXPECT_FALSE(parse_schematic(data.data(), data.size()));
    expect_consistent_store();
    EXPECT_EQ(drawing_store.component_count, c.components);
    EXPECT_EQ(drawing_store.connection_count, c.connections);
  }
}

// Whatever a load leaves in the store, a save writes a file that reads back
// whole into the same drawing: a record cut off after its first string line
// is completed with a stand-in rather than written with empty lines, and a
// view line too thin for the file's three decimals is not taken.
struct SavedAfterDamage {
  const char* what;
  const char* text;
  // A fragment that must appear in the save made after the damaged load.
  const char* expected_in_save;
};

TEST_F(SchematicFile, WhatADamagedFileLeavesSavesAndReadsBackTheSame) {
  // A component or connection gets ? for each missing string and 0 for its missing numbers, while
  // the free drawing falls back to fir and dust. In the last two cases opposite edges would print
  // alike: 2 and 2.0004 both become 2.000, so the line would read back without width. The view
  // left by clear_drawing is saved instead.
  const SavedAfterDamage cases[] = {
      {"component cut after its name", VIEW_AND_SNAP "1\r\n" SLOT0 "7400\r\n", "\r\n7400\r\n?\r\n?\r\n0  0\r\n"},
      {"component cut after its designation", VIEW_AND_SNAP "1\r\n" SLOT0 "7400\r\nU1\r\n",
       "\r\n7400\r\nU1\r\n?\r\n"},
      {"free drawing cut after its name", VIEW_AND_SNAP "0\r\nsheet\r\n", "\r\nsheet\r\nfir\r\ndust\r\n"},
      {"connection cut after its source", VIEW_AND_SNAP "1\r\n" SLOT0 SLOT1 "1\r\nU1\r\n", "\r\nU1\r\n?\r\n0  0\r\n0\r\n"},
      {"window 1e-14 high", "0 0 8 0.00000000000001\r\n0\r\n0\r\n" SLOT0 "0\r\n", "0.000  0.000  8.089  6.063\r\n"},
      {"window thinner than a thousandth", "2 3 2.0004 9\r\n0\r\n0\r\n" SLOT0 "0\r\n",
       "0.000  0.000  8.089  6.063\r\n"},
  };
  for (const SavedAfterDamage& c : cases) {
    SCOPED_TRACE(c.what);
    free_all_records();
    clear_drawing();
    EXPECT_FALSE(parse_schematic(c.text, std::strlen(c.text)));
    const std::string saved = format_schematic();
    EXPECT_NE(saved.find(c.expected_in_save), std::string::npos) << saved;
    // The reader skips empty lines, so one standing for an empty string would make it take the
    // following line as that string.
    EXPECT_EQ(saved.find("\r\n\r\n"), std::string::npos) << saved;
    free_all_records();
    clear_drawing();
    ASSERT_TRUE(parse_schematic(saved.data(), saved.size())) << saved;
    expect_consistent_store();
    EXPECT_EQ(format_schematic(), saved);
  }
}

// Strings the drawing can hold but the file cannot give back as they are (a
// text of blanks only, a leading blank, an empty field) are written as the
// reader takes them, so that nothing after them is read one line off.
TEST_F(SchematicFile, StringsTheReaderWouldSkipAreWrittenAsItReadsThem) {
  // Written as it is, the blank text would be skipped and the next record, 2.000  1.000  0.200  1,
  // taken as its string. It is saved as ? instead, and " AB" as AB. A tab counts as a blank too,
  // so the designation below comes back as U1.
  add_text_entity(0, 1, 1, "   ", 0.2f, 1);
  add_text_entity(0, 2, 1, " AB", 0.2f, 1);
  place_component(1, "", "\tU1", 2, 0, 1, 1);
  add_connection(1, "", 1, "U1", 2);
  add_wire_segment(1, 1, 1, 2, 2, 0);
  const std::string saved = format_schematic();
  EXPECT_NE(saved.find("1.000  1.000  0.200  1\r\n?\r\n2.000  1.000  0.200  1\r\nAB\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("\r\n\r\n"), std::string::npos) << saved;
  free_all_records();
  clear_drawing();
  ASSERT_TRUE(parse_schematic(saved.data(), saved.size()));
  EXPECT_EQ(format_schematic(), saved);
  ASSERT_EQ(list_length(drawing_store.slots[0].texts), 2);
  EXPECT_STREQ(drawing_store.slots[0].texts.head->text, "?");
  EXPECT_STREQ(drawing_store.slots[0].texts.tail->text, "AB");
  EXPECT_STREQ(drawing_store.slots[1].name, "?");
  EXPECT_STREQ(drawing_store.slots[1].designation, "U1");
  ASSERT_EQ(drawing_store.connection_count, 1);
  EXPECT_STREQ(drawing_store.connections[1].source_designation, "?");
  EXPECT_STREQ(drawing_store.connections[1].destination_designation, "U1");
  EXPECT_EQ(drawing_store.connections[1].destination_pin, 2);
  EXPECT_EQ(list_length(drawing_store.connections[1].wires), 1);
}

// A view the reader takes is one that a save writes back as a line that
// reads as the same view.
TEST_F(SchematicFile, ATakenViewSavesAsALineThatReadsTheSame) {
  // 0.001 is the narrowest width that three decimals can show. Near 100000 floats lie 0.0078125
  // apart, so 100000.01 is held as 100000.0078125, a single step from the left edge. 1e-30 is
  // saved as 0.000.
  const char* views[] = {"0 0 8 6", "-1.5 0.25 6.589 6.313", "0 0 0.001 0.001", "100000 100000 100000.01 100000.01",
                         "1e-30 0 1 1"};
  for (const char* view : views) {
    SCOPED_TRACE(view);
    free_all_records();
    clear_drawing();
    const std::string file = std::string(view) + "\r\n0\r\n0\r\n" SLOT0 "0\r\n";
    ASSERT_TRUE(parse_schematic(file.data(), file.size()));
    // This has to be a copy, as the second load overwrites view_window.
    const ViewWindow read = view_window;
    const std::string saved = format_schematic();
    free_all_records();
    clear_drawing();
    ASSERT_TRUE(parse_schematic(saved.data(), saved.size()));
    EXPECT_EQ(format_schematic(), saved);
    // Half a thousandth is the most that rounding to three decimals can move the origin.
    EXPECT_NEAR(view_window.origin_x, read.origin_x, 0.0005f);
    // The scale is compared as a ratio because it runs from about 80 for a window 8 wide to 639000
    // for one 0.001 wide, where a fixed tolerance would not suit both.
    EXPECT_NEAR(view_window.scale_x / read.scale_x, 1.0f, 0.5f);
  }
}

// The fields keep 15, 5, 14 and 11 characters of the name, designation, definition file and text.
// U1234567 is cut to U1234 in the component and in the connection alike, so the two still match.
TEST_F(SchematicFile, OversizedFieldsAreCutAndReported) {
  const std::string file = VIEW_AND_SNAP "1\r\n" SLOT0
      "a name far longer than fifteen\r\nU1234567\r\na-definition-file-name.def\r\n14  2\r\n1 1 2 3\r\n0\r\n0\r\n"
      "1\r\n0.1 0.1 0.1 1\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"
      "1\r\nU1234567\r\nR1\r\n1  2\r\n0\r\n";
  // A cut string makes the result false but does not stop the reading, unlike a value that cannot
  // be read.
  EXPECT_FALSE(parse_schematic(file.data(), file.size()));
  expect_consistent_store();
  const ComponentSlot& slot = drawing_store.slots[1];
  EXPECT_STREQ(slot.name, "a name far long");
  EXPECT_STREQ(slot.designation, "U1234");
  EXPECT_STREQ(slot.definition_file, "a-definition-f");
  ASSERT_NE(slot.texts.head, nullptr);
  EXPECT_STREQ(slot.texts.head->text, "ABCDEFGHIJK");
  // Everything after the long strings was still read.
  EXPECT_EQ(drawing_store.connection_count, 1);
  EXPECT_STREQ(drawing_store.connections[1].source_designation, "U1234");
  EXPECT_STREQ(drawing_store.connections[1].destination_designation, "R1");
}

// The left and right edges are both 1, so the width is 0 and no scale can be computed from it.
// Nothing of such a line is taken, not even its origin.
TEST_F(SchematicFile, AViewWithoutAreaKeepsTheView) {
  const std::string file = "1 1 1 5\r\n0\r\n0\r\n" SLOT0 "0\r\n";
  ViewWindow before = view_window;
  EXPECT_FALSE(parse_schematic(file.data(), file.size()));
  EXPECT_EQ(view_window.scale_x, before.scale_x);
  EXPECT_EQ(view_window.origin_x, before.origin_x);
  EXPECT_EQ(list_length(drawing_store.slots[0].lines), 1);  // the rest is still read
}

}  // namespace
