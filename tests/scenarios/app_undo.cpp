// Ctrl+Z and Ctrl+Y at the menu bar: each kind of change undone and redone,
// judged by the files saved before and after and by the screen.
#include <gtest/gtest.h>

#include <string>

#include "app/undo_history.h"
#include "scenarios/components_fixture.h"
#include "store/store.h"
#include "support/scenario.h"
#include "ui/session.h"
#include "view/view.h"

namespace {

const std::string EXAMPLE = std::string(VELMORA_SOURCE_DIR) + "/library/EXAMPLE.SCH";

// Lines, a circle and a quarter arc with snap 0.5, so picks land on whole steps.
const char* const ENTITIES =
    "0.000  0.000  8.089  6.063\r\n0.500\r\n0\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n0.000  0.000  0.000  0.000\r\n"
    "4\r\n1.000  1.000  2.000  1.000  0\r\n3.000  0.500  3.000  5.000  0\r\n1.000  2.000  2.000  2.000  0\r\n"
    "3.500  3.500  7.000  3.500  1\r\n2\r\n5.000  3.000  1.000  0.000  0.000  0.000  0.000  0\r\n"
    "1.000  4.000  1.000  2.000  4.000  1.000  3.000  0\r\n0\r\n0\r\n";

const char* const EMPTY_FILE =
    "0.000  0.000  8.089  6.063\r\n0.000\r\n0\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n"
    "0.000  0.000  0.000  0.000\r\n0\r\n0\r\n0\r\n0\r\n";

const std::string UNDO = "key Ctrl+Z\n";
const std::string REDO = "key Ctrl+Y\n";

std::string save(const std::string& name) { return "menu File > Save Diagram\ntype " + name + "\nkey Enter\nkey y\n"; }

std::string draw_line(float x1, float y1, float x2, float y2) {
  return "menu Entities > Draw > Line\nwclick " + std::to_string(x1) + " " + std::to_string(y1) + "\nwclick " +
         std::to_string(x2) + " " + std::to_string(y2) + "\nkey Esc\n";
}

std::string prompt_line() { return screen_text(30, 1, 40); }

std::string note(const std::string& text) { return text + std::string(40 - text.size(), ' '); }

// The two files every test starts from, in a fresh directory.
struct Drawing {
  TempDir dir;
  Drawing() {
    write_file(dir.file("START.SCH"), ENTITIES);
    write_file(dir.file("EX.SCH"), read_file(EXAMPLE));
  }
  std::string saved(const std::string& name) { return read_file(dir.file(name)); }
  int run(const std::string& start, const std::string& body) {
    return run_in_process(dir.path(), "key Space\n" + body, {start});
  }
};

// Pixels of the drawing window that differ from a screenshot.
int window_pixels_differing(const std::string& png) {
  ScreenImage image;
  if (!read_png(png, &image)) return -1;
  int differ = 0;
  for (int y = 18; y <= 461; ++y)
    for (int x = 0; x < 640; ++x) differ += image.at(x, y) != screen_pixel(x, y);
  return differ;
}

struct ChangeCase {
  const char* test_name;
  const char* start;  // the file loaded at start-up
  std::string keys;   // one command, back at the menu bar afterwards
  const char* name;   // as the notes give it
};

class EveryKindOfChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(EveryKindOfChange, UndoneGivesTheFileBeforeAndRedoneTheFileAfter) {
  const ChangeCase& c = GetParam();
  // Commands that erase what they take away may leave gaps in what crossed
  // it; the screens compared are the regenerated ones.
  std::string script = save("before") + "screenshot before.png\n" + c.keys + save("after") +
                       "menu Entities > Regenerate\nscreenshot after.png\n" + UNDO + save("undone") + REDO +
                       save("redone");
  Drawing d;
  ASSERT_EQ(d.run(c.start, script + REDO), 0);
  EXPECT_EQ(prompt_line(), note("Nothing to redo"));
  const std::string before = d.saved("BEFORE.SCH"), after = d.saved("AFTER.SCH");
  ASSERT_NE(before, after) << "the command changed nothing";
  EXPECT_EQ(d.saved("UNDONE.SCH"), before);
  EXPECT_EQ(d.saved("REDONE.SCH"), after);
  EXPECT_EQ(window_pixels_differing(d.dir.file("after.png")), 0);

