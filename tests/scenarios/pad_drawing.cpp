// The symbol drawing pad run from scripts: what it writes, what it reads
// and that the schematic comes back untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kit/mplus.h"
#include "store/store.h"
#include "support/scenario.h"
#include "ui/menu_tree.h"
#include "view/view.h"

namespace {

namespace fs = std::filesystem;

// Runs the symbol drawing pad from scripts and checks the symbol files it writes and reads, the
// drawing it holds and the screen. The pad works in the same global store, view, snap value and
// menu flags as the schematic. While it is open, slots[0] is the pad's drawing; after Exit the
// schematic must be back there. Scripts are put together from the pieces below: open the pad with
// snap on, draw, save or load, and perhaps leave. A script that ends without Exit leaves the pad
// open for the checks.
const std::string FIXTURES = std::string(VELMORA_SOURCE_DIR) + "/tests/components/fixtures/";

// The schematic as far as the pad may touch it, written out so that a
// difference shows where it lies.
void describe_lines(const char* what, const EntityList<LineEntity>& list, std::ostringstream* out) {
  // The flags are printed with the coordinates, and the list is walked in its stored order, so a
  // reordered list counts as a difference.
  for (const LineEntity* l = list.head; l; l = l->next)
    *out << what << ' ' << l->x1 << ' ' << l->y1 << ' ' << l->x2 << ' ' << l->y2 << ' ' << l->flags << '\n';
}

// Walks one menu level up to the entry whose label is null and goes down into each submenu, with
// the labels so far as a prefix. A changed flag then shows up under its full path, such as "File >
// Export DXF".
void describe_flags(MenuEntry* list, const std::string& path, std::ostringstream* out) {
  for (MenuEntry* e = list; e->label; ++e) {
    *out << path << e->label << " flags " << e->flags << '\n';
    if (e->submenu) describe_flags(e->submenu, path + e->label + " > ", out);
  }
}

// Reads component slot 1 and connection 1 directly, so it suits a schematic with one of each; the
// test that uses it asserts those counts first. Floats are printed with the stream's default six
// significant digits, so smaller differences do not show.
std::string schematic_state() {
  std::ostringstream out;
  const ComponentSlot& free_drawing = drawing_store.slots[0];
  describe_lines("line", free_drawing.lines, &out);
  describe_lines("component line", drawing_store.slots[1].lines, &out);
  describe_lines("wire", drawing_store.connections[1].wires, &out);
  for (const ArcEntity* a = free_drawing.arcs.head; a; a = a->next)
    out << "arc " << a->cx << ' ' << a->cy << ' ' << a->radius << ' ' << a->start_x << ' ' << a->start_y << ' '
        << a->end_x << ' ' << a->end_y << '\n';
  for (const TextEntity* t = free_drawing.texts.head; t; t = t->next)
    out << "text " << t->text << ' ' << t->x << ' ' << t->y << ' ' << t->size << ' ' << int{t->orientation} << '\n';
  out << "counts " << drawing_store.component_count << ' ' << drawing_store.connection_count << '\n';
  out << "view " << view_window.origin_x << ' ' << view_window.origin_y << ' ' << view_window.scale_x << ' '
      << view_window.scale_y << " snap " << snap_value << '\n';
  describe_flags(menu_tree, "", &out);
  return out.str();
}

// The entry is looked up by its two labels and used directly, so the pair must name an entry that
// exists in the menu tree.
bool entry_disabled(const char* top, const char* label) {
  const char* path[] = {top, label};
  return find_menu_entry(path, 2)->flags & MENU_DISABLED;
}

// Reaches the pad and turns snap on at 0.5, so that every pclick lands on
// the grid point it names.
const std::string PAD_WITH_SNAP =
    "key Space\n"
    "menu Components > Draw Component\n"
    "menu Entities > Snap To\n"
    "type 0.5\n"
    "key Enter\n";

// Enter agrees to leaving. Esc at the same question keeps the pad open.
const std::string EXIT_PAD =
    "menu File > Exit\n"
    "key Enter\n";

// The first corner becomes the origin of the saved symbol, and the second is written in the file's
// first line relative to it. The final Y accepts the name; a question about overwriting needs a
// further key from the caller.
std::string save_as(const char* name, const char* first, const char* second) {
  return std::string("menu File > Save Diagram\npclick ") + first + "\npclick " + second + "\ntype " + name +
         "\nkey Enter\nkey Y\n";
}

// A successful load turns snap off, so a caller that clicks exact points afterwards must turn it
// on again.
std::string load(const char* name) {
  return std::string("menu File > Load Diagram\ntype ") + name + "\nkey Enter\nkey Y\n";
}

TEST(DrawingPad, SavesRelativeToTheFirstCornerAndPutsTheSchematicBack) {
  TempDir dir;
  fs::copy_file(FIXTURES + "pad_schematic.sch", dir.file("PAD.SCH"));
  // This run only loads the schematic, to record its state without the pad ever being opened. The
  // second run loads the same file and must end in the same state.
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n", {"PAD.SCH"}), 0);
  const std::string before = schematic_state();
  // These checks make sure there is something to lose: a snap of 0.25 that differs from the pad's
  // 0.5, entities of several kinds, and a Scale entry that the pad has to enable and then disable
  // again.
  ASSERT_EQ(drawing_store.component_count, 1);
  ASSERT_EQ(drawing_store.connection_count, 1);
  ASSERT_EQ(snap_value, 0.25f);
  ASSERT_EQ(list_length(drawing_store.slots[0].lines), 2);
  ASSERT_TRUE(entry_disabled("Entities", "Scale"));

  const std::string script =
      "key Space\n"
      "screenshot before.png\n" +
      PAD_WITH_SNAP +
      "menu Entities > Draw > Line\n"
      "pclick 1 1\n"
      "pclick 3 1\n"
      "menu Entities > Draw > Circle\n"
      "pclick 2 3\n"
      "pclick 2.5 3\n"
      "menu Entities > Draw > Text\n"
      "pclick 1 4\n"
      "type 0.25\n"
      "key Enter\n"
      "key Y\n"
      "type r1\n"
      "key Up\n" +
      save_as("sym", "4 4", "1 2") + EXIT_PAD;
  ASSERT_EQ(run_in_process(dir.path(), script, {"PAD.SCH"}), 0);

  // The typed r1 is stored in upper case with the high bit set in each character: R is 0x52 and
  // becomes 0xD2, 1 is 0x31 and becomes 0xB1. The casts are needed because such values may not fit
  // a signed char.
  const std::string bars = {static_cast<char>('R' | 0x80), static_cast<char>('1' | 0x80)};
  // Coordinates are written minus the first corner (4, 4), so (1, 1) becomes (-3, -3) and the
  // second corner (1, 2) becomes (-3, -2). The circle's start and end points are shifted too, from
  // (0, 0) to (-4, -4); its radius stays 0.5.
  EXPECT_EQ(read_file(dir.file("diagrams/sym.dia")),
            "0.000  0.000  -3.000  -2.000\r\n"
            "1\r\n"
            "-3.000  -3.000  -1.000  -3.000  0\r\n"
            "1\r\n"
            "-2.000  -1.000  0.500  -4.000  -4.000  -4.000  -4.000  0\r\n"
            "1\r\n"
            "-3.000  0.000  0.250  1\r\n" +
                bars + "\r\n");

  EXPECT_EQ(schematic_state(), before);
  EXPECT_TRUE(entry_disabled("Entities", "Scale"));
  EXPECT_FALSE(entry_disabled("File", "Export DXF"));
  // The pad's popup gave back the pixels it covered.
  ScreenImage image;
  ASSERT_TRUE(read_png(dir.file("before.png"), &image));
  // The area reaches two pixels beyond the pad's drawing window on each side, so the frame is
  // covered as well. The screenshot was taken before the pad opened.
  int differing = 0;
  for (int y = 39; y <= 439; ++y)
    for (int x = 119; x <= 519; ++x) differing += image.at(x, y) != screen_pixel(x, y);
  EXPECT_EQ(differing, 0);
}

TEST(DrawingPad, WhileOpenEnablesScaleAndShowsThePadDrawing) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), PAD_WITH_SNAP + "menu Entities > Draw > Line\npclick 1 1\npclick 3 1\n"), 0);
  EXPECT_FALSE(entry_disabled("Entities", "Scale"));
  EXPECT_TRUE(entry_disabled("File", "Export DXF"));
  EXPECT_TRUE(entry_disabled("Components", "Place Component"));
  // 79.875 is 639 / 8 and has an exact float value, so plain equality works. The pixel checks
  // below follow from it: 2 * 79.875 = 159.75 is cut to 159, and 0.5 * 79.875 to 39.
  EXPECT_EQ(view_window.scale_x, 79.875f);
  ASSERT_EQ(list_length(drawing_store.slots[0].lines), 1);
  EXPECT_EQ(drawing_store.slots[0].lines.head->x1, 1.0f);
  EXPECT_EQ(drawing_store.slots[0].lines.head->x2, 3.0f);
  // Drawn inside the pad window in colour 3: (2, 1) lies at 2 px inside the
  // frame plus the world point's pixel.
  EXPECT_EQ(screen_pixel(121 + 159, 41 + 79), 3);
  // The grid point (0.5, 0.5) in colour 2.
  EXPECT_EQ(screen_pixel(121 + 39, 41 + 39), 2);
}

