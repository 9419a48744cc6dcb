/*
 * Keeps the one screen layout, gives the sizes for a video mode and opens the drawing window from
 * the sizes in screen_layout, which must therefore be set first.
 */
#include "ui/screen_layout.h"

ScreenLayout screen_layout;

void create_drawing_window() {
  screen_layout.drawing_window =
      mplus_base_window_create(0, DRAWING_WINDOW_INSET, screen_layout.max_x, screen_layout.max_y - DRAWING_WINDOW_INSET,
                               MPLUS_STYLE_DOUBLE_FRAME, 3, screen_layout.background_colour);
}

// The old window handle is carried over, and an unknown mode leaves *layout untouched.
bool screen_layout_for_mode(int mode, ScreenLayout* layout) {
  switch (mode) {
    case 18: *layout = {639, 479, 30, 8, layout->drawing_window}; return true;
    case 16: *layout = {639, 349, 25, 8, layout->drawing_window}; return true;
    case 14: *layout = {639, 199, 25, 8, layout->drawing_window}; return true;
    case 6: *layout = {639, 199, 25, 0, layout->drawing_window}; return true;
    default: return false;
  }
}
