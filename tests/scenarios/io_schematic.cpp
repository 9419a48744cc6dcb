// Save Diagram and Load Diagram through the whole program: the dialogues,
// the files they leave and what the screen shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os/os.h"
#include "store/store.h"
#include "support/scenario.h"
#include "ui/session.h"
#include "view/view.h"

namespace {

namespace fs = std::filesystem;

// Drives the whole program with scripts of menu choices, typed text and keys, then compares what
// is left: the files in a temporary directory, the global drawing store and file name, and the
// text and pixels on the screen. A run returns 0 when its script is used up, even with a question
// still open. A test can therefore look at a dialogue by ending the script there, and look past it
// by running the same script again with one more key. The file texts are compared byte for byte,
// so spacing, decimals and line ends all count.
const char* const EMPTY_FILE =
    "0.000  0.000  8.089  6.063\r\n0.000\r\n0\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n"
    "0.000  0.000  0.000  0.000\r\n0\r\n0\r\n0\r\n0\r\n";

// A line from (1, 1) to (3, 1) and a text, in a view of (0, 0)-(8, 6).
const char* const SMALL_FILE =
    "0.000  0.000  8.000  6.000\r\n0.000\r\n0\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n"
    "0.000  0.000  0.000  0.000\r\n1\r\n1.000  1.000  3.000  1.000  0\r\n0\r\n1\r\n"
    "4.000  3.000  0.500  1\r\nR1\r\n0\r\n";

// Scripts put this key ahead of their first menu line. On its own it is enough to start the
// program and load a file named as its argument.
const std::string START = "key Space\n";

// Enter ends the typed name and y accepts it. The program adds the ending itself, and only the
// name on disk goes to upper case: board1 gives BOARD1.SCH on disk but board1.sch in
// current_file_name. The check that board1.sch is absent needs a file system that tells upper and
// lower case apart.
TEST(SchematicScenario, SaveWritesTheUpperCaseNameAndKeepsTheTypedOne) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), START + "menu File > Save Diagram\ntype board1\nkey Enter\nkey y\n"), 0);
  ASSERT_TRUE(file_exists(dir.file("BOARD1.SCH")));
  EXPECT_FALSE(file_exists(dir.file("board1.sch")));
  EXPECT_EQ(read_file(dir.file("BOARD1.SCH")), EMPTY_FILE);
  EXPECT_STREQ(current_file_name, "board1.sch");
  EXPECT_FALSE(screen_contains("Saving..."));  // the prompt window is gone
}

TEST(SchematicScenario, ADriveLeftWithNoSpaceIsWarnedAbout) {
  TempDir dir;
  os_force_free_clusters(0);
  int status = run_in_process(dir.path(), START + "menu File > Save Diagram\ntype full\nkey Enter\nkey y\n");
  bool warned = screen_contains("The save drive has ZERO space available now, you should") &&
                screen_contains("resave your information on a larger disk to be safe!!!!") &&
                screen_contains("            Press [SPACE] to continue");
  // Taken back before the first ASSERT, because a failing ASSERT returns from the test at once and
  // would leave the forced value to later tests. The status and the screen are captured above for
  // the same reason.
  os_force_free_clusters(-1);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(warned);
  EXPECT_EQ(read_file(dir.file("FULL.SCH")), EMPTY_FILE);  // the file as written stays
  // A drive with room left gives no warning.
  ASSERT_EQ(run_in_process(dir.path(), START + "menu File > Save Diagram\ntype room\nkey Enter\nkey y\n"), 0);
  EXPECT_FALSE(screen_contains("ZERO space"));
}

TEST(SchematicScenario, NoToOverwriteAndNoToTryAgainLeavesTheOldFile) {
  TempDir dir;
  write_file(dir.file("OLD.SCH"), "keep me\r\n");
  // The y accepts the name and the n refuses to overwrite OLD.SCH, which leaves the Try again
  // question open. The second run can replay these keys because the first one left the file as it
  // was.
  const std::string script = START + "menu File > Save Diagram\ntype old\nkey Enter\nkey y\nkey n\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_TRUE(screen_contains("Try again? (Y/N)"));
  ASSERT_EQ(run_in_process(dir.path(), script + "key n\n"), 0);
  EXPECT_EQ(read_file(dir.file("OLD.SCH")), "keep me\r\n");
  EXPECT_STREQ(current_file_name, "");
  EXPECT_FALSE(screen_contains("Try again"));
}

