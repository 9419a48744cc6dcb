// The headless backend: what each script line turns into, how bad lines are
// reported, and that clicks on world points, menu entries and screenshots
// happen when the program takes them rather than when the script is read.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/screen/gr.h"
#include "platform/headless/headless.h"
#include "platform/kit/mplus.h"

namespace {

// What an event is, compared as a whole: kind, key code or pixel and buttons.
struct Ev {
  char kind;  // 'K' key, 'M' mouse
  // key() and mouse() set the fields their kind does not use to zero, so the defaulted comparison
  // can look at all of them.
  int key, x, y, left, right;
  bool operator==(const Ev&) const = default;
};

// GoogleTest prints a failed comparison through this operator, which keeps key codes in hex as the
// tests write them.
std::ostream& operator<<(std::ostream& out, const Ev& e) {
  char buffer[80];
  if (e.kind == 'K') std::snprintf(buffer, sizeof buffer, "key 0x%04X", e.key);
  else std::snprintf(buffer, sizeof buffer, "mouse (%d, %d) left %d right %d", e.x, e.y, e.left, e.right);
  return out << buffer;
}

Ev key(int code) { return Ev{'K', code, 0, 0, 0, 0}; }
Ev mouse(int x, int y, int left = 0, int right = 0) { return Ev{'M', 0, x, y, left, right}; }

// Taking past the end lets ScriptEnded escape and fails the test, so callers take no more events
// than the script holds.
Ev take(Backend* backend) {
  BackendEvent e{};
  EXPECT_TRUE(backend->next_event(&e));
  if (e.kind == BackendEvent::KEY) return key(e.key);
  return mouse(e.x, e.y, e.left, e.right);
}

// Every event up to the end of the script.
std::vector<Ev> take_all(Backend* backend) {
  std::vector<Ev> events;
  // ScriptEnded is the expected way out of this loop; the return value of next_event is not looked
  // at.
  for (;;) {
    BackendEvent e{};
    try {
      backend->next_event(&e);
    } catch (const ScriptEnded&) {
      return events;
    }
    events.push_back(e.kind == BackendEvent::KEY ? key(e.key) : mouse(e.x, e.y, e.left, e.right));
  }
}

// Gives each test a folder of its own and a fresh mode 18 screen, and turns script text into a
// backend or straight into its events.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-script-XXXXXX";
    // mkdtemp replaces the X's in pattern itself, so the name is copied to dir_ only after it
    // succeeds.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    gr_reset();
    ASSERT_NE(gr_set_video_mode(18), 0);
  }
  // The world mapper, the menus and the screen are global state, and what one test leaves there
  // would reach the next.
  void TearDown() override {
    headless_set_world_mapper(nullptr);
    mplus_reset();
    gr_reset();
    std::filesystem::remove_all(dir_);
  }

  std::string file(const std::string& name) const { return dir_ + "/" + name; }

  // The temporary stream closes at the end of its statement, so the text is on file before the
  // backend opens it. Binary mode keeps the line ends just as the test gave them. Callers that
  // pass no message still get null for a bad script.
  std::unique_ptr<Backend> load(const std::string& script, std::string* message = nullptr) {
    std::ofstream(file("script.txt"), std::ios::binary) << script;
    std::string ignored;
    return make_headless_backend(file("script.txt"), message ? message : &ignored);
  }

  // A script that does not load is reported once with its message and gives an empty list, so no
  // null backend is used.
  std::vector<Ev> events_of(const std::string& script) {
    std::string message;
    auto backend = load(script, &message);
    EXPECT_NE(backend, nullptr) << message;
    if (!backend) return {};
    return take_all(backend.get());
  }

  std::string dir_;
};

