// What the kit's own files share: gr state kept around the kit's drawing,
// saved screen areas, cells in chosen colours and the raw event source.
// Not for use outside src/platform/kit/mplus*.cpp.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/mplus.h"

// Everything gr keeps that the kit changes while drawing its own parts.
struct KitGrState {
  int vx1, vy1, vx2, vy2;
  int ox, oy;
  int tr1, tc1, tr2, tc2;
  int row, col;
  int text_colour, colour, write_mode;
  uint16_t style;
};
KitGrState kit_save_gr_state();
void kit_restore_gr_state(const KitGrState& state);
// Viewport, origin and text window on the whole screen; replace mode, solid lines.
void kit_use_whole_screen();

int kit_cell_height();
int kit_text_rows();
int kit_screen_width();
int kit_screen_height();

// A screen area kept so that it can be put back exactly.
struct KitSavedPixels {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  std::vector<uint8_t> pixels;
};
void kit_save_pixels(int x1, int y1, int x2, int y2, KitSavedPixels* saved);
void kit_restore_pixels(const KitSavedPixels& saved);

// Absolute pixels, whatever the current viewport; gr state is kept.
// fill as for gr_rectangle.
void kit_rectangle(int fill, int x1, int y1, int x2, int y2, int colour);
void kit_double_frame(int x1, int y1, int x2, int y2, int colour);
// The colours gr would put on the screen for fg over bg, kept apart where
// the screen cannot show them apart (the 2-colour mode).
void kit_contrast_colours(int* fg, int* bg);
// Text in absolute cells with its own background (gr cells are drawn over 0).
// Characters past last_col are dropped.
void kit_draw_cells(int row, int col, const std::string& text, int fg, int bg, int last_col = 80);

// The event source under mplus_next_event; mouse events are returned when
// mouse_wanted, whatever the event hook says. *previous_left gets the left
// button's state before the event.
// With wheel_wanted a wheel notch is returned as KIT_EVENT_WHEEL (key 1 for
// a notch up, 0 for down) instead of being dropped.
constexpr int KIT_EVENT_WHEEL = 3;
int kit_next_event(MplusEvent* event, bool mouse_wanted, int* previous_left, bool wheel_wanted = false);
MplusWheelHandler kit_wheel_handler();
// Runs fn with the open message box (if any) set aside, so that fn may open
// one of its own; the set-aside box is back, as it was, afterwards.
void kit_with_box_set_aside(void (*fn)());
bool kit_mouse_hook_on();
// No window current: whole-screen viewport and text window.
void kit_select_no_window();

void kit_reset_menu();
void kit_reset_box();
