// Components > Place Component: entering, placing and labelling components,
// the designation rules, and the reports for files that cannot be used.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/screen/gr.h"
#include "scenarios/components_fixture.h"
#include "store/store.h"
#include "support/scenario.h"

namespace {

using namespace components_fixture;

// Plays the entry of new components from the first question to the label, then checks the stored
// records, the messages and the drawing. The entry_keys helper turns an Entry into the keys for
// one whole component, and the tests put it between OPEN_EDITOR and NO_MORE_AND_LEAVE, or cut
// pieces out of it to stop or branch in the middle. To see a message box a script simply ends
// while the box is up; a second run then replays the same keys and goes on from there. Because the
// cuts search for literal key lines, a change to the order or wording of entry_keys affects them.
const char* const OPEN_EDITOR = "key Space\nmenu Components > Place Component\nkey A\n";
// Escape takes the last button, No, when another component is offered, and N leaves the editor.
const char* const NO_MORE_AND_LEAVE = "key Esc\nkey N\n";

TEST(ComponentEntry, EntersPlacesAndLabelsAComponent) {
  TempDir dir;
  install_fixtures(dir);
  std::string shot = dir.file("placed.png");
  std::string script = OPEN_EDITOR + entry_keys(Entry{}) + NO_MORE_AND_LEAVE + "screenshot " + shot +
                       "\nmenu Entities > Regenerate\n";
  // The screenshot is taken before Regenerate, so the file holds the picture as first placed and
  // the live screen holds the regenerated one.
  ASSERT_EQ(run_in_process(dir.path(), script), 0);

  ASSERT_EQ(drawing_store.component_count, 1);
  const ComponentSlot& s = drawing_store.slots[1];
  EXPECT_STREQ(s.name, "Resistor");
  EXPECT_STREQ(s.designation, "R1");
  EXPECT_STREQ(s.definition_file, "RES.DEF");
  EXPECT_EQ(s.pin_count, 2);
  EXPECT_EQ(s.pad_size_code, 2);
  // The boundary at the picked point, the symbol's entities relative to it.
  EXPECT_EQ(s.x1, 3.0f);
  // The pick at (3, 2) is the origin and the symbol is 2 by 1, hence the far corner (5, 3).
  EXPECT_EQ(s.y1, 2.0f);
  EXPECT_EQ(s.x2, 5.0f);
  EXPECT_EQ(s.y2, 3.0f);
  ASSERT_EQ(list_length(s.lines), 2);
  EXPECT_EQ(s.lines.head->y1, 0.5f);
  EXPECT_EQ(s.lines.tail->x2, 2.0f);
  EXPECT_EQ(s.lines.tail->flags, 2);
  ASSERT_EQ(list_length(s.arcs), 1);
  EXPECT_EQ(s.arcs.head->cx, 1.0f);
  EXPECT_EQ(s.arcs.head->radius, 0.25f);
  ASSERT_EQ(list_length(s.texts), 2);
  EXPECT_STREQ(s.texts.head->text, "R");
  // The label is appended after the symbol's own text, so it is the tail. Its place is relative as
  // well: (1, 1) from the origin (3, 2) is the world point (4, 3) looked at below.
  const TextEntity* label = s.texts.tail;
  EXPECT_STREQ(label->text, "R1");
  EXPECT_EQ(label->x, 1.0f);
  EXPECT_EQ(label->y, 1.0f);
  EXPECT_EQ(label->size, 0.2f);
  EXPECT_EQ(label->orientation, 1);
  EXPECT_EQ(drawing_store.slots[0].lines.head, nullptr);

  // On the screen: the line from (3, 2.5) to (3.5, 2.5), the label below
  // (4, 3), and what was drawn at once is what regeneration draws.
  int px, py;
  world_to_pointer(3.25f, 2.5f, &px, &py);
  EXPECT_EQ(screen_pixel(px + 2, py + 2), 3);
  world_to_pointer(4.0f, 3.0f, &px, &py);
  EXPECT_GT(count_pixels(3, px + 2, py + 2, px + 2 + 32, py + 2 + 16), 10);
  ScreenImage placed;
  ASSERT_TRUE(read_png(shot, &placed));
  // Only the drawing area is compared, leaving out the menu bar above and the prompt line below. A
  // single differing pixel is enough to fail.
  int differ = 0;
  for (int y = 20; y < 460; ++y)
    for (int x = 2; x < 638; ++x) differ += placed.at(x, y) != screen_pixel(x, y);
  EXPECT_EQ(differ, 0);
}

struct DesignationCase {
  const char* typed;
  const char* stored;
};

class AcceptedDesignation : public ::testing::TestWithParam<DesignationCase> {};

TEST_P(AcceptedDesignation, IsStoredInUpperCase) {
  TempDir dir;
  install_fixtures(dir);
  Entry entry;
  entry.designation = GetParam().typed;
  entry.label = false;
  ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR + entry_keys(entry) + NO_MORE_AND_LEAVE), 0);
  ASSERT_EQ(drawing_store.component_count, 1);
  EXPECT_STREQ(drawing_store.slots[1].designation, GetParam().stored);
}

