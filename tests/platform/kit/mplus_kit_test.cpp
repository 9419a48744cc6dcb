// The kit's windows, popups, message boxes, menu bar and mouse, driven by a
// fake backend that hands out a list of events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/screen/gr.h"
#include "platform/keycodes.h"
#include "platform/kit/mplus.h"

namespace {

// Drives the kit through a queue of made-up input events and checks what comes back: pixels, text
// cells, chosen buttons and menu codes. A test queues events on the fake backend, then calls a
// wait or a poll, which takes them from the front in order. An empty queue throws ScriptEnded,
// which fails a wait still lacking its answer and ends the menu fixture's polling loop. Screen,
// windows and current backend are global state, so the fixtures reset them around each test. Many
// tests snapshot the screen first and compare it after closing what they opened, and click
// positions come from text read off the screen or from the menu's own entry points.
class FakeBackend : public Backend {
 public:
  std::deque<BackendEvent> events;
  // Starting at -1 keeps "no warp yet" apart from a warp to the corner (0, 0).
  int warp_x = -1, warp_y = -1;
  int cursor_calls = 0;
  bool cursor_visible = false;

  bool next_event(BackendEvent* e) override {
    // Like the script backend: running out ends the run, so a wait that
    // never gets its answer fails the test instead of hanging it.
    if (events.empty()) throw ScriptEnded();
    *e = events.front();
    events.pop_front();
    return true;
  }
  // Nothing to show: the tests read the pixels straight from the gr screen.
  void present() override {}
  void warp_pointer(int x, int y) override { warp_x = x, warp_y = y; }
  void set_cursor_visible(bool visible) override {
    ++cursor_calls;
    cursor_visible = visible;
  }