TEST(SchematicScenario, TryAgainAsksForAnotherName) {
  TempDir dir;
  write_file(dir.file("OLD.SCH"), "keep me\r\n");
  // After the refusal, y goes back to the name dialogue, which then takes a full second answer:
  // name, Enter and y.
  ASSERT_EQ(run_in_process(dir.path(), START + "menu File > Save Diagram\ntype old\nkey Enter\nkey y\nkey n\nkey y\n"
                                                "type new\nkey Enter\nkey y\n"),
            0);
  EXPECT_EQ(read_file(dir.file("OLD.SCH")), "keep me\r\n");
  EXPECT_EQ(read_file(dir.file("NEW.SCH")), EMPTY_FILE);
  EXPECT_STREQ(current_file_name, "new.sch");
}

TEST(SchematicScenario, EscapeAtTheNameWritesNothing) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), START + "menu File > Save Diagram\ntype abc\nkey Esc\n"), 0);
  // Looks at the whole directory rather than for ABC.SCH alone, so a file saved under some other
  // upper-case name fails too.
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(fs::path(entry.path()).extension().string().find("SCH"), std::string::npos) << entry.path();
  EXPECT_STREQ(current_file_name, "");
}

TEST(SchematicScenario, AMissingFileAsksToTryAgain) {
  TempDir dir;
  // Here y accepts the name, and the search for the file comes after it. The question is still
  // open when this script ends; the n added in the second run closes it.
  const std::string script = START + "menu File > Load Diagram\ntype nosuch\nkey Enter\nkey y\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_TRUE(screen_contains("File not found. Try again (Y/N)?"));
  ASSERT_EQ(run_in_process(dir.path(), script + "key n\n"), 0);
  EXPECT_FALSE(screen_contains("File not found"));
  EXPECT_STREQ(current_file_name, "");
}

TEST(SchematicScenario, LoadFindsTheUpperCaseFileAndDrawsIt) {
  TempDir dir;
  write_file(dir.file("SMALL.SCH"), SMALL_FILE);
  ASSERT_EQ(run_in_process(dir.path(), START + "menu File > Load Diagram\ntype small\nkey Enter\nkey y\n"), 0);
  EXPECT_STREQ(current_file_name, "small.sch");
  // The view stored in the file is 8 units wide, so 639 pixel steps give 79.875 pixels to the
  // unit.
  EXPECT_FLOAT_EQ(view_window.scale_x, 639.0f / 8);
  ASSERT_EQ(list_length(drawing_store.slots[0].lines), 1);
  ASSERT_EQ(list_length(drawing_store.slots[0].texts), 1);
  EXPECT_STREQ(drawing_store.slots[0].texts.head->text, "R1");
  // The line is drawn in the entity colour along world y = 1 (2 pixels
  // right and down of the pointer position).
  int x1, y, x2, unused;
  // 1.2 and 2.8 lie well inside the line from 1 to 3, so its ends cannot disturb the count. The
  // range includes both end pixels, hence x2 - x1 + 1. The row 8 pixels further down must hold
  // none of the colour, which rules out a filled area.
  world_to_pointer(1.2f, 1, &x1, &y);
  world_to_pointer(2.8f, 1, &x2, &unused);
  EXPECT_EQ(count_pixels(3, x1 + 2, y + 2, x2 + 2, y + 2), x2 - x1 + 1);
  EXPECT_EQ(count_pixels(3, x1 + 2, y + 10, x2 + 2, y + 10), 0);
  EXPECT_FALSE(screen_contains("Reading..."));
}

TEST(SchematicScenario, StartUpLoadsTheNamedFileWithoutAsking) {
  TempDir dir;
  write_file(dir.file("small.sch"), SMALL_FILE);
  // The script answers no dialogue, so a load that asked for a name or a confirmation would never
  // reach the drawing. The name is kept as it was passed.
  ASSERT_EQ(run_in_process(dir.path(), START, {"small.sch"}), 0);
  EXPECT_STREQ(current_file_name, "small.sch");
  EXPECT_EQ(list_length(drawing_store.slots[0].lines), 1);
}

TEST(SchematicScenario, SaveAndLoadGiveBackTheDrawing) {
  TempDir dir;
  write_file(dir.file("small.sch"), SMALL_FILE);
  ASSERT_EQ(run_in_process(dir.path(), START + "menu File > Save Diagram\ntype copy\nkey Enter\nkey y\n", {"small.sch"}),
            0);
  // Equality with the input text shows that the view, the header lines, the order of records and
  // the number format all survive a load and a save.
  EXPECT_EQ(read_file(dir.file("COPY.SCH")), SMALL_FILE);
}