  // Undone last, the screen shows the drawing as it was and says so.
  Drawing again;
  ASSERT_EQ(again.run(c.start, script + UNDO), 0);
  EXPECT_EQ(prompt_line(), note(std::string("Undone: ") + c.name));
  EXPECT_EQ(window_pixels_differing(again.dir.file("before.png")), 0);
  EXPECT_EQ(undo_usage().undo_count, 0);
  EXPECT_EQ(undo_usage().redo_count, 1);
}

const std::string LOAD_START = "menu File > Load Diagram\nkey Enter\ntype start\nkey Enter\nkey y\n";

INSTANTIATE_TEST_SUITE_P(
    Commands, EveryKindOfChange,
    ::testing::Values(
        ChangeCase{"DrawLine", "START.SCH", draw_line(4, 1, 6, 1), "Draw Line"},
        ChangeCase{"DrawCircle", "START.SCH", "menu Entities > Draw > Circle\nwclick 6 1\nwclick 6 1\nwclick 6 1.5\n",
                   "Draw Circle"},
        ChangeCase{"DeleteLine", "START.SCH", "menu Entities > Delete > Line\nkey Y\nkey Esc\n", "Delete Line"},
        ChangeCase{"DeleteCircleArc", "START.SCH", "menu Entities > Delete > Circle/Arc\nkey Y\nkey Esc\n",
                   "Delete Circle/Arc"},
        ChangeCase{"MoveLine", "START.SCH", "menu Entities > Move > Line\nkey Y\nwclick 1 1\nwclick 3 2\n", "Move Line"},
        ChangeCase{"ExtendTrim", "START.SCH",
                   "menu Entities > Extend/Trim\nkey L\nkey N\nkey Y\nkey L\nkey Y\nwclick 2 1\n", "Extend/Trim"},
        ChangeCase{"ComponentRotated", "EX.SCH",
                   "menu Components > Place Component\nkey E\nkey F\ntype 1\nkey Enter\nkey N\n", "Place Component"},
        ChangeCase{"ComponentDeleted", "EX.SCH",
                   "menu Components > Place Component\nkey D\ntype 1\nkey Enter\nkey Y\nkey N\n", "Place Component"},
        ChangeCase{"ConnectionDeleted", "EX.SCH", "menu Nconnections > Make Connection\nkey D\nkey Y\nkey N\n",
                   "Make Connection"},
        ChangeCase{"ZoomIn", "START.SCH", "menu Entities > Zoom > In\nwclick 1 1\nwclick 3 2\n", "Zoom In"},
        ChangeCase{"ZoomTotal", "EX.SCH", "menu Entities > Zoom > Total\n", "Zoom Total"},
        ChangeCase{"WheelZoom", "START.SCH", "wheel up 320 240\n", "Wheel Zoom"},
        ChangeCase{"ShiftSpace", "START.SCH", "menu Entities > Shift Space\nwclick 1 1\nwclick 2 2\n", "Shift Space"},
        ChangeCase{"SnapOff", "START.SCH", "menu Entities > Snap To\nkey Enter\n", "Snap To"},
        ChangeCase{"NewDiagram", "EX.SCH", "menu File > New Diagram\nkey Enter\n", "New Diagram"},
        ChangeCase{"Load", "EX.SCH", LOAD_START, "Load Diagram"}),
    [](const auto& info) { return std::string(info.param.test_name); });

template <class T>
void append_bytes(std::string* s, const T& value) {
  s->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The store's numbers and texts, the view and the snap value, bit for bit.
std::string exact_state() {
  std::string s;
  append_bytes(&s, view_window);
  append_bytes(&s, snap_value);
  for (int i = 0; i <= drawing_store.component_count; ++i) {
    const ComponentSlot& slot = drawing_store.slots[i];
    s += slot.name, s += slot.designation;
    append_bytes(&s, slot.x1), append_bytes(&s, slot.y1), append_bytes(&s, slot.x2), append_bytes(&s, slot.y2);
    for (const LineEntity* l = slot.lines.head; l; l = l->next)
      append_bytes(&s, l->x1), append_bytes(&s, l->y1), append_bytes(&s, l->x2), append_bytes(&s, l->y2);
    for (const ArcEntity* a = slot.arcs.head; a; a = a->next)
      append_bytes(&s, a->cx), append_bytes(&s, a->start_x), append_bytes(&s, a->end_y), append_bytes(&s, a->radius);
    for (const TextEntity* t = slot.texts.head; t; t = t->next) s += t->text, append_bytes(&s, t->x);
  }
  for (int i = 1; i <= drawing_store.connection_count; ++i)
    for (const LineEntity* w = drawing_store.connections[i].wires.head; w; w = w->next)
      append_bytes(&s, w->x1), append_bytes(&s, w->y2);
  return s;
}

TEST(Undo, TheStateComesBackBitForBitNotAsTheFileRoundsIt) {
  // A zoom window and a rotation leave numbers that three decimals cannot hold.
  const std::string changes =
      "menu Entities > Zoom > In\nwclick 0.3 0.3\nwclick 5.3 4.1\n"
      "menu Components > Place Component\nkey E\nkey F\ntype 1\nkey Enter\nkey N\n";
  Drawing d;
  ASSERT_EQ(d.run("EX.SCH", changes), 0);
  const std::string expected = exact_state();
  Drawing d2;
  ASSERT_EQ(d2.run("EX.SCH", changes + "menu Entities > Shift Space\nwclick 1 1\nwclick 2 2\n" + draw_line(1, 2, 2, 2) +
                                 UNDO + UNDO),
            0);
  EXPECT_EQ(prompt_line(), note("Undone: Shift Space"));
  EXPECT_TRUE(exact_state() == expected);
}

TEST(Undo, ADrawingPadVisitIsNoChangeOfItsOwn) {
  Drawing d;
  const std::string pad =
      "menu Components > Draw Component\nmenu Entities > Snap To\ntype 0.5\nkey Enter\n"
      "menu Entities > Draw > Line\npclick 1 1\npclick 3 1\nmenu File > Exit\nkey Enter\n";
  ASSERT_EQ(d.run("START.SCH", save("before") + draw_line(4, 1, 6, 1) + save("after") + pad + save("padded") + UNDO +
                                   save("undone") + UNDO),
            0);
  EXPECT_EQ(d.saved("PADDED.SCH"), d.saved("AFTER.SCH"));
  // The line drawn before the pad is what Ctrl+Z takes back, then nothing.
  EXPECT_EQ(d.saved("UNDONE.SCH"), d.saved("BEFORE.SCH"));
  EXPECT_EQ(prompt_line(), note("Nothing to undo"));
}

// A visit of Make Connection or of the component list is as many changes as
// it accepted records: one Ctrl+Z takes back the last connection (with its
// wire) or the last component entered, not the whole visit.
TEST(Undo, EachRecordOfALongVisitIsAStepOfItsOwn) {
  using namespace components_fixture;
  TempDir dir;
  const std::vector<std::string> start = load_at_start(dir, TWO_PARTS);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n" + connection_keys(1) + save("one"), start), 0);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n" + connection_keys(2) + save("two"), start), 0);
  ASSERT_EQ(run_in_process(dir.path(),
                           "key Space\n" + connection_keys(3) + save("three") + UNDO + save("undone") + UNDO +
                               save("undone2") + REDO + save("redone") + REDO,
                           start),
            0);
  EXPECT_EQ(prompt_line(), note("Redone: Make Connection"));
  EXPECT_EQ(read_file(dir.file("UNDONE.SCH")), read_file(dir.file("TWO.SCH")));
  EXPECT_EQ(read_file(dir.file("UNDONE2.SCH")), read_file(dir.file("ONE.SCH")));
  EXPECT_EQ(read_file(dir.file("REDONE.SCH")), read_file(dir.file("TWO.SCH")));
  EXPECT_EQ(drawing_store.connection_count, 3);
  EXPECT_EQ(undo_usage().undo_count, 3);

