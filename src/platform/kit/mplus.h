// The menu, window, message-box and mouse kit, drawn on the graphics screen.
// One base window (the drawing window) and stacked popups; drawing and text
// go to the current window (its viewport, view origin and text window).
#pragma once
#include <cstdint>

using MenuAction = int16_t (*)();

constexpr uint16_t MENU_HAS_SUBMENU = 1 << 0;
constexpr uint16_t MENU_DISABLED = 1 << 1;

struct MenuEntry {
  const char* label;   // nullptr ends a list
  MenuAction action;   // nullptr for an entry that opens a sub-list
  MenuEntry* submenu;
  uint16_t accelerator;
  uint16_t flags;
};

struct MenuHeader {
  uint16_t exit_key;
  MenuAction exit_action;
  int16_t bar_text_colour;
  int16_t bar_background_colour;
  int16_t hot_letter_colour;
  int16_t bar_disabled_colour;
  int16_t style;
  int16_t pulldown_text_colour;
  int16_t pulldown_background_colour;
  int16_t further_value;
  int16_t pulldown_disabled_colour;
};

using WindowHandle = int;
constexpr WindowHandle NO_WINDOW = 0;

// The window's title; a screen without one (headless, none at all) ignores it.
void mplus_set_title(const char* title);

// Video modes. The backend may restrict the modes that can be set.
int mplus_set_video_mode(int mode);     // non-zero on success; -1 = start-up mode
void mplus_restrict_video_mode(int mode);  // 0: every mode can be set; else only this one

// Pixel rows of the menu bar's strip at the top of the screen.
constexpr int MPLUS_MENU_BAR_HEIGHT = 18;

// Menu bar. The kit keeps pointers to the header and the tree; flags are read
// at every draw and choice, so callers may change them while the bar is open.
void mplus_menu_bar_open(int row, int first_col, int last_col, const MenuHeader* header, MenuEntry* tree);
void mplus_menu_bar_close();
// Keys the bar answers with an action of their own while it waits with no
// list open, like accelerators without an entry (nothing shows them). The
// table ends with key 0 and stays the caller's; nullptr removes it.
struct MenuKey {
  uint16_t key;
  MenuAction action;
};
void mplus_menu_bar_keys(const MenuKey* keys);
// Takes at most one input event and handles it; returns the chosen entry's
// action (or the exit accelerator's), or nullptr when nothing was chosen.
MenuAction mplus_menu_poll();
// Screen pixel to click for the entry named by the path (top label, then the
// labels inside the opened lists), as the kit draws it when the path's lists
// are open. Returns false for an unknown path. Used by scripts.
bool mplus_menu_entry_point(const char* const* labels, int count, int* x, int* y);

// Message boxes: a kind (its title) and a set of buttons. Enter chooses the
// first button, Escape the last; a click on a button chooses it.
constexpr int MPLUS_BOX_PLAIN = 0;
constexpr int MPLUS_BOX_WARNING = 1;          // titled "Warning"
constexpr int MPLUS_BOX_ERROR = 2;            // titled "Error"
constexpr int MPLUS_BUTTONS_OKAY = 0;         // " Okay "
constexpr int MPLUS_BUTTONS_OKAY_CANCEL = 1;  // " Okay ", "Cancel"
constexpr int MPLUS_BUTTONS_YES_NO = 2;       // " Yes ", " No "
void mplus_box_open(int kind, int buttons);
void mplus_box_text(const char* text);
int mplus_box_wait();  // the chosen button's index, 0 first
void mplus_box_close();
// The whole of a box as every command shows one: opens it, shows the text
// ("\n" breaks lines), waits for a button and closes it; returns the index.
int mplus_box_show(int kind, int buttons, const char* text);

// Windows. MPLUS_STYLE_DOUBLE_FRAME draws a double outline in the frame
// colour with the drawing area 2 pixels inside; styles 1, 4 and 5 have no
// frame.
constexpr int MPLUS_STYLE_DOUBLE_FRAME = 2;
WindowHandle mplus_base_window_create(int x1, int y1, int x2, int y2, int style, int frame_colour, int fill_colour);
void mplus_base_window_destroy(WindowHandle w);
WindowHandle mplus_popup_open(int x1, int y1, int x2, int y2, int style, int frame_colour, int fill_colour);
WindowHandle mplus_popup_open_text(int row1, int col1, int row2, int col2, int style, int frame_colour, int fill_colour);
void mplus_popup_close(WindowHandle w);
void mplus_window_select(WindowHandle w);
void mplus_window_clear(WindowHandle w);
void mplus_window_set_origin(WindowHandle w, int x, int y);
bool mplus_window_contains(WindowHandle w, int x, int y);
WindowHandle mplus_current_window();

// Mouse.
int mplus_mouse_reset();  // number of buttons, 0 = no mouse
void mplus_mouse_show();
void mplus_mouse_hide();
void mplus_mouse_state(int* x, int* y, int* left, int* right);
void mplus_mouse_move(int x, int y);
void mplus_mouse_events(bool on);

// Input events. A key event carries the BIOS key code (ASCII in the low
// byte, scan code in the high byte; extended keys have 0 in the low byte).
// A mouse event carries the pointer's screen pixel and the button state
// after the event.
constexpr int MPLUS_EVENT_NONE = 0;
constexpr int MPLUS_EVENT_KEY = 1;
constexpr int MPLUS_EVENT_MOUSE = 2;
struct MplusEvent {
  int kind;
  uint16_t key;
  int x, y;
  int left, right;
};
int mplus_next_event(MplusEvent* event);

// The window's close request is never an event of its own: wherever the kit
// reads input (menu bar, picks, fields, boxes) it calls the close handler
// (the quit question) and goes on reading when the handler returns. A close
// request while the handler runs is dropped. The mouse wheel reaches only
// the wheel handler, and only while the menu bar waits with no list open;
// notches > 0 are away from the user. Elsewhere the wheel is ignored.
using MplusCloseHandler = void (*)();
using MplusWheelHandler = void (*)(int notches, int x, int y);
void mplus_set_close_handler(MplusCloseHandler handler);
void mplus_set_wheel_handler(MplusWheelHandler handler);

int mplus_free_memory_kb();

// Back to the state before start-up (tests run the program repeatedly).
void mplus_reset();
