// The browser's key presses and pointer positions as the program sees them:
// the same key codes the desktop window gives, and pixels exact at any size.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/keycodes.h"
#include "platform/web/web_input.h"

namespace {

struct KeyCase {
  const char* key;
  const char* code;
  int modifiers;
  uint16_t expected;
};

TEST(WebKeys, PressesGiveTheDesktopKeyCodes) {
  const KeyCase cases[] = {
      // Text, with Shift already applied by the browser.
      {"a", "KeyA", 0, 0x1E61},
      {"A", "KeyA", 0, 0x1E41},
      {"1", "Digit1", 0, 0x0231},
      {"!", "Digit1", 0, 0x0221},
      {" ", "Space", 0, KEY_SPACE},
      {"~", "Backquote", 0, 0x297E},
      // Named keys, also from the keypad with Num Lock off.
      {"Enter", "Enter", 0, KEY_ENTER},
      {"Enter", "NumpadEnter", 0, KEY_ENTER},
      {"Escape", "Escape", 0, KEY_ESC},
      {"Backspace", "Backspace", 0, KEY_BACKSPACE},
      {"Tab", "Tab", 0, KEY_TAB},
      {"ArrowUp", "Numpad8", 0, KEY_UP},
      {"ArrowLeft", "ArrowLeft", 0, KEY_LEFT},
      {"PageDown", "Numpad3", 0, KEY_PGDN},
      {"Insert", "Numpad0", 0, KEY_INS},
      {"Delete", "NumpadDecimal", 0, KEY_DEL},
      {"8", "Numpad8", 0, 0x0938},
      {"F1", "F1", 0, KEY_F1},
      {"F10", "F10", 0, 0x4400},
      {"F11", "F11", 0, 0},
      {"F4", "F4", WEB_ALT, 0x3E00},
      {"Enter", "Enter", WEB_ALT, 0},  // full screen, not a key of the program's
      // Alt and a letter: 0 and the scan code; Alt+X quits.
      {"x", "KeyX", WEB_ALT, KEY_ALT_X},
      {"X", "KeyX", WEB_ALT, KEY_ALT_X},
      {"\u2248", "KeyX", WEB_ALT, KEY_ALT_X},  // a host whose Alt types symbols
      {"1", "Digit1", WEB_ALT, 0},
      // Control letters are 1 to 26 on the letter's key.
      {"z", "KeyZ", WEB_CTRL, 0x2C1A},
      {"y", "KeyY", WEB_CTRL, 0x1519},
      {"Z", "KeyZ", WEB_CTRL, 0x2C1A},
      // AltGr types its character, whether reported as such or as Ctrl+Alt.
      {"@", "KeyQ", WEB_ALT_GRAPH, 0x0340},
      {"@", "KeyQ", WEB_CTRL | WEB_ALT, 0x0340},
      // No key of the program's.
      {"Shift", "ShiftLeft", 0, 0},
      {"Dead", "BracketLeft", 0, 0},
      {"\u00e9", "Digit2", 0, 0},
      {"Clear", "Numpad5", 0, 0},
  };
  for (const KeyCase& c : cases) {
    char what[96];
    std::snprintf(what, sizeof what, "key '%s' code %s modifiers %d", c.key, c.code, c.modifiers);
    EXPECT_EQ(web_key_code(c.key, c.code, c.modifiers), c.expected) << what;
  }
}

// Every screen pixel is hit by the middle of where it is shown, and the
// pixel's shown edges belong to it and to the next one, whatever the size.
TEST(WebKeys, OnlyCtrlWithPlusMinusOrZeroIsTheBrowsersZoom) {
  struct Case {
    const char* key;
    int modifiers;
    bool zoom;
  };
  const Case cases[] = {{"+", WEB_CTRL, true},          {"=", WEB_CTRL, true},  {"-", WEB_CTRL, true},
                        {"_", WEB_CTRL, true},          {"0", WEB_CTRL, true},  {"0", 0, false},
                        {"-", 0, false},                {"0", WEB_CTRL | WEB_ALT, false},
                        {"z", WEB_CTRL, false},         {"1", WEB_CTRL, false}, {"+", WEB_ALT, false}};
  for (const Case& c : cases) EXPECT_EQ(web_key_is_browser_zoom(c.key, c.modifiers), c.zoom) << c.key << " " << c.modifiers;
}

TEST(WebPointer, EveryPixelIsReachedAtEverySize) {
  struct Size {
    int screen_w, screen_h;
    double shown_w, shown_h;
  };
  const Size sizes[] = {{640, 480, 640, 480}, {640, 480, 1280, 960}, {640, 480, 1023.5, 767.625},
                        {640, 350, 800, 600}, {640, 400, 333, 249.75}, {640, 200, 1920, 1440}};
  for (const Size& s : sizes) {
    for (int i = 0; i < s.screen_w; i++) {
      int x = -1, y = -1;
      web_canvas_to_screen((i + 0.5) * s.shown_w / s.screen_w, 0, s.shown_w, s.shown_h, s.screen_w, s.screen_h, &x, &y);
      ASSERT_EQ(x, i) << "shown " << s.shown_w << " wide";
      ASSERT_EQ(y, 0);
    }
    for (int j = 0; j < s.screen_h; j++) {
      int x = -1, y = -1;
      web_canvas_to_screen(0, (j + 0.5) * s.shown_h / s.screen_h, s.shown_w, s.shown_h, s.screen_w, s.screen_h, &x, &y);
      ASSERT_EQ(y, j) << "shown " << s.shown_h << " high";
    }
  }
}

TEST(WebPointer, PointsOutsideTheCanvasGiveTheEdge) {
  struct Case {
    double px, py;
    int x, y;
  };
  const Case cases[] = {{-5, -0.1, 0, 0}, {640, 480, 639, 479}, {1e9, 10, 639, 10}, {0.999, 479.999, 0, 479}};
  for (const Case& c : cases) {
    int x = -1, y = -1;
    web_canvas_to_screen(c.px, c.py, 640, 480, 640, 480, &x, &y);
    EXPECT_EQ(x, c.x) << c.px;
    EXPECT_EQ(y, c.y) << c.py;
  }
  int x = -1, y = -1;
  web_canvas_to_screen(10, 10, 0, 0, 640, 480, &x, &y);  // a canvas not laid out yet
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

}  // namespace