  TempDir parts;
  install_fixtures(parts);
  Entry first, second;
  first.label = second.label = false;
  second.designation = "R2";
  second.place_x = 5;
  ASSERT_EQ(run_in_process(parts.path(), "key Space\nmenu Components > Place Component\nkey A\n" + entry_keys(first) +
                                             "key Enter\n" + entry_keys(second) + "key Esc\nkey N\n" + UNDO),
            0);
  EXPECT_EQ(prompt_line(), note("Undone: Place Component"));
  ASSERT_EQ(drawing_store.component_count, 1);
  EXPECT_STREQ(drawing_store.slots[1].designation, "R1");
  EXPECT_EQ(undo_usage().undo_count, 1);

  // R1 renamed, then R2 deleted, in one visit: the deletion goes first.
  const std::string edit_then_delete = "menu Components > Place Component\nkey E\nkey A\ntype Renamed\nkey Enter\n"
                                       "key H\nkey +\nkey D\ntype 1\nkey Enter\nkey Y\nkey N\n";
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n" + edit_then_delete + UNDO, start), 0);
  ASSERT_EQ(drawing_store.component_count, 2);
  EXPECT_STREQ(drawing_store.slots[1].name, "Renamed");
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n" + edit_then_delete + UNDO + UNDO, start), 0);
  ASSERT_EQ(drawing_store.component_count, 2);
  EXPECT_STREQ(drawing_store.slots[1].name, "Part1");
  EXPECT_EQ(undo_usage().redo_count, 2);
}

