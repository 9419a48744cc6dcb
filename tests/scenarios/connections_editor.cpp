// Nconnections > Make Connection: entering connections by pointing into
// components, the pin checks, pin texts, wires, editing, deleting and
// searching, and a connection's way through the files.
#include <gtest/gtest.h>

#include <string>

#include "scenarios/components_fixture.h"
#include "store/store.h"
#include "support/scenario.h"

namespace {

using namespace components_fixture;

// Drives the connection editor with scripted keys and world clicks, then checks what is left in
// the global drawing_store, on the final screen or in the written files. A test starts from a
// schematic written to a temporary folder, or builds one through the menus, and hands the whole
// script to run_in_process; the store is read only after that call. A script is a plain sequence
// of answers, so one key too many or too few shifts the replies to the prompts after it.
// Components and connections are both numbered from 1; slot 0 belongs to the drawing itself.
const char* const OPEN_EDITOR = "key Space\nmenu Nconnections > Make Connection\n";

// U1 and U2 overlap in (2, 2)-(3, 3); U3 is turned, its x2 and y2 below x1 and y1.
const std::vector<Part> PARTS = {{"U1", 4, 1, 1, 3, 3}, {"U2", 2, 2, 2, 4, 4}, {"U3", 3, 7, 4, 5, 2}};

// Turns {{1, 2}, {2.5f, 2.5f}} into the lines "wclick 1 2" and "wclick 2.5 2.5". The order counts:
// the component picks take the source before the destination, and the wire prompt takes points in
// pairs, start then end.
std::string clicks(std::initializer_list<std::pair<float, float>> points) {
  std::string s;
  for (const auto& p : points) s += point("wclick", p.first, p.second);
  return s;
}

// Mixes wrong clicks and wrong pin numbers into one entry. The editor has to stay at the same
// prompt after a refusal, or the rest of the script would answer the wrong questions and the
// stored record would differ.
TEST(ConnectionEntry, PointsIntoComponentsAndChecksThePins) {
  TempDir dir;
  auto args = load_at_start(dir, PARTS);
  // A pick counts only strictly inside a boundary: x = 1 is U1's edge and (3, 1) its corner. Where
  // U1 and U2 overlap, the lower slot wins. U3 runs from (7, 4) back to (5, 2), so (6, 3) is found
  // only if the comparison copes with corners in either order.
  std::string script = std::string(OPEN_EDITOR) + "key A\n" +
                       clicks({{1, 2}, {2.5f, 2.5f}}) +  // on U1's boundary line: nothing; then inside both: U1
                       clicks({{3, 1}, {6, 3}}) +        // on U1's boundary again; then inside the turned U3
                       "type 0\nkey Enter\ntype 5\nkey Enter\ntype 3\nkey Enter\n" +  // 0 and 5 refused on U1
                       "key Esc\n" +                                                  // no pin text
                       "type 4\nkey Enter\ntype 2\nkey Enter\n" +                     // U3 has 3 pins
                       "key Esc\n" + "key Enter\n" +                                  // Is this Okay? Yes
                       clicks({{2.5f, 2.5f}, {6, 2.5f}, {6, 2.5f}, {6, 3}}) + "key Esc\n" +
                       "key Esc\n";  // no other connection
  ASSERT_EQ(run_in_process(dir.path(), script, args), 0);

  // Stops the test here on a wrong count, since the record at index 1 means nothing unless a
  // connection was stored.
  ASSERT_EQ(drawing_store.connection_count, 1);
  const ConnectionRecord& c = drawing_store.connections[1];
  EXPECT_STREQ(c.source_designation, "U1");
  EXPECT_EQ(c.source_pin, 3);
  EXPECT_STREQ(c.destination_designation, "U3");
  EXPECT_EQ(c.destination_pin, 2);
  // Four points make two wires, (2.5, 2.5)-(6, 2.5) and (6, 2.5)-(6, 3). New wires go to the tail,
  // so the head is the first one drawn.
  ASSERT_EQ(list_length(c.wires), 2);
  EXPECT_EQ(c.wires.head->x1, 2.5f);
  EXPECT_EQ(c.wires.head->x2, 6.0f);
  EXPECT_EQ(c.wires.tail->x1, 6.0f);
  EXPECT_EQ(c.wires.tail->y2, 3.0f);
  // Escape at both pin text positions must leave the three components without any text.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(drawing_store.slots[i].texts.head, nullptr) << i;
  EXPECT_TRUE(screen_contains("Connection Number:           1"));
  EXPECT_TRUE(screen_contains("B) Source pin number:        3"));
  EXPECT_TRUE(screen_contains("C) Destination designation:  U3"));
}

// The pin texts go into the component slots while the entry is still being made, before the
// closing question. Answering No therefore drops the connection but does not take the texts back.
TEST(ConnectionEntry, NoAtTheQuestionKeepsThePinTextsAndRecordsNothing) {
  TempDir dir;
  auto args = load_at_start(dir, PARTS);
  // After a pin number the editor asks for the text's position and then its scale. For the source,
  // 2 and 0 are refused as scales and 0.1 is taken; the next 2 is already the destination's pin
  // number.
  std::string script = std::string(OPEN_EDITOR) + "key A\n" + clicks({{2.5f, 2.5f}, {6, 3}}) +
                       "type 1\nkey Enter\n" + clicks({{1.5f, 1.5f}}) +
                       "type 2\nkey Enter\ntype 0\nkey Enter\ntype 0.1\nkey Enter\n" +  // scales above 1 and 0 refused
                       "type 2\nkey Enter\n" + clicks({{6.5f, 3.5f}}) + "type 0.25\nkey Enter\n" +
                       "key Esc\n" +  // No
                       "key Esc\n";   // Escape at the source pick ends the entering
  ASSERT_EQ(run_in_process(dir.path(), script, args), 0);

  EXPECT_EQ(drawing_store.connection_count, 0);
  const TextEntity* source_text = drawing_store.slots[1].texts.head;
  ASSERT_NE(source_text, nullptr);
  EXPECT_STREQ(source_text->text, "1");
  // The click at (1.5, 1.5) less U1's first corner (1, 1). Quarter units have no rounding in a
  // float, so exact comparison works.
  EXPECT_EQ(source_text->x, 0.5f);
  EXPECT_EQ(source_text->y, 0.5f);
  EXPECT_EQ(source_text->size, 0.1f);
  EXPECT_EQ(source_text->orientation, 1);
  const TextEntity* destination_text = drawing_store.slots[3].texts.head;
  ASSERT_NE(destination_text, nullptr);
  EXPECT_STREQ(destination_text->text, "2");
  EXPECT_EQ(destination_text->x, -0.5f);  // relative to U3's first corner (7, 4)
  EXPECT_EQ(destination_text->y, -0.5f);
  EXPECT_EQ(destination_text->size, 0.25f);
  EXPECT_EQ(drawing_store.slots[2].texts.head, nullptr);
  EXPECT_TRUE(screen_contains("No connection data has been entered yet."));
}

// On a component with zero pins neither 1 nor 0 can pass the pin check, so Escape is the way out.
// The further Escapes then back out of the picks until the editor shows its empty state.
TEST(ConnectionEntry, AComponentWithoutPinsTakesNoPinNumber) {
  TempDir dir;
  auto args = load_at_start(dir, {{"U1", 0, 1, 1, 3, 3}, {"U2", 2, 4, 1, 6, 3}});
  std::string script = std::string(OPEN_EDITOR) + "key A\n" + clicks({{2, 2}, {5, 2}}) +
                       "type 1\nkey Enter\ntype 0\nkey Enter\nkey Esc\n" +  // back to the destination pick
                       "key Esc\nkey Esc\n";
  ASSERT_EQ(run_in_process(dir.path(), script, args), 0);
  EXPECT_EQ(drawing_store.connection_count, 0);
  EXPECT_TRUE(screen_contains("No connection data has been entered yet."));
}

TEST(ConnectionEditor, DeletingConnectionOneOfOne) {
  TempDir dir;
  auto args = load_at_start(dir, PARTS, {{"U1", 1, "U2", 2}});
  ASSERT_EQ(run_in_process(dir.path(), std::string(OPEN_EDITOR) + "key d\nkey Y\n", args), 0);
  EXPECT_EQ(drawing_store.connection_count, 0);
  // Besides lowering the count, deleting has to empty the record's wire list.
  EXPECT_EQ(drawing_store.connections[1].wires.head, nullptr);
  EXPECT_TRUE(screen_contains("No connection data has been entered yet."));
  EXPECT_TRUE(screen_contains("A)enter new data  N) end: "));
  // With no records left, the shorter menu replaces the record display.
  EXPECT_FALSE(screen_contains("Connection Number:"));
}

// The editor opens on record 1, and the N shows that a declined deletion changes nothing. The
// confirmed one fills place 1 with record 3, so the order of the connections is not kept:
// destination pins 1, 2, 3 become 3, 2.
TEST(ConnectionEditor, DeletingMovesTheLastIntoThePlace) {
  TempDir dir;
  auto args = load_at_start(dir, PARTS, {{"U1", 1, "U2", 1}, {"U1", 2, "U2", 2}, {"U2", 1, "U3", 3}});
  ASSERT_EQ(run_in_process(dir.path(), std::string(OPEN_EDITOR) + "key D\nkey N\nkey D\nkey Y\n", args), 0);
  ASSERT_EQ(drawing_store.connection_count, 2);
  EXPECT_EQ(drawing_store.connections[1].destination_pin, 3);
  EXPECT_EQ(drawing_store.connections[2].source_pin, 2);
  // The vacated last place must not go on holding the wires of the record that moved.
  EXPECT_EQ(drawing_store.connections[3].wires.head, nullptr);
}

// The keys follow the E that opens editing; the message is what the screen must show when they run
// out.
struct EditCase {
  const char* keys;
  const char* message;
};

class ConnectionEditChecks : public ::testing::TestWithParam<EditCase> {};

// The script stops while the refusal is still on the screen, so both the message and the reentry
// hint can be read. The record must still hold its loaded values at that point.
TEST_P(ConnectionEditChecks, RefuseWhatDoesNotExist) {
  TempDir dir;
  auto args = load_at_start(dir, PARTS, {{"U1", 1, "U2", 2}});
  ASSERT_EQ(run_in_process(dir.path(), std::string(OPEN_EDITOR) + "key E\n" + GetParam().keys, args), 0);
  EXPECT_TRUE(screen_contains(GetParam().message)) << GetParam().keys;
  EXPECT_TRUE(screen_contains("[SPACE] to reenter"));
  const ConnectionRecord& c = drawing_store.connections[1];
  EXPECT_STREQ(c.source_designation, "U1");
  EXPECT_STREQ(c.destination_designation, "U2");
  EXPECT_EQ(c.source_pin, 1);
  EXPECT_EQ(c.destination_pin, 2);
}

// "fir" is the designation that schematic() writes for slot 0, so the lookup has to leave that
// slot out. The pin cases depend on PARTS: 5 is above U1's 4 pins, and 0 and 3 lie on either side
// of U2's range of 1 to 2.
INSTANTIATE_TEST_SUITE_P(Letters, ConnectionEditChecks,
                         ::testing::Values(EditCase{"key A\ntype zz\nkey Enter\n", "Entered designation doesn't exist"},
                                           EditCase{"key c\ntype fir\nkey Enter\n", "Entered designation doesn't exist"},
                                           EditCase{"key B\ntype 5\nkey Enter\n",
                                                    "Entered pin number doesn't exist on chip"},
                                           EditCase{"key D\ntype 0\nkey Enter\n",
                                                    "Entered pin number doesn't exist on chip"},
                                           EditCase{"key D\ntype 3\nkey Enter\n",
                                                    "Entered pin number doesn't exist on chip"}));

TEST(ConnectionEditor, EditsEachFieldAfterAReentry) {
  TempDir dir;
  auto args = load_at_start(dir, PARTS, {{"U1", 1, "U2", 2}});
  // Designations may be typed in lower case and are stored in upper case. C must come before D:
  // pin 4 exists on U1 but would be refused while the destination is still U2 with 2 pins. The
  // later Escape at B leaves pin 3 as it was.
  std::string script = std::string(OPEN_EDITOR) + "key E\n" +
                       "key A\ntype zz\nkey Enter\nkey Space\ntype u3\nkey Enter\n" +
                       "key B\ntype 3\nkey Enter\n" +                      // U3 has 3 pins
                       "key C\ntype u1\nkey Enter\nkey D\ntype 4\nkey Enter\n" +
                       "key B\nkey Esc\n" + "key E\n";
  ASSERT_EQ(run_in_process(dir.path(), script, args), 0);
  const ConnectionRecord& c = drawing_store.connections[1];
  EXPECT_STREQ(c.source_designation, "U3");
  EXPECT_EQ(c.source_pin, 3);
  EXPECT_STREQ(c.destination_designation, "U1");
  EXPECT_EQ(c.destination_pin, 4);
  // Changing the ends leaves the wire loaded with the connection alone.
  EXPECT_EQ(list_length(c.wires), 1);
  EXPECT_TRUE(screen_contains("A) Source designation:       U3"));
  EXPECT_TRUE(screen_contains("D) Destination pin number:   4"));
}

// Search matches either end of a connection and starts behind the current record without wrapping
// round, whereas + and - do wrap: - from record 1 shows 3, and + from there shows 1.
TEST(ConnectionEditor, SearchLooksOnlyAfterTheCurrentRecord) {
  TempDir dir;
  auto args = load_at_start(dir, PARTS, {{"U1", 1, "U2", 1}, {"U2", 2, "U3", 2}, {"U1", 3, "U3", 3}});
  // From record 1, "u1" skips the current record and finds 3. A second search from 3 stays there
  // although record 1 also names U1, and so does the search for U2 after two + keys. An unknown
  // designation or Escape leaves the shown record unchanged.
  struct {
    const char* keys;
    int shown;
  } cases[] = {
      {"key S\ntype u1\nkey Enter\n", 3},
      {"key S\ntype U3\nkey Enter\n", 2},
      {"key S\ntype u1\nkey Enter\nkey S\ntype u1\nkey Enter\n", 3},  // only the current one holds it
      {"key +\nkey +\nkey S\ntype U2\nkey Enter\n", 3},
      {"key S\ntype X\nkey Enter\n", 1},
      {"key S\ntype u3\nkey Esc\n", 1},
      {"key -\n", 3},
      {"key -\nkey +\n", 1},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR + std::string(c.keys), args), 0);
    EXPECT_TRUE(screen_contains("Connection Number:           " + std::to_string(c.shown))) << c.keys;
  }
}