TEST(DrawingPad, LoadingKeepsWhatThePadHeldAndTheNextSaveCountsBoth) {
  TempDir dir;
  fs::create_directory(dir.file("diagrams"));
  fs::copy_file(FIXTURES + "pad_old_symbol.dia", dir.file("diagrams/old.dia"));
  // Loading turns snap off; it is turned on again so the corners are exact.
  const std::string script = PAD_WITH_SNAP + "menu Entities > Draw > Line\npclick 2 2\npclick 3 2\n" + load("old") +
                             "menu Entities > Snap To\ntype 0.5\nkey Enter\n" + save_as("both", "1 1", "4 4");
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  // The pad's own line comes first and the loaded one is added after it. Both are written relative
  // to (1, 1): the drawn (2, 2)-(3, 2) becomes (1, 1)-(2, 1), and the loaded (0, 0)-(1, 1) becomes
  // (-1, -1)-(0, 0).
  EXPECT_EQ(read_file(dir.file("diagrams/both.dia")),
            "0.000  0.000  3.000  3.000\r\n"
            "2\r\n"
            "1.000  1.000  2.000  1.000  0\r\n"
            "-1.000  -1.000  0.000  0.000  1\r\n"
            "1\r\n"
            "-0.500  -0.500  0.250  -1.000  -1.000  -1.000  -1.000  0\r\n"
            "1\r\n"
            "-1.000  0.000  0.200  1\r\n"
            "OLD\r\n");
}

