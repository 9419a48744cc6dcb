// The chosen screen and the drawing window: one instance, set at start-up.
#pragma once
#include <cstdint>
#include "platform/kit/mplus.h"

struct ScreenLayout {
  int16_t max_x;
  int16_t max_y;
  int16_t text_rows;          // the last row is the prompt line
  int16_t background_colour;  // the drawing window's fill; drawing in it erases
  WindowHandle drawing_window;
};

extern ScreenLayout screen_layout;

// The row of the prompt line and the pixel rows of the drawing window for a
// mode of the start-up table; returns false for a mode not in it.
bool screen_layout_for_mode(int mode, ScreenLayout* layout);