// These come close to the reserved form, V followed by a digit, without matching it: a letter
// after the V, a V alone, and a V7 that does not begin the designation. The last one shows that
// small letters are raised.
INSTANTIATE_TEST_SUITE_P(NotReserved, AcceptedDesignation,
                         ::testing::Values(DesignationCase{"VA", "VA"}, DesignationCase{"V", "V"},
                                           DesignationCase{"AV7", "AV7"}, DesignationCase{"va", "VA"}));

class ReservedDesignation : public ::testing::TestWithParam<const char*> {};

TEST_P(ReservedDesignation, IsRefusedAndAskedAgain) {
  TempDir dir;
  install_fixtures(dir);
  std::string typed = std::string("type Part\nkey Enter\ntype ") + GetParam() + "\nkey Enter\n";
  // The script ends with the box still open, so its text can be read from the screen.
  ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR + typed), 0);
  EXPECT_TRUE(screen_contains("That component designation"));
  EXPECT_TRUE(screen_contains("is reserved.  Please choose another."));

  // After the box the designation is asked again, and VA goes through.
  Entry entry;
  entry.name = "Part";
  entry.designation = "VA";
  entry.label = false;
  std::string rest = entry_keys(entry);
  // The name was already typed in the first part, so the replay joins in at the designation. If
  // the text were not found, substr would throw instead of playing a wrong script.
  rest = rest.substr(rest.find("type VA"));
  ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR + typed + "key Enter\n" + rest + NO_MORE_AND_LEAVE), 0);
  ASSERT_EQ(drawing_store.component_count, 1);
  EXPECT_STREQ(drawing_store.slots[1].designation, "VA");
}

// The rule ignores letter case and counts zero as a digit.
INSTANTIATE_TEST_SUITE_P(V7, ReservedDesignation, ::testing::Values("V7", "v7", "V0"));

TEST(ComponentEntry, AllowedDuplicateCopiesTheFirstOnesDefinition) {
  TempDir dir;
  install_fixtures(dir);
  // Another definition file with 5 pins, so that a copy cannot be mistaken
  // for a reading of res.def.
  write_file(dir.file("defiles/big.def"), "1  5\n0 0 0\n5\n0 0\n0 1\n0 2\n0 3\n0 4\n0\n0\n0\n0\n0\n"
                                          "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n");
  Entry first;
  first.designation = "U1";
  first.definition = "big";
  first.pad_choice = "6";
  first.label = false;
  Entry second;
  second.name = "Second";
  second.designation = "u1";
  second.allow_duplicate = true;
  second.place_x = 1;
  second.place_y = 4;
  second.label = false;
  // The Enter between the two entries says Yes to another component.
  std::string script = OPEN_EDITOR + entry_keys(first) + "key Enter\n" + entry_keys(second) + NO_MORE_AND_LEAVE;
  ASSERT_EQ(run_in_process(dir.path(), script), 0);

  ASSERT_EQ(drawing_store.component_count, 2);
  // Definition, pin count and pad size come from the first U1, whose pad choice 6 is stored as 5;
  // the name and the place are the second one's own. The small u1 that was typed still matched U1.
  const ComponentSlot& copy = drawing_store.slots[2];
  EXPECT_STREQ(copy.name, "Second");
  EXPECT_STREQ(copy.designation, "U1");
  EXPECT_STREQ(copy.definition_file, "BIG.DEF");
  EXPECT_EQ(copy.pin_count, 5);
  EXPECT_EQ(copy.pad_size_code, 5);
  EXPECT_EQ(copy.x1, 1.0f);
  EXPECT_EQ(copy.y1, 4.0f);
}