// Counts colour-3 pixels in each quarter around a point of the pad.
std::vector<int> quarters_drawn(int cx, int cy, int r) {
  // The centre row and column belong to the lower and right quarters only, so no pixel is counted
  // twice. The order is upper left, upper right, lower left, lower right.
  return {count_pixels(3, cx - r, cy - r, cx - 1, cy - 1), count_pixels(3, cx, cy - r, cx + r, cy - 1),
          count_pixels(3, cx - r, cy, cx - 1, cy + r), count_pixels(3, cx, cy, cx + r, cy + r)};
}

TEST(DrawingPad, CircleSavedFromCornerOneOneIsStillACircleWhenLoaded) {
  TempDir dir;
  // New Diagram empties the pad between saving and loading, so the single arc found afterwards can
  // only have come from the file.
  const std::string script = PAD_WITH_SNAP + "menu Entities > Draw > Circle\npclick 2 2\npclick 2.5 2\n" +
                             save_as("circ", "1 1", "3 3") + "menu File > New Diagram\n" + load("circ");
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_EQ(read_file(dir.file("diagrams/circ.dia")),
            "0.000  0.000  2.000  2.000\r\n0\r\n1\r\n"
            "1.000  1.000  0.500  -1.000  -1.000  -1.000  -1.000  0\r\n0\r\n");
  ASSERT_EQ(list_length(drawing_store.slots[0].arcs), 1);
  const ArcEntity& circle = *drawing_store.slots[0].arcs.head;
  // The end points come back as (-1, -1) instead of (0, 0), so drawing cannot rely on zeros to
  // recognise a full circle. What still holds is that start and end are equal.
  EXPECT_EQ(circle.start_x, -1.0f);
  EXPECT_EQ(circle.start_x, circle.end_x);
  EXPECT_EQ(circle.start_y, circle.end_y);
  // Centre (1, 1), radius 0.5 (about 40 pixels): every quarter is drawn.
  for (int n : quarters_drawn(121 + 79, 41 + 79, 45)) EXPECT_GT(n, 20);
}