// The high byte is the scan code and the low byte the character: y and Y share scan code 0x15 and
// differ in 0x79 and 0x59. Alt gives a character of 0, and Ctrl gives the letter's place in the
// alphabet, so Ctrl+Z ends in 0x1A, which is 26. A lone F is the letter, not the start of a
// function key.
TEST_F(ScriptTest, KeyNamesGiveTheirBiosCodes) {
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"key Enter", 0x1C0D},  {"key Esc", 0x011B},       {"key Space", 0x3920}, {"key  ", 0x3920},
      {"key Backspace", 0x0E08}, {"key Tab", 0x0F09},    {"key Up", 0x4800},    {"key Down", 0x5000},
      {"key Left", 0x4B00},   {"key Right", 0x4D00},     {"key Home", 0x4700},  {"key End", 0x4F00},
      {"key PgUp", 0x4900},   {"key PgDn", 0x5100},      {"key Ins", 0x5200},   {"key Del", 0x5300},
      {"key F1", 0x3B00},     {"key F2", 0x3C00},        {"key F10", 0x4400},   {"key Alt+X", 0x2D00},
      {"key Alt+x", 0x2D00},  {"key Alt+F", 0x2100},     {"key y", 0x1579},     {"key Y", 0x1559},
      {"key 1", 0x0231},      {"key .", 0x342E},         {"key #", 0x0423},     {"key Enter  ", 0x1C0D},
      {"key F", 0x2146},      {"key Ctrl+Z", 0x2C1A},    {"key Ctrl+y", 0x1519}, {"key ctrl+H", 0x2308},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(events_of(std::string(c.line) + "\n"), std::vector<Ev>{key(c.code)}) << c.line;
  }
}

TEST_F(ScriptTest, TypeSendsEveryCharacterAfterOneBlank) {
  // The first blank after the word separates it from the text and the second is typed. Trailing
  // blanks are typed too, unlike those after a key name.
  EXPECT_EQ(events_of("type  a B.\n"), (std::vector<Ev>{key(0x3920), key(0x1E61), key(0x3920), key(0x3042), key(0x342E)}));
  EXPECT_EQ(events_of("type x  \n"), (std::vector<Ev>{key(0x2D78), key(0x3920), key(0x3920)}));
  // Line ends of either kind are not typed.
  EXPECT_EQ(events_of("type ab\r\nkey Enter\r\n"), (std::vector<Ev>{key(0x1E61), key(0x3062), key(0x1C0D)}));
}

TEST_F(ScriptTest, MouseLinesCarryPointerAndButtonsAfterEachEvent) {
  const char* script =
      "move 10 20\n"
      "down\n"
      "move 30 40\n"
      "up left\n"
      "down right\n"
      "up right\n"
      "click 100 200\n"
      "click 5 6 right\n"
      "key a\n";
  // Buttons are state, not single events: the left one pressed at (10, 20) is still down when the
  // pointer moves to (30, 40). A click becomes three events, the move, the press and the release.
  std::vector<Ev> expected = {
      mouse(10, 20),       mouse(10, 20, 1, 0), mouse(30, 40, 1, 0), mouse(30, 40),
      mouse(30, 40, 0, 1), mouse(30, 40),       mouse(100, 200),     mouse(100, 200, 1, 0),
      mouse(100, 200),     mouse(5, 6),         mouse(5, 6, 0, 1),   mouse(5, 6),
      key(0x1E61),
  };
  EXPECT_EQ(events_of(script), expected);
}

TEST_F(ScriptTest, PointerStaysOnTheScreen) {
  // Mode 18 has 640 by 480 pixels, so 700 becomes 639, 480 becomes 479 and negative values become
  // 0. The press and release of the click use the clamped pixel as well.
  EXPECT_EQ(events_of("move 700 -5\nclick -1 480\n"),
            (std::vector<Ev>{mouse(639, 0), mouse(0, 479), mouse(0, 479, 1, 0), mouse(0, 479)}));
}

TEST_F(ScriptTest, BlankLinesAndCommentsAreSkipped) {
  // A # opens a comment where nothing but blanks stands before it; after the word key it is an
  // ordinary character.
  EXPECT_EQ(events_of("\n# key a\n   \n  # indented\nkey b\n\n"), std::vector<Ev>{key(0x3062)});
  EXPECT_EQ(events_of(""), std::vector<Ev>{});
}