TEST(ComponentEntry, DuplicateRefusedAsksForTheDesignationAgain) {
  TempDir dir;
  install_fixtures(dir);
  Entry first;
  first.label = false;
  // This entry must keep the default name Resistor: the script types that name itself and cuts
  // exactly those keys off the front of entry_keys(second). A name of another length would put the
  // cut in the wrong place.
  Entry second;
  second.designation = "R2";
  second.label = false;
  second.place_x = 1;
  second.place_y = 4;
  // R1 again, No at the duplicate question (Escape chooses the last button), then R2.
  std::string script = OPEN_EDITOR + entry_keys(first) + "key Enter\ntype Resistor\nkey Enter\ntype R1\nkey Enter\n" +
                       "key Esc\n" + entry_keys(second).substr(std::string("type Resistor\nkey Enter\n").size()) +
                       NO_MORE_AND_LEAVE;
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  ASSERT_EQ(drawing_store.component_count, 2);
  EXPECT_STREQ(drawing_store.slots[2].designation, "R2");
}

TEST(ComponentEntry, EmptyNameBecomesNoneGiven) {
  TempDir dir;
  install_fixtures(dir);
  Entry entry;
  entry.name = "";
  entry.label = false;
  ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR + entry_keys(entry) + NO_MORE_AND_LEAVE), 0);
  ASSERT_EQ(drawing_store.component_count, 1);
  // An empty name is accepted and replaced by this text, unlike an empty designation, which the
  // editor asks for again.
  EXPECT_STREQ(drawing_store.slots[1].name, "None Given");
}

struct BadDefinition {
  const char* name;
  const char* contents;
};

class UnusableDefinition : public ::testing::TestWithParam<BadDefinition> {};

// A file that ends before the pin count, or holds words or fractions there,
// is reported and not accepted: the name is asked again.
TEST_P(UnusableDefinition, IsReportedAndNotAccepted) {
  TempDir dir;
  install_fixtures(dir);
  write_file(dir.file("defiles/bad.def"), GetParam().contents);
  std::string script = std::string(OPEN_EDITOR) + "type Part\nkey Enter\ntype U1\nkey Enter\nkey Space\ntype bad\nkey Enter\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  EXPECT_TRUE(screen_contains("Unable to read file")) << GetParam().name;
  EXPECT_TRUE(screen_contains("[SPACE] to continue.")) << GetParam().name;
  // An entry that has got no further than its definition is not counted yet.
  EXPECT_EQ(drawing_store.component_count, 0);

  // Space, and the list and the name prompt come again; res is accepted.
  Entry entry;
  entry.name = "Part";
  entry.designation = "U1";
  entry.label = false;
  std::string rest = entry_keys(entry);
  // Name and designation were given before the bad file, so the replay resumes at the Space ahead
  // of the definition's name. The extra Space in the next script is a different one: it closes the
  // report.
  rest = rest.substr(rest.find("key Space"));
  ASSERT_EQ(run_in_process(dir.path(), script + "key Space\n" + rest + NO_MORE_AND_LEAVE), 0);
  ASSERT_EQ(drawing_store.component_count, 1);
  EXPECT_STREQ(drawing_store.slots[1].definition_file, "RES.DEF");
}

// The pin count is the sixth number. The first file stops after four, the second has a word as the
// fifth, the third has 2.5 where the count belongs, and the last has a whole number that is
// refused for its size.
INSTANTIATE_TEST_SUITE_P(Files, UnusableDefinition,
                         ::testing::Values(BadDefinition{"ends early", "2  6\n0  0\n"},
                                           BadDefinition{"words", "2  6\n0  0  zero\n2\n"},
                                           BadDefinition{"fraction", "2  6\n0  0  0\n2.5\n"},
                                           BadDefinition{"too many pins", "2  6\n0  0  0\n300\n"}));