// The + makes record 2 current before L, so the new wire must join that record and leave record 1
// with its single loaded wire. Both points lie outside all the components, which a wire end is
// allowed to do.
TEST(ConnectionEditor, LineAddsWiresToTheCurrentConnection) {
  TempDir dir;
  auto args = load_at_start(dir, PARTS, {{"U1", 1, "U2", 1}, {"U2", 2, "U3", 2}});
  std::string script = std::string(OPEN_EDITOR) + "key +\nkey L\n" + clicks({{1, 5}, {2, 5.5f}}) + "key Esc\n";
  ASSERT_EQ(run_in_process(dir.path(), script, args), 0);
  EXPECT_EQ(list_length(drawing_store.connections[1].wires), 1);
  const EntityList<LineEntity>& wires = drawing_store.connections[2].wires;
  ASSERT_EQ(list_length(wires), 2);
  EXPECT_EQ(wires.tail->x1, 1.0f);
  EXPECT_EQ(wires.tail->y2, 5.5f);
  EXPECT_TRUE(screen_contains("Connection Number:           2"));
}

// Approaches the limit from both sides: with 1798 loaded, one more entry must succeed and land at
// index 1799; with 1799 loaded, A must leave the count alone and return to the full menu.
TEST(ConnectionEditor, TheTableHoldsAtMost1799Connections) {
  TempDir dir;
  std::string enter = "key A\n" + clicks({{2.5f, 2.5f}, {6, 3}}) + "type 1\nkey Enter\nkey Esc\ntype 1\nkey Enter\nkey Esc\n" +
                      "key Enter\nkey Esc\nkey Esc\n";  // Okay, no wires, no other connection
  auto args = load_at_start(dir, PARTS, std::vector<Link>(1798, Link{"U1", 1, "U2", 1}));
  ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR + enter, args), 0);
  ASSERT_EQ(drawing_store.connection_count, 1799);
  EXPECT_STREQ(drawing_store.connections[1799].destination_designation, "U3");
  EXPECT_TRUE(screen_contains("Connection Number:           1799"));

  args = load_at_start(dir, PARTS, std::vector<Link>(1799, Link{"U1", 1, "U2", 1}));
  ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR + std::string("key A\n"), args), 0);
  EXPECT_EQ(drawing_store.connection_count, 1799);
  EXPECT_TRUE(screen_contains("E)dit A)enter new  D)elete S)earch +)next -)prev L)ine N)end: "));
}