TEST(Undo, CommandsThatChangeNothingLeaveNothingToUndo) {
  Drawing d;
  const std::string unchanged = save("saved") + "menu File > Drawing Info\nkey Space\nmenu Entities > Regenerate\n" +
                                "menu Entities > Delete > Line\nkey N\nkey N\nkey N\nkey N\n" +
                                "menu Entities > Draw > Line\nkey Esc\nmenu File > New Diagram\nkey Esc\n" +
                                "menu File > Export DXF\ntype out\nkey Enter\nkey y\n";
  ASSERT_EQ(d.run("EX.SCH", "screenshot before.png\n" + unchanged + UNDO), 0);
  EXPECT_EQ(prompt_line(), note("Nothing to undo"));
  EXPECT_EQ(window_pixels_differing(d.dir.file("before.png")), 0);
  EXPECT_EQ(undo_usage().undo_count, 0);
  Drawing d2;
  ASSERT_EQ(d2.run("EX.SCH", save("saved") + REDO + save("again") + REDO), 0);
  EXPECT_EQ(d2.saved("AGAIN.SCH"), d2.saved("SAVED.SCH"));
  EXPECT_EQ(prompt_line(), note("Nothing to redo"));
}

TEST(Undo, NothingToUndoChangesNothingButTheNote) {
  Drawing d;
  ASSERT_EQ(d.run("START.SCH", save("before") + "screenshot before.png\n" + UNDO + UNDO + save("after") + REDO), 0);
  EXPECT_EQ(d.saved("AFTER.SCH"), d.saved("BEFORE.SCH"));
  EXPECT_EQ(window_pixels_differing(d.dir.file("before.png")), 0);
  EXPECT_EQ(prompt_line(), note("Nothing to redo"));
  // The note goes before the next command's prompt.
  Drawing d2;
  ASSERT_EQ(d2.run("START.SCH", UNDO + "menu Entities > Draw > Line\n"), 0);
  EXPECT_EQ(prompt_line(), note("Select first point."));
}

TEST(Undo, ANewChangeAfterAnUndoDropsTheRedo) {
  Drawing d;
  ASSERT_EQ(d.run("START.SCH", save("before") + draw_line(4, 1, 6, 1) + UNDO + draw_line(4, 2, 6, 2) + save("second") +
                                   REDO + save("after_redo") + REDO),
            0);
  EXPECT_EQ(prompt_line(), note("Nothing to redo"));
  EXPECT_EQ(d.saved("AFTER_REDO.SCH"), d.saved("SECOND.SCH"));
  // Only the second line is in the history: one undo and the list is empty.
  Drawing d2;
  ASSERT_EQ(d2.run("START.SCH", draw_line(4, 1, 6, 1) + UNDO + draw_line(4, 2, 6, 2) + UNDO + save("undone") + UNDO), 0);
  EXPECT_EQ(prompt_line(), note("Nothing to undo"));
  EXPECT_EQ(d2.saved("UNDONE.SCH"), ENTITIES);
}

TEST(Undo, NewDiagramThenLoadAreUndoneInTurn) {
  Drawing d;
  // Load into an empty drawing asks nothing before the name.
  const std::string load_start = "menu File > Load Diagram\ntype start\nkey Enter\nkey y\n";
  ASSERT_EQ(d.run("EX.SCH", save("example") + "menu File > New Diagram\nkey Enter\n" + load_start + save("loaded") +
                                UNDO + save("cleared") + UNDO + save("back") + REDO + REDO + save("redone")),
            0);
  EXPECT_EQ(d.saved("CLEARED.SCH"), EMPTY_FILE);
  EXPECT_EQ(d.saved("BACK.SCH"), d.saved("EXAMPLE.SCH"));
  EXPECT_EQ(d.saved("REDONE.SCH"), d.saved("LOADED.SCH"));
  // The components came back whole: the editor can still work on them.
  Drawing d2;
  ASSERT_EQ(d2.run("EX.SCH", "menu File > New Diagram\nkey Enter\n" + UNDO +
                                "menu Components > Place Component\nkey D\ntype 1\nkey Enter\nkey Y\nkey N\n" +
                                save("deleted")),
            0);
  EXPECT_EQ(drawing_store.component_count, 5);
  EXPECT_STREQ(drawing_store.slots[1].designation, "GND");
}