TEST(ComponentEntry, MissingDefinitionFileIsReported) {
  TempDir dir;
  install_fixtures(dir);
  std::string script = std::string(OPEN_EDITOR) + "type Part\nkey Enter\ntype U1\nkey Enter\nkey Space\ntype nosuch\nkey Enter\n";
  ASSERT_EQ(run_in_process(dir.path(), script), 0);
  // A file that is not there gives the message about opening; one that opens but cannot be used
  // gives the message about reading.
  EXPECT_TRUE(screen_contains("Unable to open file"));
  EXPECT_TRUE(screen_contains("[SPACE] to continue."));
}

TEST(ComponentEntry, CancelledPlacementSetsTheCountBack) {
  TempDir dir;
  install_fixtures(dir);
  Entry entry;
  std::string keys = entry_keys(entry);
  // Everything before the click is kept, which leaves the editor waiting for the place. Were there
  // no wclick in the keys, the whole entry would be kept and the component would be placed.
  keys = keys.substr(0, keys.find("wclick"));  // up to the placement
  ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR + keys + "key Esc\nkey N\n"), 0);
  // Lowering the count is not enough: the slot itself must be emptied too, its lines and its
  // designation included.
  EXPECT_EQ(drawing_store.component_count, 0);
  EXPECT_EQ(drawing_store.slots[1].lines.head, nullptr);
  EXPECT_STREQ(drawing_store.slots[1].designation, "");
}

TEST(ComponentEntry, ShowsTheRecordRowsAndPagesThroughThem) {
  TempDir dir;
  // The 14 pins differ from the 2 that RES.DEF gives in the other tests, so the row shows the
  // stored record and not a fresh reading of the definition.
  Part part{"U1", 14, 1, 1, 3, 2};
  part.pad_size_code = 6;
  auto args = load_at_start(dir, {{"R1", 2, 4, 4, 6, 5, 2}, part});
  const std::string open = "key Space\nmenu Components > Place Component\n";
  ASSERT_EQ(run_in_process(dir.path(), open + "key +\n", args), 0);
  EXPECT_TRUE(screen_contains("Component number:             2 of 2"));
  EXPECT_TRUE(screen_contains("A) Component name:            Part2"));
  EXPECT_TRUE(screen_contains("B) Component designation:     U1"));
  EXPECT_TRUE(screen_contains("C) Definition filename:       RES.DEF"));
  EXPECT_TRUE(screen_contains("   Total Number of pins:      14"));
  EXPECT_TRUE(screen_contains("D) Pad size on component:     0.15"));
  EXPECT_TRUE(screen_contains("   Rectangular Boundaries     (1.000,1.000)-(3.000,2.000)"));

  // The editor opens on component 1 and paging wraps at both ends: with two components, + twice
  // returns to 1, and a single - goes from 1 to 2. Keys outside the menu leave the page as it is.
  struct {
    const char* keys;
    int shown;
  } pages[] = {{"", 1}, {"key +\nkey +\n", 1}, {"key -\n", 2}, {"key -\nkey -\n", 1}, {"key x\nkey Enter\n", 1}};
  for (const auto& page : pages) {
    ASSERT_EQ(run_in_process(dir.path(), open + page.keys, args), 0);
    EXPECT_TRUE(screen_contains("Component number:             " + std::to_string(page.shown) + " of 2"))
        << page.keys;
  }
  // The last case above left component 1 on the screen. Its pad code 2 reads 0.07, where code 6 of
  // the other one read 0.15.
  EXPECT_TRUE(screen_contains("D) Pad size on component:     0.07"));
  EXPECT_TRUE(screen_contains("E)dit A)enter new D)elete S)earch +)next -)prev T)ext N)end: "));
}

TEST(ComponentEntry, SearchFindsTheFirstWithTheDesignation) {
  TempDir dir;
  auto args = load_at_start(dir, {{"R1", 2, 1, 1, 2, 2}, {"U7", 2, 3, 3, 4, 4}, {"U7", 2, 5, 5, 6, 6}});
  // The 1 chooses a search by designation. Two components are called U7, and the lower number is
  // shown.
  std::string script = "key Space\nmenu Components > Place Component\nkey S\nkey 1\ntype u7\nkey Enter\n";
  ASSERT_EQ(run_in_process(dir.path(), script, args), 0);
  EXPECT_TRUE(screen_contains("Component number:             2 of 3"));
  // A search that finds nothing stays on the component shown before, here the first.
  ASSERT_EQ(run_in_process(dir.path(), script.substr(0, script.find("type")) + "type X9\nkey Enter\n", args), 0);
  EXPECT_TRUE(screen_contains("Component number:             1 of 3"));
}

