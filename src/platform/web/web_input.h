// The browser's keys and pointer as the program's key codes and screen
// pixels, the same codes the desktop window gives for the same keys. Plain
// functions of what the page reports, so they run and are tested anywhere.
#pragma once
#include <cstdint>
#include <string>

constexpr int WEB_CTRL = 1;
constexpr int WEB_ALT = 2;
constexpr int WEB_ALT_GRAPH = 4;

// The key code of a key press, from the event's key and code names and the
// modifiers held (WEB_* bits); 0 when the press gives no key (Alt+Enter
// among them: it switches full screen, as the desktop window's does).
uint16_t web_key_code(const std::string& key, const std::string& code, int modifiers);

// True for the browser's own zoom keys (Ctrl with plus, minus or 0, on the
// main keys or the keypad), which the page leaves to the browser.
bool web_key_is_browser_zoom(const std::string& key, int modifiers);

// The screen pixel under a point of the canvas: (px, py) from the canvas's
// top left corner and (shown_w, shown_h) its size, in the same units.
// Points on or beyond the edge give the edge pixel.
void web_canvas_to_screen(double px, double py, double shown_w, double shown_h, int screen_w, int screen_h, int* x,
                          int* y);