  void key(uint16_t k) { events.push_back({BackendEvent::KEY, k, 0, 0, 0, 0}); }
  void ch(char c) { key(bios_key_for_char(static_cast<unsigned char>(c))); }
  void mouse(int x, int y, int left) { events.push_back({BackendEvent::MOUSE, 0, x, y, left, 0}); }
  // Three events, not one: the pointer arrives with the button up, so the press is a real change,
  // and the release follows at the same place. Code that polls one event at a time needs three
  // polls to get through a click.
  void click(int x, int y) {
    mouse(x, y, 0);
    mouse(x, y, 1);
    mouse(x, y, 0);
  }
};

// One byte per pixel, row after row, so pixel (x, y) is at y * width + x. The vector owns its
// bytes, so later drawing does not change an earlier snapshot.
std::vector<uint8_t> screen_copy() {
  GrScreen s = gr_screen();
  return std::vector<uint8_t>(s.pixels, s.pixels + static_cast<size_t>(s.width) * s.height);
}

// A busy picture, so that a restore that is off by a pixel shows.
void paint_pattern() {
  GrScreen s = gr_screen();
  // One step right adds 7 and one step down adds 3, modulo 16, so a pixel differs from its direct
  // and diagonal neighbours. Pixel (30, 30) gets (210 + 90) % 16 = 12, and (31, 30) gets 307 % 16
  // = 3.
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) s.pixels[y * s.width + x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
}

// Rows and columns count from 1, as the text calls do, while the string counts from 0: the
// character at index i stands in column i + 1.
std::string screen_row_text(int row) {
  std::string text;
  for (int col = 1; col <= 80; ++col) {
    int colour;
    int c = gr_read_cell(row, col, &colour);
    // A cell that cannot be read still adds one character. Dropping it would shift the rest of the
    // row and spoil the column that find_text works out from the index.
    text += c < 0 ? '?' : static_cast<char>(c);
  }
  return text;
}

// Centre pixel of a text shown in readable cells, or false.
bool find_text(const std::string& wanted, int* x, int* y) {
  GrScreen s = gr_screen();
  // Rows are searched from the top and the first match wins, so a wanted text should not also
  // appear higher up. With no match, x and y are left as they were.
  for (int row = 1; row <= s.text_rows; ++row) {
    size_t at = screen_row_text(row).find(wanted);
    // Half a character is 4 pixels, so size * 4 is half the text's width. "Okay" at index 10 gives
    // x = 80 + 16 = 96; in row 5 with 16-pixel cells, y = 64 + 8 = 72.
    if (at != std::string::npos) {
      *x = static_cast<int>(at) * 8 + static_cast<int>(wanted.size()) * 4;
      *y = (row - 1) * s.cell_height + s.cell_height / 2;
      return true;
    }
  }
  return false;
}

// Base fixture: a clean kit on the 640 x 480 screen of mode 18, with the fake backend installed.
// Expected numbers in the tests rest on that size and its 16-pixel cells, unless a test sets
// another mode.
class Kit : public ::testing::Test {
 protected:
  FakeBackend backend;
  void SetUp() override {
    gr_reset();
    mplus_reset();
    platform_set_backend(&backend);
    ASSERT_NE(mplus_set_video_mode(18), 0);
  }
  void TearDown() override {
    // The backend is a member of the fixture and dies with it, so the global pointer to it is
    // cleared first.
    platform_set_backend(nullptr);
    mplus_reset();
    gr_reset();
  }
};

// --- Popups and windows.

TEST_F(Kit, PopupPutsBackEveryPixelBeneathWhateverWasDrawnOverIt) {
  paint_pattern();
  std::vector<uint8_t> before = screen_copy();
  WindowHandle a = mplus_popup_open(30, 30, 191, 191, 2, 5, 8);
  ASSERT_GT(a, 0);
  EXPECT_EQ(gr_get_pixel_abs(30, 30), 5);    // outer outline
  EXPECT_EQ(gr_get_pixel_abs(31, 31), 5);    // inner outline
  EXPECT_EQ(gr_get_pixel_abs(32, 32), 8);    // drawing area starts 2 inside
  // The pixel diagonally outside the corner must still hold the pattern; 29 * 640 + 29 is its
  // index in the snapshot.
  EXPECT_EQ(gr_get_pixel_abs(29, 29), before[29 * 640 + 29]);
  // Cells 9 to 71 and 11 to 14 are pixels (64, 160)-(567, 223), so this popup overlaps the lower
  // right of the first one.
  WindowHandle b = mplus_popup_open_text(11, 9, 14, 71, 2, 1, 0);
  ASSERT_GT(b, 0);
  gr_set_colour(3);
  gr_set_write_mode(GR_WRITE_XOR);
  gr_move_to(-50, -50);
  gr_line_to(900, 700);  // clipped to the popup, over its frame too
  gr_set_write_mode(GR_WRITE_REPLACE);
  gr_write_text("DEVICE ERROR");
  // Closed in the reverse of the opening order: what lies beneath b includes part of a, and has to
  // be back before a puts back the pattern.
  mplus_popup_close(b);
  mplus_window_select(a);
  // The corners lie far outside the popup on purpose. If clipping failed, pixels that the popup
  // does not restore would be overwritten and the final comparison would fail.
  gr_rectangle(GR_FILL_SOLID, -5, -5, 500, 500);
  mplus_popup_close(a);
  EXPECT_TRUE(screen_copy() == before);
}

TEST_F(Kit, TextPopupCoversExactlyItsCellsAndWritesInsideItsFrame) {
  struct Case {
    int mode, cell;
  } cases[] = {{18, 16}, {16, 14}, {14, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_NE(mplus_set_video_mode(c.mode), 0);
    paint_pattern();
    std::vector<uint8_t> before = screen_copy();
    WindowHandle p = mplus_popup_open_text(11, 9, 14, 71, 2, 1, 0);
    // The cells turned into inclusive pixel edges. Left is (9 - 1) * 8 = 64 and right is 71 * 8 -
    // 1 = 567; with 16-pixel cells top is 160 and bottom 223, with 14-pixel cells 140 and 195,
    // with 8-pixel cells 80 and 111.
    int x1 = 8 * 8, y1 = 10 * c.cell, x2 = 71 * 8 - 1, y2 = 14 * c.cell - 1;
    EXPECT_EQ(gr_get_pixel_abs(x1, y1), 1);
    EXPECT_EQ(gr_get_pixel_abs(x2, y2), 1);
    EXPECT_EQ(gr_get_pixel_abs(x1 - 1, y1), before[y1 * 640 + x1 - 1]);
    EXPECT_EQ(gr_get_pixel_abs(x2 + 1, y2), before[y2 * 640 + x2 + 1]);
    EXPECT_EQ(gr_get_pixel_abs(x1, y2 + 1), before[(y2 + 1) * 640 + x1]);
    int tr1, tc1, tr2, tc2, row, col;
    gr_get_text_window(&tr1, &tc1, &tr2, &tc2);
    gr_get_text_position(&row, &col);
    // The text window is one cell inside the popup on each side, so the frame is not written over.
    // The window is in screen cells, but the text position counts from the window's own corner:
    // (1, 1) is screen cell (12, 10).
    EXPECT_EQ(std::vector<int>({tr1, tc1, tr2, tc2, row, col}), std::vector<int>({12, 10, 13, 70, 1, 1}));
    gr_set_text_colour(4);
    gr_write_text("DEVICE");
    int colour;
    EXPECT_EQ(gr_read_cell(12, 10, &colour), 'D');
    EXPECT_EQ(colour, 4);
    mplus_popup_close(p);
    EXPECT_TRUE(screen_copy() == before);
  }
}

TEST_F(Kit, PixelPopupWritesInTheCellsInsideItsDrawingArea) {
  mplus_popup_open(30, 30, 191, 191, 2, 5, 8);
  int tr1, tc1, tr2, tc2;
  // Only whole cells inside the area count. Row 3 starts at pixel 32; row 11 ends at 175, and row
  // 12 would end at 191, past 189. Column 5 starts at 32; column 23 ends at 183, and column 24
  // would end at 191.
  gr_get_text_window(&tr1, &tc1, &tr2, &tc2);
  // Drawing area (32, 32)-(189, 189): rows of 16 from 32, columns of 8 from 32.
  EXPECT_EQ(std::vector<int>({tr1, tc1, tr2, tc2}), std::vector<int>({3, 5, 11, 23}));
}

TEST_F(Kit, BaseWindowAreaOriginAndContains) {
  WindowHandle w = mplus_base_window_create(0, 18, 639, 461, 2, 3, 8);
  ASSERT_GT(w, 0);
  EXPECT_EQ(mplus_current_window(), w);
  EXPECT_EQ(gr_get_pixel_abs(0, 18), 3);
  EXPECT_EQ(gr_get_pixel_abs(1, 19), 3);
  EXPECT_EQ(gr_get_pixel_abs(2, 20), 8);
  int vx1, vy1, vx2, vy2, ox, oy;
  gr_get_viewport(&vx1, &vy1, &vx2, &vy2);
  // The viewport is the window less its 2-pixel frame on each side: 0 + 2, 18 + 2, 639 - 2, 461 -
  // 2.
  EXPECT_EQ(std::vector<int>({vx1, vy1, vx2, vy2}), std::vector<int>({2, 20, 637, 459}));
  // The origin counts from the drawing area, not from the window's corner: 2 + 10 = 12 and 20 + 5
  // = 25 on the screen. Drawing at (0, 0) then lands there.
  mplus_window_set_origin(w, 10, 5);
  gr_get_view_origin(&ox, &oy);
  EXPECT_EQ(ox, 12);
  EXPECT_EQ(oy, 25);
  gr_set_colour(4);
  gr_set_pixel(0, 0);
  EXPECT_EQ(gr_get_pixel_abs(12, 25), 4);
  // The base window's text reaches the prompt line.
  int tr1, tc1, tr2, tc2;
  gr_get_text_window(&tr1, &tc1, &tr2, &tc2);
  EXPECT_EQ(std::vector<int>({tr1, tc1, tr2, tc2}), std::vector<int>({1, 1, 30, 80}));

  struct Point {
    int x, y;
    bool inside;
  } points[] = {{0, 18, true}, {639, 461, true}, {320, 200, true}, {0, 17, false},
                {640, 100, false}, {100, 462, false}, {-1, 100, false}};
  // The outline belongs to the window and both corners are inclusive; one pixel beyond an edge is
  // outside.
  for (const Point& p : points) EXPECT_EQ(mplus_window_contains(w, p.x, p.y), p.inside) << p.x << "," << p.y;
  // A handle that names no window contains nothing, even for a point that lies inside w.
  EXPECT_FALSE(mplus_window_contains(w + 100, 5, 30));
}

TEST_F(Kit, SelectingGivesBackEachWindowsTextPositionColourAndOrigin) {
  WindowHandle base = mplus_base_window_create(0, 18, 639, 461, 2, 3, 8);
  mplus_window_set_origin(base, 0, 0);
  gr_set_text_colour(2);
  // Row 30 is possible because the base window's text window is the whole screen; a popup's is
  // smaller.
  gr_set_text_position(30, 7);
  WindowHandle p1 = mplus_popup_open_text(5, 5, 9, 61, 2, 1, 0);
  WindowHandle p2 = mplus_popup_open_text(2, 46, 13, 79, 2, 5, 0);
  EXPECT_EQ(mplus_current_window(), p2);
  gr_set_text_position(3, 4);
  gr_set_text_colour(4);
  // Closing a popup that is not current keeps the current one as it was.
  mplus_popup_close(p1);
  EXPECT_EQ(mplus_current_window(), p2);
  int row, col, tr1, tc1, tr2, tc2;
  gr_get_text_position(&row, &col);
  gr_get_text_window(&tr1, &tc1, &tr2, &tc2);
  // Position (3, 4) is what was set in p2, and the text window still starts at (3, 47), one cell
  // inside p2's corner (2, 46). Closing p1 disturbed neither.
  EXPECT_EQ(std::vector<int>({row, col, tr1, tc1}), std::vector<int>({3, 4, 3, 47}));
  EXPECT_EQ(gr_get_text_colour(), 4);
  // Closing the current popup leaves no window current, on the whole screen.
  mplus_popup_close(p2);
  EXPECT_EQ(mplus_current_window(), NO_WINDOW);
  int vx1, vy1, vx2, vy2;
  gr_get_viewport(&vx1, &vy1, &vx2, &vy2);
  gr_get_text_window(&tr1, &tc1, &tr2, &tc2);
  EXPECT_EQ(std::vector<int>({vx1, vy1, vx2, vy2, tr1, tc1, tr2, tc2}),
            std::vector<int>({0, 0, 639, 479, 1, 1, 30, 80}));
  // The base window was left with its own position, origin and colour, and two popups have changed
  // the global ones since. Selecting it has to bring back the saved values: (30, 7), colour 2, and
  // origin (0, 0), which is screen (2, 20).
  mplus_window_select(base);
  gr_get_text_position(&row, &col);
  int ox, oy;
  gr_get_view_origin(&ox, &oy);
  EXPECT_EQ(std::vector<int>({row, col, ox, oy}), std::vector<int>({30, 7, 2, 20}));
  EXPECT_EQ(gr_get_text_colour(), 2);
}

TEST_F(Kit, ClearFillsTheDrawingAreaOnlyAndHomesTheText) {
  WindowHandle p = mplus_popup_open(100, 100, 300, 200, 2, 4, 8);
  gr_set_colour(3);
  // Drawn larger than the popup, so clipping confines it to the drawing area (102, 102)-(298, 198)
  // and the outline keeps colour 4.
  gr_rectangle(GR_FILL_SOLID, 0, 0, 500, 500);
  gr_set_text_position(2, 5);
  mplus_window_clear(p);
  int row, col;
  gr_get_text_position(&row, &col);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(gr_get_pixel_abs(100, 100), 4);
  EXPECT_EQ(gr_get_pixel_abs(101, 150), 4);
  EXPECT_EQ(gr_get_pixel_abs(102, 102), 8);
  EXPECT_EQ(gr_get_pixel_abs(298, 198), 8);
  // Clearing fills with the ground colour 8, so the drawing colour 3 would be lost if the fill did
  // not put it back.
  EXPECT_EQ(gr_get_colour(), 3);  // the caller's drawing colour is kept
}

// --- Message boxes.

struct BoxCase {
  int buttons;
  const char* input;  // E Enter, X Escape, a letter, or #<i> a click on button i
  int expected;
};

// Indexed by button set, then by button from the left. The position in a row is also the answer
// that mplus_box_wait gives; the one-button set has no second text.
const char* const BUTTON_TEXTS[3][2] = {{"Okay", nullptr}, {"Okay", "Cancel"}, {"Yes", "No"}};

class BoxChoice : public Kit, public ::testing::WithParamInterface<BoxCase> {};

// Queues input the box must ignore, then the one answer under test, and only then waits. The wait
// therefore has to read past the ignored events in a single call.
TEST_P(BoxChoice, ChoosesTheButton) {
  const BoxCase& c = GetParam();
  mplus_base_window_create(0, 18, 639, 461, 2, 3, 8);
  paint_pattern();
  std::vector<uint8_t> before = screen_copy();
  WindowHandle current = mplus_current_window();
  mplus_box_open(1, c.buttons);
  mplus_box_text("Are you sure you want to quit?");
  int x, y;
  EXPECT_TRUE(find_text("Are you sure you want to quit?", &x, &y));
  EXPECT_TRUE(find_text("Warning", &x, &y));
  // Input the box ignores comes first: another key, a click beside the buttons.
  backend.ch('q');
  backend.key(KEY_SPACE);
  ASSERT_TRUE(find_text("Are you sure", &x, &y));
  backend.click(x, y);
  std::string in = c.input;
  // E and X stand for keys here, so they cannot be tested as letters; none of the button labels
  // starts with either.
  if (in == "E") {
    backend.key(KEY_ENTER);
  } else if (in == "X") {
    backend.key(KEY_ESC);
  } else if (in[0] == '#') {
    // "#1" with button set 2 picks BUTTON_TEXTS[2][1], "No". The label is looked up on the screen,
    // so the click lands where the box really drew it.
    const char* label = BUTTON_TEXTS[c.buttons][in[1] - '0'];
    ASSERT_TRUE(find_text(label, &x, &y));
    backend.click(x, y);
  } else {
    backend.ch(in[0]);
  }
  EXPECT_EQ(mplus_box_wait(), c.expected);
  mplus_box_close();
  EXPECT_TRUE(screen_copy() == before);
  // The box takes over while it is open; closing it must give the caller's window back as the
  // current one, besides the pixels.
  EXPECT_EQ(mplus_current_window(), current);
}

// Enter takes the first button and Escape the last, which for the single "Okay" is the same button
// 0. A label's first letter works in either case.
INSTANTIATE_TEST_SUITE_P(AllButtonSets, BoxChoice,
                         ::testing::Values(BoxCase{0, "E", 0}, BoxCase{0, "X", 0}, BoxCase{0, "o", 0},
                                           BoxCase{0, "#0", 0}, BoxCase{1, "E", 0}, BoxCase{1, "X", 1},
                                           BoxCase{1, "O", 0}, BoxCase{1, "c", 1}, BoxCase{1, "C", 1},
                                           BoxCase{1, "#0", 0}, BoxCase{1, "#1", 1}, BoxCase{2, "E", 0},
                                           BoxCase{2, "X", 1}, BoxCase{2, "y", 0}, BoxCase{2, "Y", 0},
                                           BoxCase{2, "n", 1}, BoxCase{2, "N", 1}, BoxCase{2, "#0", 0},
                                           BoxCase{2, "#1", 1}));

TEST_F(Kit, BoxShowsTitleLinesAndButtonLabels) {
  struct Case {
    int kind, buttons;
    const char* title;
    std::vector<const char*> labels;
  } cases[] = {{0, 0, nullptr, {"Okay"}}, {1, 1, "Warning", {"Okay", "Cancel"}}, {2, 2, "Error", {"Yes", "No"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    mplus_box_open(c.kind, c.buttons);
    mplus_box_text("No mouse was found!!.\n Exit the program and install\nyour mouse driver.");
    int x, y, x2, y2;
    for (const char* l : c.labels) EXPECT_TRUE(find_text(l, &x, &y)) << l;
    EXPECT_EQ(find_text("Warning", &x, &y), c.kind == 1);
    EXPECT_EQ(find_text("Error", &x, &y), c.kind == 2);
    // "\n" breaks lines: three rows, one under the other, blanks kept.
    ASSERT_TRUE(find_text("No mouse was found!!.", &x, &y));
    ASSERT_TRUE(find_text(" Exit the program and install", &x2, &y2));
    // One line down is one 16-pixel text row, and the third line is 32 below the first.
    EXPECT_EQ(y2 - y, 16);
    ASSERT_TRUE(find_text("your mouse driver.", &x2, &y2));
    EXPECT_EQ(y2 - y, 32);
    mplus_box_close();
  }
}

TEST_F(Kit, BoxAnswersClicksEvenWithTheMouseHookOff) {
  mplus_mouse_events(false);
  mplus_box_open(2, 2);
  int x, y;
  ASSERT_TRUE(find_text("No", &x, &y));
  backend.click(x, y);
  // With the hook off mplus_next_event hands out no mouse events, yet the box has to see the
  // click: "No" is button 1.
  EXPECT_EQ(mplus_box_wait(), 1);
  mplus_box_close();
}

TEST_F(Kit, BoxIgnoresAReleaseWhosePressCameBeforeIt) {
  mplus_box_open(0, 1);
  int x, y;
  ASSERT_TRUE(find_text("Cancel", &x, &y));
  backend.mouse(x, y, 1);
  // The hook must be on here, or the press would not come out of mplus_next_event and would not be
  // used up before the box waits.
  mplus_mouse_events(true);
  MplusEvent ev;
  ASSERT_EQ(mplus_next_event(&ev), MPLUS_EVENT_MOUSE);  // the press, taken by someone else
  backend.mouse(x, y, 0);
  backend.key(KEY_ENTER);
  // The lone release lies on "Cancel", so taking it for a click would answer 1. The answer 0 shows
  // that the box went on to the Enter.
  EXPECT_EQ(mplus_box_wait(), 0);
  mplus_box_close();
}

// --- Menu bar.

int16_t code_1() { return 1; }
// Each action returns a number of its own, so the number tells which entry was chosen.
int16_t code_2() { return 2; }
int16_t code_4() { return 4; }
int16_t code_9() { return 9; }
int16_t code_10() { return 10; }
int16_t code_14() { return 14; }
int16_t code_22() { return 22; }
int16_t code_24() { return 24; }
int16_t code_26() { return 26; }
int16_t code_27() { return 27; }
int16_t code_99() { return 99; }

// A list ends with an empty entry. Sub-lists are defined before the lists that point to them.
MenuEntry print_list[] = {{"Total", code_26, nullptr, 0, 0}, {"Window", code_27, nullptr, 0, 0}, {}};
MenuEntry file_list[] = {{"New Diagram", code_24, nullptr, 0, 0},
                         {"Print Drawing", nullptr, print_list, 0, MENU_HAS_SUBMENU},
                         {"Exit", code_1, nullptr, 0, 0},
                         {}};
MenuEntry draw_list[] = {{"Line", code_2, nullptr, 0, 0}, {"Arc", code_4, nullptr, 0, 0}, {}};
MenuEntry zoom_list[] = {{"In", code_10, nullptr, 0, 0}, {}};
// "Scale" is disabled, lies between two enabled entries and shares its first letter with "Snap
// To", so both arrow movement and letter choice have to pass over it.
MenuEntry entities_list[] = {{"Draw", nullptr, draw_list, 0, MENU_HAS_SUBMENU},
                             {"Scale", code_14, nullptr, 0, MENU_DISABLED},
                             {"Snap To", code_9, nullptr, 0, 0},
                             {"Zoom", nullptr, zoom_list, 0, MENU_HAS_SUBMENU},
                             {}};
MenuEntry connections_list[] = {{"Make Connection", code_22, nullptr, 0, 0}, {}};
// The disabled label stands between the two enabled ones, so Left and Right meet it on the way.
MenuEntry test_tree[] = {{"File", nullptr, file_list, 0, MENU_HAS_SUBMENU},
                         {"Blocked", nullptr, connections_list, 0, MENU_HAS_SUBMENU | MENU_DISABLED},
                         {"Entities", nullptr, entities_list, 0, MENU_HAS_SUBMENU},
                         {}};
// Distinct colours, so that each part can be told from the others.
const MenuHeader test_header = {KEY_ALT_X, code_99, 0, 7, 4, 8, 2, 1, 7, 1, 6};

class Menu : public Kit {
 protected:
  void SetUp() override {
    Kit::SetUp();
    // Painted before the bar opens, so that the pattern is what the bar covers and has to put
    // back.
    paint_pattern();
    mplus_menu_bar_open(1, 1, 80, &test_header, test_tree);
    mplus_base_window_create(0, 18, 639, 461, 2, 3, 8);
    mplus_mouse_events(true);
    // Taken last, with bar and base window drawn and no list open: the picture the screen must
    // return to whenever the lists are closed.
    bar_screen = screen_copy();
  }
  std::vector<uint8_t> bar_screen;

  // Polls until the events are used up; the codes chosen on the way.
  std::vector<int> run() {
    std::vector<int> codes;
    try {
      for (;;) {
        // A poll that chooses nothing gives null and the loop goes on. The loop has no exit of its
        // own; it ends when the empty queue throws, and the codes gathered so far survive because
        // the vector lives outside the try.
        if (MenuAction a = mplus_menu_poll()) codes.push_back(a());
      }
    } catch (const ScriptEnded&) {
    }
    return codes;
  }
  void click_path(std::vector<const char*> path) {
    // Clicks each step from the top label down: for {"File", "Exit"} first "File", then "Exit"
    // within it. The clicks are only queued here, so a point has to be known before its list is on
    // the screen.
    for (size_t n = 1; n <= path.size(); ++n) {
      int x, y;
      ASSERT_TRUE(mplus_menu_entry_point(path.data(), static_cast<int>(n), &x, &y)) << path[n - 1];
      backend.click(x, y);
    }
  }
  // The colours found in the text cell under a pixel.
  std::vector<int> cell_colours(int x, int y) {
    int ch = gr_screen().cell_height;
    std::vector<int> found;
    // Integer division finds the cell's edges: with 16-pixel cells, y = 20 covers rows 16 to 31,
    // and x = 45 covers columns 40 to 47.
    for (int py = y / ch * ch; py < (y / ch + 1) * ch; ++py)
      for (int px = x / 8 * 8; px < x / 8 * 8 + 8; ++px) {
        int c = gr_get_pixel_abs(px, py);
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
      }
    // Sorted, so the result does not depend on which colour is met first and can be compared with
    // a literal list.
    std::sort(found.begin(), found.end());
    return found;
  }
};

TEST_F(Menu, ClicksAtTheEntryPointsReachTheNamedEntries) {
  struct Case {
    std::vector<const char*> path;
    int code;
  } cases[] = {{{"File", "Exit"}, 1},
               {{"Entities", "Draw", "Line"}, 2},
               {{"Entities", "Draw", "Arc"}, 4},
               {{"File", "Print Drawing", "Window"}, 27},
               {{"entities", "zoom", "in"}, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    click_path(c.path);
    // The steps on the way only open lists and give no code, so a whole path yields a single one.
    // The last case is in small letters: names match without regard to case.
    EXPECT_EQ(run(), std::vector<int>({c.code}));
    EXPECT_TRUE(screen_copy() == bar_screen);  // every list closed, the screen as before
  }
  const char* unknown[] = {"File", "Nope"};
  int x, y;
  EXPECT_FALSE(mplus_menu_entry_point(unknown, 2, &x, &y));
}

TEST_F(Menu, EntryPointsLieOnTheDrawnLabels) {
  const char* file[] = {"File"};
  int x, y;
  ASSERT_TRUE(mplus_menu_entry_point(file, 1, &x, &y));
  EXPECT_LE(y, 17);
  const char* exit_path[] = {"File", "Exit"};
  backend.click(x, y);
  // The list has to be really open before its colours are read; the entry point alone does not
  // draw it.
  run();
  ASSERT_TRUE(mplus_menu_entry_point(exit_path, 2, &x, &y));
  EXPECT_GE(y, 18);
  // The centre of "Exit" is in its label: pull-down text on pull-down ground.
  EXPECT_EQ(cell_colours(x, y), std::vector<int>({1, 7}));
  // The hot letter of an enabled top label, the plain colour of a disabled one.
  const char* blocked[] = {"Blocked"};
  ASSERT_TRUE(mplus_menu_entry_point(blocked, 1, &x, &y));
  // "Blocked" is 7 letters or 56 pixels wide, so its centre is 28 from its left edge, and x - 24
  // falls inside the B.
  EXPECT_EQ(cell_colours(x - 24, y), std::vector<int>({7, 8}));
  const char* entities[] = {"Entities"};
  ASSERT_TRUE(mplus_menu_entry_point(entities, 1, &x, &y));
  // "Entities" is 64 pixels wide, so x - 28 is 4 pixels into the E.
  EXPECT_EQ(cell_colours(x - 28, y), std::vector<int>({4, 7}));
}

TEST_F(Menu, TwoColourScreenKeepsLabelsAndTheHighlightApart) {
  // Drops the bar and window that the fixture opened in mode 18, before the screen changes beneath
  // them.
  mplus_reset();
  ASSERT_NE(mplus_set_video_mode(6), 0);
  mplus_menu_bar_open(1, 1, 80, &test_header, test_tree);
  backend.key(bios_key_for_alt_letter('f'));
  run();
  const char* first[] = {"File", "New Diagram"};
  const char* last[] = {"File", "Exit"};
  int fx, fy, lx, ly;
  ASSERT_TRUE(mplus_menu_entry_point(first, 2, &fx, &fy));
  ASSERT_TRUE(mplus_menu_entry_point(last, 2, &lx, &ly));
  EXPECT_EQ(cell_colours(fx, fy), std::vector<int>({0, 15}));
  EXPECT_EQ(cell_colours(lx, ly), std::vector<int>({0, 15}));
  // The blank before each label: the highlighted one is the other colour.
  std::vector<int> highlighted = cell_colours(fx - 48, fy), plain = cell_colours(lx - 20, ly);
  // "New Diagram" is 88 pixels wide and "Exit" 32, so fx - 48 and lx - 20 both lie 4 pixels before
  // the label. A blank cell holds its ground colour alone, hence one colour in each.
  ASSERT_EQ(highlighted.size(), 1u);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_NE(highlighted, plain);
}

TEST_F(Menu, DisabledEntriesCannotBeChosen) {
  // By click: on the entry, then on a disabled top label.
  click_path({"Entities", "Scale"});
  const char* blocked[] = {"Blocked"};
  int x, y;
  ASSERT_TRUE(mplus_menu_entry_point(blocked, 1, &x, &y));
  backend.click(x, y);
  EXPECT_TRUE(run().empty());
  // By keys: the highlight skips Scale in both directions; the letter S
  // takes the first enabled entry with it; Alt+B opens nothing.
  struct Case {
    std::vector<uint16_t> keys;
    // In the third case two Downs go from Draw past Scale to Snap To and on to Zoom, and two Ups
    // return to Draw. The first Enter then opens Draw's list and the second takes Line, code 2.
    std::vector<int> codes;
  } cases[] = {
      {{bios_key_for_alt_letter('e'), KEY_DOWN, KEY_ENTER}, {9}},
      {{bios_key_for_alt_letter('e'), KEY_DOWN, KEY_UP, KEY_ENTER, KEY_ENTER}, {2}},
      {{bios_key_for_alt_letter('e'), KEY_DOWN, KEY_DOWN, KEY_UP, KEY_UP, KEY_ENTER, KEY_ENTER}, {2}},
      {{bios_key_for_alt_letter('e'), bios_key_for_char('s')}, {9}},
      {{bios_key_for_alt_letter('b'), KEY_ENTER}, {}},
  };
  for (const Case& c : cases) {
    // Opening the bar afresh makes each case start with no list open, whatever the clicks or the
    // case before left behind.
    mplus_menu_bar_close();
    mplus_menu_bar_open(1, 1, 80, &test_header, test_tree);
    for (uint16_t k : c.keys) backend.key(k);
    EXPECT_EQ(run(), c.codes);
  }
}

TEST_F(Menu, KeysOpenMoveAndChoose) {
  uint16_t alt_f = bios_key_for_alt_letter('F'), alt_e = bios_key_for_alt_letter('e');
  struct Case {
    std::vector<uint16_t> keys;
    std::vector<int> codes;
  } cases[] = {
      {{alt_f, KEY_ENTER}, {24}},
      {{alt_e, KEY_ENTER, KEY_ENTER}, {2}},                      // Enter opens Draw, then takes Line
      {{alt_e, KEY_RIGHT, KEY_DOWN, KEY_ENTER}, {4}},            // Right opens the sub-list
      {{alt_f, KEY_RIGHT, KEY_ENTER, KEY_ENTER}, {2}},           // Right to Entities, past the disabled label
      {{alt_f, KEY_LEFT, KEY_ENTER, KEY_ENTER}, {2}},            // Left wraps round to Entities
      {{alt_e, KEY_RIGHT, KEY_ESC, KEY_DOWN, KEY_ENTER}, {9}},   // Escape closes one level
      {{alt_f, KEY_ESC, KEY_ENTER, bios_key_for_char('e')}, {}},  // closed: Enter and letters do nothing
      {{alt_f, bios_key_for_char('p'), bios_key_for_char('w')}, {27}},
      {{alt_f, KEY_UP, KEY_ENTER}, {1}},                         // Up wraps to the last entry
      {{KEY_ALT_X}, {99}},
      {{alt_e, KEY_RIGHT, KEY_ALT_X}, {99}},
  };
  for (const Case& c : cases) {
    for (uint16_t k : c.keys) backend.key(k);
    EXPECT_EQ(run(), c.codes) << c.keys.size();
    // A case that chooses nothing might leave lists open. An Escape closes one level, so two clear
    // a list and its sub-list; the choosing cases need none, as a choice closes the lists itself.
    if (c.codes.empty()) {
      backend.key(KEY_ESC);
      backend.key(KEY_ESC);
      run();
    }
    EXPECT_TRUE(screen_copy() == bar_screen);
  }
}

int16_t code_40() { return 40; }

TEST_F(Menu, BarKeysActOnlyWhileNoListIsOpen) {
  // A key of 0 ends the table. The end entry still carries an action, so if a key event of 0 were
  // matched against it, code 99 would turn up in the results.
  const MenuKey keys[] = {{bios_key_for_ctrl_letter('z'), code_40}, {0, code_99}};
  mplus_menu_bar_keys(keys);
  uint16_t ctrl_z = bios_key_for_ctrl_letter('z'), alt_e = bios_key_for_alt_letter('e');
  struct Case {
    std::vector<uint16_t> keys;
    std::vector<int> codes;
  } cases[] = {
      {{ctrl_z}, {40}},
      {{ctrl_z, ctrl_z}, {40, 40}},
      {{alt_e, ctrl_z, KEY_ESC}, {}},  // the open list keeps the key
      {{bios_key_for_char('z'), bios_key_for_ctrl_letter('y'), 0}, {}},  // neither the letter, another key, nor the end
      {{KEY_ALT_X}, {99}},
  };
  for (const Case& c : cases) {
    for (uint16_t k : c.keys) backend.key(k);
    EXPECT_EQ(run(), c.codes) << c.keys.size();
    EXPECT_TRUE(screen_copy() == bar_screen);
  }
  // Null takes the bar's keys away again, so the same Ctrl+Z now gives no code.
  mplus_menu_bar_keys(nullptr);
  backend.key(ctrl_z);
  EXPECT_EQ(run(), std::vector<int>{});
}

TEST_F(Menu, MouseClicksOpenSwitchAndCloseLists) {
  // Clicking a top label shows its list; a click elsewhere takes it away.
  click_path({"Entities"});
  run();
  EXPECT_FALSE(screen_copy() == bar_screen);
  backend.click(320, 400);
  run();
  EXPECT_TRUE(screen_copy() == bar_screen);
  // Another sub-list replaces the one open; a second click on an opened
  // entry keeps its list; the choice is made on the release only.
  click_path({"Entities", "Draw"});
  click_path({"Entities", "Zoom"});
  click_path({"Entities", "Zoom"});
  const char* in[] = {"Entities", "Zoom", "In"};
  int x, y;
  // Asked for while the earlier clicks are still queued; they are worked through by the first run
  // below, which also shows that the press alone chooses nothing.
  ASSERT_TRUE(mplus_menu_entry_point(in, 3, &x, &y));
  backend.mouse(x, y, 0);
  backend.mouse(x, y, 1);
  EXPECT_TRUE(run().empty());
  backend.mouse(x, y, 0);
  EXPECT_EQ(run(), std::vector<int>({10}));
  EXPECT_TRUE(screen_copy() == bar_screen);
}

TEST_F(Menu, PollTakesOneEventAtATime) {
  backend.key(bios_key_for_alt_letter('f'));
  backend.key(KEY_DOWN);
  backend.key(KEY_DOWN);
  EXPECT_EQ(mplus_menu_poll(), nullptr);
  // Three keys were queued and one poll took one of them.
  EXPECT_EQ(backend.events.size(), 2u);
  // The two Downs are dropped so that the Escape meets the File list just as Alt+F opened it.
  backend.events.clear();
  backend.key(KEY_ESC);
  run();
  ASSERT_TRUE(screen_copy() == bar_screen);
  // A release without its press (taken by a pick, say) chooses nothing.
  const char* path[] = {"File"};
  int x, y;
  ASSERT_TRUE(mplus_menu_entry_point(path, 1, &x, &y));
  backend.mouse(x, y, 1);
  MplusEvent ev;
  // Takes the press away from the menu, which then sees only the release on "File" and must not
  // open the list.
  mplus_next_event(&ev);
  backend.mouse(x, y, 0);
  run();
  EXPECT_TRUE(screen_copy() == bar_screen);
}

TEST_F(Menu, ClosingTheBarPutsBackTheScreenBeneath) {
  std::vector<uint8_t> under = bar_screen;
  mplus_menu_bar_close();
  mplus_menu_bar_open(1, 1, 80, &test_header, test_tree);
  EXPECT_TRUE(screen_copy() == under);
  EXPECT_EQ(gr_get_pixel_abs(639, 17), 7);  // the strip is 18 rows high
  mplus_menu_bar_close();
  // The pattern there is (4473 + 51) % 16 = 12, which differs from the bar's 7, so the check can
  // tell the two apart.
  EXPECT_EQ(gr_get_pixel_abs(639, 17), (639 * 7 + 17 * 3) % 16);
}

// --- Mouse, events, video modes.

TEST_F(Kit, MouseStateFollowsTheEventsTakenAndTheHook) {
  backend.mouse(40, 50, 1);
  backend.mouse(60, 70, 0);
  EXPECT_EQ(mplus_mouse_reset(), 2);
  int x, y, l, r;
  mplus_mouse_state(&x, &y, &l, &r);
  // The two queued events have not been taken yet, so the state is still at zero: it follows
  // events as they are read, not as they arrive.
  EXPECT_EQ(std::vector<int>({x, y, l, r}), std::vector<int>({0, 0, 0, 0}));
  mplus_mouse_events(true);
  MplusEvent ev;
  ASSERT_EQ(mplus_next_event(&ev), MPLUS_EVENT_MOUSE);
  EXPECT_EQ(std::vector<int>({ev.x, ev.y, ev.left}), std::vector<int>({40, 50, 1}));
  // With the hook off the pointer still moves, but only keys come out.
  mplus_mouse_events(false);
  backend.key(KEY_ENTER);
  ASSERT_EQ(mplus_next_event(&ev), MPLUS_EVENT_KEY);
  EXPECT_EQ(ev.key, KEY_ENTER);
  mplus_mouse_state(&x, &y, &l, &r);
  // The move to (60, 70) was read on the way to the key. It was not handed out, but it still
  // updated the state.
  EXPECT_EQ(std::vector<int>({x, y, l}), std::vector<int>({60, 70, 0}));
  EXPECT_THROW(mplus_next_event(&ev), ScriptEnded);

  mplus_mouse_move(123, 45);
  mplus_mouse_state(&x, &y, &l, &r);
  // A move made by the program updates the kit's state at once and also tells the backend to warp
  // the real pointer.
  EXPECT_EQ(std::vector<int>({x, y, backend.warp_x, backend.warp_y}), std::vector<int>({123, 45, 123, 45}));
  mplus_mouse_show();
  EXPECT_TRUE(backend.cursor_visible);
  mplus_mouse_hide();
  mplus_mouse_hide();
  EXPECT_FALSE(backend.cursor_visible);
  mplus_mouse_show();
  EXPECT_TRUE(backend.cursor_visible);  // a plain switch, not a count

  platform_set_backend(nullptr);
  // Without a backend there is no source of input, so the call returns at once instead of waiting.
  EXPECT_EQ(mplus_next_event(&ev), MPLUS_EVENT_NONE);
  mplus_box_open(0, 1);
  EXPECT_EQ(mplus_box_wait(), 1);  // nothing can answer: the last button, no hang
  mplus_box_close();
}

TEST_F(Kit, VideoModesObeyTheRestriction) {
  mplus_base_window_create(0, 18, 639, 461, 2, 3, 8);
  mplus_restrict_video_mode(16);
  EXPECT_EQ(mplus_set_video_mode(18), 0);
  EXPECT_EQ(mplus_set_video_mode(6), 0);
  // The screen is still that of mode 18, since both requests above returned 0.
  EXPECT_EQ(gr_screen().height, 480);  // a refused mode leaves the screen alone
  EXPECT_NE(mplus_set_video_mode(16), 0);
  EXPECT_EQ(gr_screen().height, 350);
  EXPECT_EQ(mplus_current_window(), NO_WINDOW);
  int vx1, vy1, vx2, vy2, tr1, tc1, tr2, tc2;
  gr_get_viewport(&vx1, &vy1, &vx2, &vy2);
  gr_get_text_window(&tr1, &tc1, &tr2, &tc2);
  // 350 rows of pixels in 14-pixel cells make 25 text rows. An accepted mode change also drops the
  // windows, so viewport and text window cover the whole new screen.
  EXPECT_EQ(std::vector<int>({vx1, vy1, vx2, vy2, tr1, tc1, tr2, tc2}),
            std::vector<int>({0, 0, 639, 349, 1, 1, 25, 80}));
  // -1 goes through despite the restriction to mode 16 and leaves the screen in mode 3.
  EXPECT_NE(mplus_set_video_mode(-1), 0);
  EXPECT_EQ(gr_screen().mode, 3);
  mplus_restrict_video_mode(0);
  for (int mode : {18, 16, 14, 6}) EXPECT_NE(mplus_set_video_mode(mode), 0) << mode;
  // With the restriction lifted by 0, mode 13 is still refused: it is not among the modes the kit
  // accepts.
  EXPECT_EQ(mplus_set_video_mode(13), 0);
}

TEST_F(Kit, FreeMemoryProbeCountsAtMostTwentyBlocksOfEachSize) {
  // 20 x (32 + 16 + 8 + 4 + 2 + 1) KB where memory is plentiful.
  EXPECT_EQ(mplus_free_memory_kb(), 1260);
}

TEST_F(Kit, ResetForgetsWindowsBarAndRestriction) {
  mplus_base_window_create(0, 18, 639, 461, 2, 3, 8);
  mplus_menu_bar_open(1, 1, 80, &test_header, test_tree);
  mplus_restrict_video_mode(14);
  mplus_reset();
  EXPECT_EQ(mplus_current_window(), NO_WINDOW);
  const char* file[] = {"File"};
  int x, y;
  // The entry point fails because the bar is gone, though "File" is still in the tree the test
  // holds.
  EXPECT_FALSE(mplus_menu_entry_point(file, 1, &x, &y));
  // Would give 0 if the restriction to mode 14 had outlived the reset.
  EXPECT_NE(mplus_set_video_mode(18), 0);
}

}  // namespace
