#include "ui/screen_layout.h"

void create_drawing_window() {
  screen_layout.drawing_window =
      mplus_base_window_create(0, DRAWING_WINDOW_INSET, screen_layout.max_x, screen_layout.max_y - DRAWING_WINDOW_INSET,
                               MPLUS_STYLE_DOUBLE_FRAME, 3, screen_layout.background_colour);
}