TEST_F(ScriptTest, BadLinesAreReportedWithTheirNumber) {
  std::string message;
  // Blank lines and comments count towards the number, which puts the bad line at 4.
  EXPECT_EQ(load("key Enter\n\n# note\njump 1 2\nkey Esc\n", &message), nullptr);
  EXPECT_EQ(message, file("script.txt") + ":4: unknown event 'jump 1 2'");

  const char* bad[] = {
      "key",          "key Foo",         "key F11",          "key F0",        "key Alt+1",
      "key Alt+",     "move 1",          "move 1 2 3",       "move a 2",      "move 1.5 2",
      "down middle",  "up left right",   "click 1",          "click 1 2 up",  "wclick x 1",
      "pclick 1 nan", "wclick 1 2 3",    "menu",             "menu File >",   "menu > Exit",
      "menu File >> Exit", "screenshot", "screenshot   ",    "type caf\xC3\xA9", "Key Enter",
      "key Ctrl+",    "key Ctrl+1",      "key Ctrl+ZZ",
  };
  for (const char* line : bad) {
    // Good lines on both sides show that one bad line refuses the whole script, and that the
    // number reported is its own.
    std::string text = std::string("key a\n") + line + "\nkey b\n";
    message.clear();
    EXPECT_EQ(load(text, &message), nullptr) << line;
    std::string prefix = file("script.txt") + ":2: ";
    EXPECT_EQ(message.substr(0, prefix.size()), prefix) << line;
    // The message must end with the line exactly as written, trailing blanks included, as for the
    // screenshot line without a name.
    std::string tail = std::string("'") + line + "'";
    EXPECT_TRUE(message.size() >= tail.size() && message.compare(message.size() - tail.size(), tail.size(), tail) == 0)
        << message;
  }
}

TEST_F(ScriptTest, MissingScriptIsReported) {
  std::string message;
  EXPECT_EQ(make_headless_backend(file("absent.txt"), &message), nullptr);
  EXPECT_NE(message.find(file("absent.txt")), std::string::npos) << message;
}

TEST_F(ScriptTest, EndOfScriptThrowsEveryTime) {
  auto backend = load("key a\n");
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(take(backend.get()), key(0x1E61));
  BackendEvent e{};
  // The end is lasting and is no failure: a second call throws again, and the script does not
  // count as failed.
  EXPECT_THROW(backend->next_event(&e), ScriptEnded);
  EXPECT_THROW(backend->next_event(&e), ScriptEnded);
  EXPECT_FALSE(headless_script_failed(backend.get(), nullptr));
}

TEST_F(ScriptTest, WarpMovesThePointerForLaterButtons) {
  auto backend = load("down\nup\nmove 1 2\n");
  ASSERT_NE(backend, nullptr);
  // A warp adds no event; it changes the position that the next down or up reports, while a later
  // move line sets its own.
  backend->warp_pointer(300, 200);
  EXPECT_EQ(take(backend.get()), mouse(300, 200, 1, 0));
  backend->warp_pointer(310, 210);
  EXPECT_EQ(take(backend.get()), mouse(310, 210));
  EXPECT_EQ(take(backend.get()), mouse(1, 2));
}

// A mapper whose answer the test changes between events, as the view does
// when a command zooms or pans.
int mapper_shift = 0;
// Its length also tells how often the mapper was asked.
std::vector<int> mapper_calls;  // which, for each call

// One world unit is 100 pixels. The shift acts on x alone, and a nonzero which adds 300 to y, so a
// result shows both the moment of the call and the kind of click.
void shifting_mapper(int which, float wx, float wy, int* px, int* py) {
  mapper_calls.push_back(which);
  *px = static_cast<int>(wx * 100) + mapper_shift;
  *py = static_cast<int>(wy * 100) + (which ? 300 : 0);
}

