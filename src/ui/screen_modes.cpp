// The screen layout's instance and the start-up's table of modes: data
// alone, so that what reads the layout's size needs no window.
#include "ui/screen_layout.h"

ScreenLayout screen_layout;

bool screen_layout_for_mode(int mode, ScreenLayout* layout) {
  switch (mode) {
    case 18: *layout = {639, 479, 30, 8, layout->drawing_window}; return true;
    case 16: *layout = {639, 349, 25, 8, layout->drawing_window}; return true;
    case 14: *layout = {639, 199, 25, 8, layout->drawing_window}; return true;
    case 6: *layout = {639, 199, 25, 0, layout->drawing_window}; return true;
    default: return false;
  }
}