TEST(DrawingPad, ExtendDeleteArcScaleAndShiftWorkOnThePadDrawing) {
  TempDir dir;
  const std::string script = PAD_WITH_SNAP +
                             "menu Entities > Draw > Line\npclick 1 1\npclick 2 1\n"
                             "menu Entities > Draw > Line\npclick 3 0.5\npclick 3 4.5\n"
                             // The second line is the boundary; the first reaches it.
                             "menu Entities > Extend/Trim\nkey L\nkey N\nkey Y\nkey L\nkey Y\npclick 2 1\nkey Esc\n"
                             "menu Entities > Delete > Line\nkey N\nkey Y\n"
                             // A radius of 0 is asked again.
                             "menu Entities > Draw > Arc\npclick 2 3\npclick 2 3\npclick 3 3\npclick 2 2\npclick 4 3\n"
                             "menu Entities > Scale\ntype 0\nkey Enter\ntype 1.5\nkey Enter\n"
                             "menu Entities > Shift Space\npclick 1 1\npclick 0.5 0.5\n";
  // Drawn, the arc has centre (2, 3), radius 1, start (2, 2) and end (3, 3): the click at (4, 3)
  // only gives a direction and is brought onto the circle. Scaling by 1.5 and shifting by -0.5
  // takes the centre to (2.5, 4) and the end to (4, 4). A scale of 0 is refused and asked again.
  // In the Delete step, N passes over the first line and Y removes the boundary, which leaves one
  // line.
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  const ComponentSlot& pad = drawing_store.slots[0];
  ASSERT_EQ(list_length(pad.lines), 1);
  const LineEntity& line = *pad.lines.head;
  EXPECT_EQ(line.x1, 1.0f);
  EXPECT_EQ(line.y1, 1.0f);
  EXPECT_EQ(line.x2, 4.0f);  // extended to x = 3, scaled by 1.5, shifted by -0.5
  EXPECT_EQ(line.y2, 1.0f);
  ASSERT_EQ(list_length(pad.arcs), 1);
  const ArcEntity& arc = *pad.arcs.head;
  EXPECT_EQ(arc.cx, 2.5f);
  EXPECT_EQ(arc.cy, 4.0f);
  EXPECT_EQ(arc.radius, 1.5f);
  // The start and end are computed points on the circle, so they get a tolerance, while the other
  // values are exact in binary.
  EXPECT_NEAR(arc.start_x, 2.5f, 1e-5f);
  EXPECT_NEAR(arc.start_y, 2.5f, 1e-5f);
  EXPECT_NEAR(arc.end_x, 4.0f, 1e-5f);
  EXPECT_NEAR(arc.end_y, 4.0f, 1e-5f);
  // Scale and Shift regenerate: the grid is back and the line shows at its new place.
  EXPECT_EQ(screen_pixel(121 + 39, 41 + 39), 2);
  EXPECT_EQ(screen_pixel(121 + 239, 41 + 79), 3);
}

TEST(DrawingPad, NewDiagramEmptiesThePadAndTurnsSnapOff) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), PAD_WITH_SNAP + "menu Entities > Draw > Line\npclick 1 1\npclick 2 1\n"
                                                       "menu File > New Diagram\n"),
            0);
  EXPECT_EQ(drawing_store.slots[0].lines.head, nullptr);
  EXPECT_EQ(snap_value, 0.0f);
  // Both the entity colour and the grid colour must be gone from the whole window: emptying the
  // lists or turning snap off without redrawing would leave pixels behind.
  EXPECT_EQ(count_pixels(3, 121, 41, 517, 437), 0);
  EXPECT_EQ(count_pixels(2, 121, 41, 517, 437), 0);
}