TEST_F(ScriptTest, WorldClicksAreResolvedWhenTheMoveIsTaken) {
  mapper_calls.clear();
  mapper_shift = 0;
  auto backend = load("key a\nwclick 1.5 -0.25\npclick 0.5 0.75 right\n");
  ASSERT_NE(backend, nullptr);
  // Installed after the script was read: only its answer at take time counts.
  headless_set_world_mapper(shifting_mapper);
  EXPECT_EQ(take(backend.get()), key(0x1E61));
  EXPECT_TRUE(mapper_calls.empty());
  mapper_shift = 7;
  // 1.5 * 100 + 7 gives 157.
  EXPECT_EQ(take(backend.get()), mouse(157, 0));  // -25 is clamped to the top row
  mapper_shift = 50;  // the press and release stay where the move went
  EXPECT_EQ(take(backend.get()), mouse(157, 0, 1, 0));
  EXPECT_EQ(take(backend.get()), mouse(157, 0));
  mapper_shift = 20;
  // The pclick line asks with which at 1: x is 0.5 * 100 + 20 = 70 and y is 0.75 * 100 + 300 =
  // 375.
  EXPECT_EQ(take(backend.get()), mouse(70, 375));
  EXPECT_EQ(take(backend.get()), mouse(70, 375, 0, 1));
  EXPECT_EQ(take(backend.get()), mouse(70, 375));
  // Two clicks make six events but two calls, one for each move.
  EXPECT_EQ(mapper_calls, (std::vector<int>{0, 1}));
}

TEST_F(ScriptTest, WorldClickWithoutMapperEndsTheScriptAsFailed) {
  auto backend = load("key a\nwclick 1 1\nkey b\n");
  ASSERT_NE(backend, nullptr);
  // The wclick gives no event at all, not even its move, and the key after it is not delivered.
  EXPECT_EQ(take_all(backend.get()), std::vector<Ev>{key(0x1E61)});
  std::string message;
  EXPECT_TRUE(headless_script_failed(backend.get(), &message));
  // Searching backwards from position 0 can match at the very start alone, so this checks the
  // prefix and leaves the wording free.
  EXPECT_EQ(message.rfind(file("script.txt") + ":2: ", 0), 0u) << message;
}

// Two small menu trees: switching between them moves every entry, so a
// click resolved too early lands in the wrong place.
int16_t no_action() { return 0; }
// The empty entry at the end of each list marks where it stops, since no count is passed along
// with it.
MenuEntry colour_list[] = {{"Red", no_action, nullptr, 0, 0}, {"Circle/Arc", no_action, nullptr, 0, 0}, {}};
MenuEntry shape_list[] = {{"Print Drawing", nullptr, colour_list, 0, MENU_HAS_SUBMENU}, {}};
MenuEntry tree_a[] = {{"Shapes", nullptr, shape_list, 0, MENU_HAS_SUBMENU}, {}};
// File stands before Shapes here, which pushes Shapes and the lists opened from it to another
// place than in tree_a.
MenuEntry tree_b[] = {{"File", nullptr, colour_list, 0, MENU_HAS_SUBMENU},
                      {"Shapes", nullptr, shape_list, 0, MENU_HAS_SUBMENU},
                      {}};
const MenuHeader header = {0x2D00, no_action, 0, 7, 4, 0, 2, 1, 7, 1, 0};

// Asks the kit for the pixel in the menus open at this moment, so the result holds until the bar
// is opened anew.
Ev entry_point(std::vector<const char*> labels) {
  int x = -1, y = -1;
  EXPECT_TRUE(mplus_menu_entry_point(labels.data(), static_cast<int>(labels.size()), &x, &y));
  return mouse(x, y);
}