// A damaged file: what can be read is shown and the user is told the rest
// is missing; the name is dropped so that nothing saves over the file
// without asking.
TEST(SchematicScenario, ADamagedFileIsReportedAndWhatWasReadIsShown) {
  struct Case {
    const char* what;
    std::string contents;
  };
  const std::string small = SMALL_FILE;
  // Each case damages a point after the line record, so one line can be read every time. The first
  // stops after the text count of 1, with no text following. The second turns the arc count into
  // x. The third raises the last count in the file from 0 to 99999, with no records behind it.
  const Case cases[] = {
      {"truncated", small.substr(0, small.find("4.000  3.000"))},
      {"garbled", std::string(small).replace(small.find("0\r\n1\r\n4.000"), 1, "x")},
      {"oversized", std::string(small).replace(small.rfind("0\r\n"), 1, "99999")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("BAD.SCH"), c.contents);
    const std::string script = START + "menu File > Load Diagram\ntype bad\nkey Enter\nkey y\n";
    ASSERT_EQ(run_in_process(dir.path(), script), 0);
    EXPECT_TRUE(screen_contains("could not be read")) << c.what;
    EXPECT_EQ(list_length(drawing_store.slots[0].lines), 1);
    ASSERT_EQ(run_in_process(dir.path(), script + "key Enter\n"), 0);
    EXPECT_FALSE(screen_contains("could not be read"));
    EXPECT_STREQ(current_file_name, "");
  }
}

}  // namespace

namespace {

// One component (slot 1) with a line, so that loading asks to clear first.
const char* const COMPONENT_FILE =
    "0.000  0.000  8.000  6.000\r\n0.000\r\n1\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n"
    "0.000  0.000  0.000  0.000\r\n0\r\n0\r\n0\r\n"
    "7400\r\nU1\r\ndip14.def\r\n14  2\r\n1.000  1.000  2.000  2.000\r\n1\r\n0.000  0.000  1.000  0.000  0\r\n0\r\n0\r\n"
    "0\r\n";

TEST(SchematicScenario, CancellingTheClearingCancelsTheLoad) {
  TempDir dir;
  write_file(dir.file("comp.sch"), COMPONENT_FILE);
  write_file(dir.file("SMALL.SCH"), SMALL_FILE);
  // Esc answers the question about clearing. The keys after it are those that load SMALL.SCH in
  // the next test, so a load that went on regardless would show up in the store.
  ASSERT_EQ(run_in_process(dir.path(), START + "menu File > Load Diagram\nkey Esc\ntype small\nkey Enter\nkey y\n",
                           {"comp.sch"}),
            0);
  EXPECT_STREQ(current_file_name, "");  // emptied by the command, as for any cancel
  EXPECT_EQ(drawing_store.component_count, 1);
  EXPECT_EQ(list_length(drawing_store.slots[0].lines), 0);  // nothing of SMALL.SCH came in
  EXPECT_EQ(list_length(drawing_store.slots[1].lines), 1);
  EXPECT_STREQ(drawing_store.slots[1].designation, "U1");
}

TEST(SchematicScenario, OkayToTheClearingLoadsIntoAnEmptyDrawing) {
  TempDir dir;
  write_file(dir.file("comp.sch"), COMPONENT_FILE);
  write_file(dir.file("SMALL.SCH"), SMALL_FILE);
  // Enter agrees to the clearing, and only then is the name asked for. Slot 1 must lose its line
  // as well as the count dropping to 0, or the old component's entities would linger behind an
  // empty drawing.
  ASSERT_EQ(run_in_process(dir.path(), START + "menu File > Load Diagram\nkey Enter\ntype small\nkey Enter\nkey y\n",
                           {"comp.sch"}),
            0);
  EXPECT_STREQ(current_file_name, "small.sch");
  EXPECT_EQ(drawing_store.component_count, 0);
  EXPECT_EQ(list_length(drawing_store.slots[0].lines), 1);
  EXPECT_EQ(drawing_store.slots[1].lines.head, nullptr);
}

// A name that cannot be written (here a directory stands in its way): the
// user is told, and the name does not claim a saved file.
TEST(SchematicScenario, AFailedSaveIsReported) {
  TempDir dir;
  fs::create_directory(dir.file("DIR.SCH"));
  // No overwrite answer is scripted: with a directory of that name the failure message comes
  // straight after the y. The Enter in the second run acknowledges it.
  const std::string script = START + "menu File > Save Diagram\ntype dir\nkey Enter\nkey y\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_TRUE(screen_contains("NOT saved"));
  ASSERT_EQ(run_in_process(dir.path(), script + "key Enter\n"), 0);
  EXPECT_STREQ(current_file_name, "");
  EXPECT_TRUE(fs::is_directory(dir.file("DIR.SCH")));
}

}  // namespace