TEST(DrawingPad, RefusesASnapOfOneAndAHalf) {
  TempDir dir;
  // The snap question is written out here because PAD_WITH_SNAP would already answer it with 0.5.
  // Both 1.5 and 0 must be refused: had either been taken, the question would be closed before the
  // 1 was typed.
  const std::string script =
      "key Space\nmenu Components > Draw Component\nmenu Entities > Snap To\n"
      "type 1.5\nkey Enter\ntype 0\nkey Enter\ntype 1\nkey Enter\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_EQ(snap_value, 1.0f);
}

TEST(DrawingPad, ExitAnsweredWithCancelKeepsThePadAndItsDrawing) {
  TempDir dir;
  const std::string script =
      PAD_WITH_SNAP + "menu Entities > Draw > Line\npclick 1 1\npclick 2 2\nmenu File > Exit\nkey Esc\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_EQ(list_length(drawing_store.slots[0].lines), 1);
  EXPECT_FALSE(entry_disabled("Entities", "Scale"));
  EXPECT_EQ(snap_value, 0.5f);
}

TEST(DrawingPad, OverwriteQuestionAnsweredNoLeavesTheFileAlone) {
  TempDir dir;
  fs::create_directory(dir.file("diagrams"));
  fs::copy_file(FIXTURES + "pad_old_symbol.dia", dir.file("diagrams/old.dia"));
  // The first N refuses to overwrite and the second declines to try another name. The line drawn
  // afterwards shows that no question is left open to swallow the next menu command.
  const std::string script = PAD_WITH_SNAP + "menu Entities > Draw > Line\npclick 1 1\npclick 2 2\n" +
                             save_as("old", "0 0", "1 1") + "key N\nkey N\n" +
                             "menu Entities > Draw > Line\npclick 3 3\npclick 4 4\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_EQ(read_file(dir.file("diagrams/old.dia")), read_file(FIXTURES + "pad_old_symbol.dia"));
  // The pad went on with its next command.
  EXPECT_EQ(list_length(drawing_store.slots[0].lines), 2);
}

TEST(DrawingPad, MissingFileAsksAgainAndNoLeavesThePadAsItWas) {
  TempDir dir;
  const std::string script =
      PAD_WITH_SNAP + "menu Entities > Draw > Line\npclick 1 1\npclick 2 2\n" + load("nothere") + "key N\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_EQ(list_length(drawing_store.slots[0].lines), 1);
  // Snap is still on because only a load that reads a file turns it off.
  EXPECT_EQ(snap_value, 0.5f);
}

TEST(DrawingPad, DamagedFileKeepsItsWholeRecordsAndSaysSo) {
  TempDir dir;
  fs::create_directory(dir.file("diagrams"));
  // The count promises three lines, but the third record breaks off after two numbers. Two whole
  // records stay, and the flags value 1 of the last one shows that the second was kept and no
  // partial third was added.
  write_file(dir.file("diagrams/bad.dia"), "0 0 1 1\r\n3\r\n1 1 2 2 0\r\n3 3 4 4 1\r\n1 1 oops\r\n");
  const std::string script = PAD_WITH_SNAP + load("bad");
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  ASSERT_EQ(list_length(drawing_store.slots[0].lines), 2);
  EXPECT_EQ(drawing_store.slots[0].lines.tail->flags, 1);
  EXPECT_EQ(snap_value, 0.0f);  // loading turns snap off
  EXPECT_TRUE(screen_contains("kept what was read"));
}

TEST(DrawingPad, OutputFileThatCannotBeCreatedIsReported) {
  TempDir dir;
  // A directory where the file would go: nothing can be written there.
  fs::create_directories(dir.file("diagrams/blocked.dia"));
  // The Y after save_as stands where the overwrite answer goes when the name is already taken. The
  // script ends on the error message, so it is still on the screen for the check.
  const std::string script = PAD_WITH_SNAP + "menu Entities > Draw > Line\npclick 1 1\npclick 2 2\n" +
                             save_as("blocked", "0 0", "1 1") + "key Y\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_TRUE(fs::is_directory(dir.file("diagrams/blocked.dia")));
  EXPECT_TRUE(screen_contains("Unable to create the output file."));
}

}  // namespace