TEST_F(ScriptTest, MenuClicksAreResolvedOneLevelAtATime) {
  // Each of the three levels is a click of its own, so this one line gives nine events.
  auto backend = load("menu Shapes > Print Drawing > Circle/Arc\n");
  ASSERT_NE(backend, nullptr);
  mplus_menu_bar_open(1, 1, 80, &header, tree_a);
  Ev top = entry_point({"Shapes"});
  EXPECT_EQ(take(backend.get()), top);
  EXPECT_EQ(take(backend.get()), Ev(mouse(top.x, top.y, 1, 0)));
  EXPECT_EQ(take(backend.get()), top);
  // Taken while tree_a is still open, to prove further down that the second level really has
  // moved.
  Ev early = entry_point({"Shapes", "Print Drawing"});

  mplus_menu_bar_close();
  // The bar changes between the first and second level; had the whole path been resolved at the
  // first click, the next event would land on the old place.
  mplus_menu_bar_open(1, 1, 80, &header, tree_b);
  Ev middle = entry_point({"Shapes", "Print Drawing"});
  ASSERT_NE(middle, early) << "fixture: the trees must place entries differently";
  EXPECT_EQ(take(backend.get()), middle);
  // The press and release of the second level are dropped, as their form was checked on the first.
  take(backend.get());
  take(backend.get());
  Ev last = entry_point({"Shapes", "Print Drawing", "Circle/Arc"});
  EXPECT_EQ(take(backend.get()), last);
  EXPECT_EQ(take(backend.get()), Ev(mouse(last.x, last.y, 1, 0)));
  EXPECT_EQ(take(backend.get()), last);
  BackendEvent e{};
  EXPECT_THROW(backend->next_event(&e), ScriptEnded);
  EXPECT_FALSE(headless_script_failed(backend.get(), nullptr));
}

TEST_F(ScriptTest, UnknownMenuPathEndsTheScriptAsFailed) {
  auto backend = load("menu Shapes > Nothing\nkey a\n");
  ASSERT_NE(backend, nullptr);
  mplus_menu_bar_open(1, 1, 80, &header, tree_a);
  // Shapes exists and is clicked before the search for the next level fails, so its three events
  // come out, but key a does not.
  std::vector<Ev> events = take_all(backend.get());
  EXPECT_EQ(events.size(), 3u);  // the click on the bar label only
  std::string message;
  EXPECT_TRUE(headless_script_failed(backend.get(), &message));
  EXPECT_EQ(message, file("script.txt") + ":1: no menu entry 'Shapes > Nothing'");
}

// The PNG as RGB triples.
bool read_rgb(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgb) {
  png_image image{};
  // libpng's simplified reader needs the version before it begins, and the format before
  // PNG_IMAGE_SIZE can tell how many bytes the pixels take.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb->resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return true;
}

TEST_F(ScriptTest, ScreenshotShowsTheScreenWhenTheNextEventIsTaken) {
  std::string shot = file("shot.png"), last = file("last.png");
  auto backend = load("screenshot " + shot + "\nkey a\nscreenshot " + last + "\n");
  ASSERT_NE(backend, nullptr);
  // Drawn after the script was read, so the pixel is in the picture only if the screen is saved
  // when key a is taken.
  gr_set_colour(4);
  gr_set_pixel(3, 5);
  EXPECT_FALSE(std::filesystem::exists(shot));
  EXPECT_EQ(take(backend.get()), key(0x1E61));  // the screenshot is no event of its own

  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(read_rgb(shot, &width, &height, &rgb));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  const uint8_t(*palette)[3] = gr_palette();
  // Rows follow one another at three bytes a pixel: (3, 5) begins at (5 * 640 + 3) * 3 = 9609.
  auto colour_at = [&](int x, int y) { return std::vector<uint8_t>(&rgb[(y * width + x) * 3], &rgb[(y * width + x) * 3 + 3]); };
  EXPECT_EQ(colour_at(3, 5), std::vector<uint8_t>(palette[4], palette[4] + 3));
  EXPECT_EQ(colour_at(4, 5), std::vector<uint8_t>(palette[0], palette[0] + 3));

  // The last one is written on the way to the end of the script.
  gr_set_pixel(4, 5);
  BackendEvent e{};
  EXPECT_THROW(backend->next_event(&e), ScriptEnded);
  ASSERT_TRUE(read_rgb(last, &width, &height, &rgb));
  EXPECT_EQ(colour_at(4, 5), std::vector<uint8_t>(palette[4], palette[4] + 3));
}