// Builds the drawing through the menus instead of loading it, so the values checked after the
// second run have passed through entry, saving and loading.
TEST(ConnectionRoundTrip, EnteredSavedLoadedAndExported) {
  TempDir dir;
  install_fixtures(dir);
  Entry first;
  first.name = "Timer";
  first.designation = "U1";
  first.place_x = 1;
  first.place_y = 1;
  first.label = false;
  Entry second;
  second.designation = "R2";
  second.pad_choice = "5";
  second.place_x = 4;
  second.place_y = 1;
  second.label = false;
  // entry_keys stops before the question about another component, so Enter says Yes after the
  // first and Escape says No after the second. N then leaves the component editor, which must
  // happen before the next menu command.
  std::string script = "key Space\nmenu Components > Place Component\nkey A\n" + entry_keys(first) + "key Enter\n" +
                       entry_keys(second) + "key Esc\nkey N\n";
  // The symbol is 2 by 1 units, so U1 covers (1, 1)-(3, 2) and R2 covers (4, 1)-(6, 2); the two
  // picks hit their centres.
  script += std::string("menu Nconnections > Make Connection\nkey A\n") + clicks({{2, 1.5f}, {5, 1.5f}}) +
            "type 1\nkey Enter\nkey Esc\ntype 2\nkey Enter\nkey Esc\nkey Enter\n" +
            clicks({{3, 2}, {3, 3}, {3, 3}, {4, 3}}) + "key Esc\nkey Esc\nkey N\n";
  script += "menu File > Save Diagram\ntype board\nkey Enter\nkey Y\n";
  script += "menu File > Export Bravik\ntype board\nkey Enter\nkey Y\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  ASSERT_EQ(drawing_store.connection_count, 1);

  // Components come first, then connections, each block led by its count. Pad choices 3 and 5
  // appear as 64 and 128 beside the pin count, and the wires are not part of the netlist.
  EXPECT_EQ(read_file(dir.file("board.nlt")),
            "2\r\nTimer\r\nU1\r\nRES.DEF\r\n2  64\r\nResistor\r\nR2\r\nRES.DEF\r\n2  128\r\n"
            "1\r\nU1\r\n1\r\nR2\r\n2\r\n");

  // From here the store reflects the saved schematic, not the entry made above.
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n", {"BOARD.SCH"}), 0);
  ASSERT_EQ(drawing_store.component_count, 2);
  EXPECT_STREQ(drawing_store.slots[2].designation, "R2");
  EXPECT_EQ(drawing_store.slots[2].x1, 4.0f);
  EXPECT_EQ(list_length(drawing_store.slots[2].lines), 2);
  ASSERT_EQ(drawing_store.connection_count, 1);
  const ConnectionRecord& c = drawing_store.connections[1];
  EXPECT_STREQ(c.source_designation, "U1");
  EXPECT_STREQ(c.destination_designation, "R2");
  EXPECT_EQ(c.source_pin, 1);
  EXPECT_EQ(c.destination_pin, 2);
  ASSERT_EQ(list_length(c.wires), 2);
  EXPECT_EQ(c.wires.head->x1, 3.0f);
  EXPECT_EQ(c.wires.head->y2, 3.0f);
  EXPECT_EQ(c.wires.tail->x2, 4.0f);
}

}  // namespace

