/*
 * Opens the editor's screen in dependent steps: video mode, its layout, menu bar, then the drawing
 * window sized from that layout.
 */
#include "ui/screen_layout.h"

#include "ui/menu_tree.h"

void create_drawing_window() {
  screen_layout.drawing_window =
      mplus_base_window_create(0, DRAWING_WINDOW_INSET, screen_layout.max_x, screen_layout.max_y - DRAWING_WINDOW_INSET,
                               MPLUS_STYLE_DOUBLE_FRAME, 3, screen_layout.background_colour);
}

bool open_editor_screen(int mode) {
  // A refused mode returns before screen_layout is touched.
  if (!mplus_set_video_mode(mode)) return false;
  screen_layout_for_mode(mode, &screen_layout);
  mplus_menu_bar_open(1, 1, 80, &menu_header, menu_tree);
  mplus_menu_bar_keys(menu_keys);
  create_drawing_window();
  return true;
}