TEST_F(ScriptTest, ScreenshotThatCannotBeWrittenIsReportedAndTheScriptGoesOn) {
  auto backend = load("screenshot " + file("no/such/dir/x.png") + "\nkey a\n");
  ASSERT_NE(backend, nullptr);
  // The key still arrives, yet the script counts as failed afterwards, so a lost picture does not
  // go unnoticed.
  EXPECT_EQ(take_all(backend.get()), std::vector<Ev>{key(0x1E61)});
  std::string message;
  EXPECT_TRUE(headless_script_failed(backend.get(), &message));
  EXPECT_EQ(message.rfind(file("script.txt") + ":1: ", 0), 0u) << message;
}

}  // namespace

namespace {

// Text fed in pieces, as the browser page feeds it: each piece is read
// whole or not at all, and its lines are numbered within the piece.
TEST(ScriptText, APieceWithABadLineQueuesNothingOfIt) {
  gr_reset();
  ASSERT_NE(gr_set_video_mode(18), 0);
  Script script;
  script.name = "feed";
  std::string message;
  ASSERT_TRUE(script_read_text(&script, "key a\n", &message)) << message;
  // The good key b is dropped together with its piece, while key a from the piece before stays
  // queued. The bad line is the piece's third, although it is the fourth fed in all.
  EXPECT_FALSE(script_read_text(&script, "key b\r\n# note\njump 1 2\n", &message));
  EXPECT_EQ(message, "feed:3: unknown event 'jump 1 2'");
  // The last line needs no line end to be read.
  ASSERT_TRUE(script_read_text(&script, "move 3 4\nkey c", &message)) << message;

  ScriptPointer pointer;
  std::string failure;
  std::vector<Ev> events;
  BackendEvent e{};
  // Running out makes this call return false where the backend throws, and an empty failure then
  // means that nothing went wrong.
  while (script_next_event(&script, &pointer, &e, &failure))
    events.push_back(e.kind == BackendEvent::KEY ? key(e.key) : mouse(e.x, e.y, e.left, e.right));
  EXPECT_EQ(events, (std::vector<Ev>{key(0x1E61), mouse(3, 4), key(0x2E63)}));
  EXPECT_EQ(failure, "");
  gr_reset();
}

TEST(ScriptText, ScreenshotsCanBeRefused) {
  Script script;
  script.name = "feed";
  script.screenshots_allowed = false;
  std::string message;
  EXPECT_FALSE(script_read_text(&script, "key a\nscreenshot x.png\n", &message));
  EXPECT_EQ(message, "feed:2: no screenshots here 'screenshot x.png'");
  // The refusal comes while the text is read, so the good key before it is not queued either.
  EXPECT_TRUE(script.steps.empty());
}

// Nothing after a pause is an event: the program is to wait there.
TEST(ScriptText, APauseEndsTheEventsWhereItStands) {
  Script script;
  script.name = "feed";
  std::string message;
  EXPECT_FALSE(script_read_text(&script, "pause now\n", &message));
  EXPECT_EQ(message, "feed:1: pause takes nothing 'pause now'");
  ASSERT_TRUE(script_read_text(&script, "key a\n  pause\nkey b\n", &message)) << message;
  ScriptPointer pointer;
  std::string failure;
  BackendEvent e{};
  ASSERT_TRUE(script_next_event(&script, &pointer, &e, &failure));
  EXPECT_EQ(e.key, 0x1E61);
  // Reading the pause does not set the flag; it is set when the events reach that step.
  EXPECT_FALSE(script.paused);
  EXPECT_FALSE(script_next_event(&script, &pointer, &e, &failure));
  EXPECT_TRUE(script.paused);
  // Asking again does not step over the pause, so key b stays undelivered.
  EXPECT_FALSE(script_next_event(&script, &pointer, &e, &failure)) << "the key after the pause";
  EXPECT_EQ(failure, "");
}

}  // namespace