namespace {

using namespace components_fixture;

// A file cut off right after a component's name line: the connection the
// user then enters is saved, comes back on reloading, and the saved file is
// whole enough for the netlist.
TEST(ConnectionEntry, AConnectionEnteredAfterADamagedLoadSurvivesSaveAndReload) {
  TempDir dir;
  const std::string whole = schematic({{"U1", 4, 1, 1, 3, 3}, {"U2", 3, 5, 1, 7, 3}, {"R9", 2, 1, 4, 2, 5}}, {});
  // The 7 is the length of "Part3" with its line end. The cut therefore keeps the third
  // component's name but loses its designation, its remaining data and the connection count after
  // it.
  write_file(dir.file("CUT.SCH"), whole.substr(0, whole.find("Part3\r\n") + 7));
  const std::string script = std::string("key Space\nkey Enter\n") +  // the title, then the damage box
                             "menu Nconnections > Make Connection\nkey A\n" + point("wclick", 2, 2) +
                             point("wclick", 6, 2) + "type 3\nkey Enter\nkey Esc\ntype 2\nkey Enter\nkey Esc\n" +
                             "key Enter\n" + point("wclick", 2, 2) + point("wclick", 6, 2) + "key Esc\nkey Esc\n" +
                             "key N\nmenu File > Save Diagram\ntype fixed\nkey Enter\nkey y\n";
  ASSERT_EQ(run_in_process(dir.path(), script, {"CUT.SCH"}), 0);
  ASSERT_EQ(drawing_store.connection_count, 1);
  ASSERT_TRUE(file_exists(dir.file("FIXED.SCH")));
  // An empty line would mean that a field missing from the cut component had been written out
  // blank.
  EXPECT_EQ(read_file(dir.file("FIXED.SCH")).find("\r\n\r\n"), std::string::npos);

  ASSERT_EQ(run_in_process(dir.path(), "key Space\nmenu Nconnections > Make Connection\n", {"FIXED.SCH"}), 0);
  EXPECT_FALSE(screen_contains("could not be read"));
  EXPECT_FALSE(screen_contains("No connection data has been entered yet."));
  EXPECT_TRUE(screen_contains("Connection Number:           1"));
  EXPECT_TRUE(screen_contains("B) Source pin number:        3"));
  EXPECT_TRUE(screen_contains("C) Destination designation:  U2"));
  // The cut component still counts after the reload and keeps the one field that was read, its
  // name.
  ASSERT_EQ(drawing_store.component_count, 3);
  EXPECT_STREQ(drawing_store.slots[3].name, "Part3");
  ASSERT_EQ(drawing_store.connection_count, 1);
  EXPECT_EQ(list_length(drawing_store.connections[1].wires), 1);

  // Runs the built program as a separate process, so the export depends on the saved file and not
  // on this process's store. The cd lets the file names be relative, and the log catches both
  // output streams for the failure message.
  const std::string command = "cd '" + dir.path() + "' && '" + VELMORA_BINARY +
                              "' export-netlist FIXED.SCH out.nlt > convert.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir.file("convert.log"));
  const std::string netlist = read_file(dir.file("out.nlt"));
  EXPECT_NE(netlist.find("U1"), std::string::npos) << netlist;
  EXPECT_NE(netlist.find("U2"), std::string::npos) << netlist;
}

}  // namespace