TEST(ComponentEntry, AMissingSymbolIsDrawnOnThePadAndAskedAgain) {
  TempDir dir;
  install_fixtures(dir);
  Entry entry;
  entry.label = false;
  std::string keys = entry_keys(entry);
  // The definition and the symbol are both answered with res, so the pattern includes the Y that
  // follows the symbol's name to find the right one of the two.
  std::string up_to_symbol = keys.substr(0, keys.find("type res\nkey Enter\nkey Y\n", keys.find("key Space", 20)));
  // The pad opens in the middle of the entry. A line is drawn from (0, 0.5) to (2, 0.5) and saved
  // with the corners (0, 0) and (2, 1), and leaving the pad returns to the symbol question, which
  // the keys in again answer with the new name.
  std::string pad = std::string("type new\nkey Enter\nkey Enter\n") +  // missing: Yes, create it
                    "menu Entities > Draw > Line\n" + point("pclick", 0, 0.5f) + point("pclick", 2, 0.5f) +
                    "menu File > Save Diagram\n" + point("pclick", 0, 0) + point("pclick", 2, 1) +
                    "type new\nkey Enter\nkey Y\n" + "menu File > Exit\nkey Enter\n";
  std::string again = "key Space\ntype new\nkey Enter\nkey Y\nkey Y\n" + point("wclick", 3, 2) + "key Esc\n";
  ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR + up_to_symbol + pad + again + NO_MORE_AND_LEAVE), 0);

  ASSERT_EQ(drawing_store.component_count, 1);
  const ComponentSlot& s = drawing_store.slots[1];
  EXPECT_EQ(s.x1, 3.0f);
  // The saved corners make the symbol 2 wide, so placed at 3 it ends at 5. Values that came
  // through clicks on the pad are compared within 0.02 and not exactly.
  EXPECT_NEAR(s.x2, 5.0f, 0.02f);
  ASSERT_EQ(list_length(s.lines), 1);
  EXPECT_NEAR(s.lines.head->x1, 0.0f, 0.02f);
  EXPECT_NEAR(s.lines.head->y1, 0.5f, 0.02f);
  EXPECT_NEAR(s.lines.head->x2, 2.0f, 0.02f);
  EXPECT_EQ(s.arcs.head, nullptr);
  // The pad's own drawing went with it.
  EXPECT_EQ(drawing_store.slots[0].lines.head, nullptr);
}

TEST(ComponentEntry, AtMost299Components) {
  TempDir dir;
  install_fixtures(dir);
  // One short of the limit, so the entry that follows fills slot 299, the last one. The loaded
  // components share the designation U1, which keeps R1 free of the duplicate question.
  std::vector<Part> parts(298, Part{"U1", 2, 1, 1, 2, 2});
  auto args = load_at_start(dir, parts);
  Entry entry;
  entry.label = false;
  // Yes to another component: the table is full, so the editor shows the new one.
  ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR + entry_keys(entry) + "key Enter\n", args), 0);
  ASSERT_EQ(drawing_store.component_count, 299);
  EXPECT_STREQ(drawing_store.slots[299].designation, "R1");
  EXPECT_TRUE(screen_contains("Component number:             299 of 299"));

  // Now the table is full from the start: the A in OPEN_EDITOR must begin no entry and leave the
  // ordinary menu showing.
  parts.push_back(parts[0]);
  args = load_at_start(dir, parts);
  ASSERT_EQ(run_in_process(dir.path(), OPEN_EDITOR, args), 0);
  EXPECT_EQ(drawing_store.component_count, 299);
  EXPECT_TRUE(screen_contains("E)dit A)enter new D)elete S)earch +)next -)prev T)ext N)end: "));
  EXPECT_FALSE(screen_contains("Entering Component Number"));
}

TEST(ComponentEntry, NoComponentsYet) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nmenu Components > Place Component\n"), 0);
  // With no record to show, the prompt offers only entering and leaving, since the other keys act
  // on a component.
  EXPECT_TRUE(screen_contains("No component data has been entered yet"));
  EXPECT_TRUE(screen_contains("A)enter new data  N) end: "));
}

}  // namespace