TEST(Undo, TheFileNameComesBackOnlyWithTheLoadThatSetIt) {
  Drawing d;
  ASSERT_EQ(d.run("EX.SCH", LOAD_START + UNDO), 0);
  EXPECT_STREQ(current_file_name, "EX.SCH");
  Drawing d2;
  ASSERT_EQ(d2.run("EX.SCH", LOAD_START + UNDO + REDO), 0);
  EXPECT_STREQ(current_file_name, "start.sch");
  // A line drawn after a Save is undone under the name saved to.
  Drawing d3;
  ASSERT_EQ(d3.run("EX.SCH", draw_line(4, 1, 6, 1) + save("kept") + UNDO), 0);
  EXPECT_EQ(prompt_line(), note("Undone: Draw Line"));
  EXPECT_STREQ(current_file_name, "kept.sch");
}

TEST(Undo, AHundredChangesBackAndForth) {
  Drawing d;
  std::string script = save("first");
  // 105 lines, one command each; the file after the fifth is where a hundred undos end.
  for (int k = 0; k < 105; ++k) {
    float x = 0.5f + static_cast<float>(k % 10) * 0.5f, y = 0.5f + static_cast<float>(k / 10) * 0.5f;
    script += draw_line(x, y, x + 0.5f, y);
    if (k == 4) script += save("fifth");
  }
  script += save("last");
  for (int k = 0; k < 100; ++k) script += UNDO;
  script += save("undone") + UNDO + save("still");
  for (int k = 0; k < 100; ++k) script += REDO;
  script += save("redone");
  ASSERT_EQ(d.run("START.SCH", script), 0);
  EXPECT_NE(d.saved("FIFTH.SCH"), d.saved("LAST.SCH"));
  EXPECT_EQ(d.saved("UNDONE.SCH"), d.saved("FIFTH.SCH"));
  EXPECT_EQ(d.saved("STILL.SCH"), d.saved("FIFTH.SCH"));
  EXPECT_EQ(d.saved("REDONE.SCH"), d.saved("LAST.SCH"));
  EXPECT_EQ(list_length(drawing_store.slots[0].lines), 4 + 105);
  EXPECT_EQ(undo_usage().undo_count, 100);
}

TEST(Undo, UnchangedSlotsAreHeldOnceWhateverTheLengthOfTheHistory) {
  Drawing d;
  ASSERT_EQ(d.run("EX.SCH", "menu Entities > Zoom > Total\n"), 0);
  const size_t one = undo_usage().bytes;
  std::string script;
  for (int k = 0; k < 60; ++k) script += "menu Entities > Zoom > Out\ntype 2\nkey Enter\nmenu Entities > Zoom > Total\n";
  Drawing d2;
  ASSERT_EQ(d2.run("EX.SCH", script), 0);
  ASSERT_EQ(undo_usage().undo_count, 100);
  // A view change costs its tables and name, never a copy of the drawing.
  EXPECT_LT(undo_usage().bytes, one + 100 * 1000);
}

TEST(Undo, KeysInsideCommandsAndOpenListsAreUnchanged) {
  Drawing d;
  // Ctrl+Z between the two picks of a line, and with a list open.
  ASSERT_EQ(d.run("START.SCH", save("before") + "menu Entities > Draw > Line\nwclick 4 1\n" + UNDO +
                                   "wclick 6 1\nkey Esc\nclick 20 8\n" + UNDO + "key Esc\n" + save("after")),
            0);
  EXPECT_EQ(list_length(drawing_store.slots[0].lines), 5);
  EXPECT_EQ(undo_usage().undo_count, 1);
  // At the drawing pad's bar the key takes back nothing of the pad or the drawing.
  // (An empty drawing: the script ends inside the pad, with nothing set aside.)
  Drawing d2;
  write_file(d2.dir.file("EMPTY.SCH"), EMPTY_FILE);
  ASSERT_EQ(d2.run("EMPTY.SCH", "menu Components > Draw Component\nmenu Entities > Snap To\ntype 0.5\nkey Enter\n"
                                "menu Entities > Draw > Line\npclick 1 1\npclick 3 1\nkey Esc\n" + UNDO),
            0);
  EXPECT_EQ(list_length(drawing_store.slots[0].lines), 1);
  EXPECT_FALSE(screen_contains("Undone"));
  EXPECT_FALSE(screen_contains("Nothing to undo"));
}

}  // namespace
