/*
 * Shows a popup for a failed disk or printer operation, blocks until the space bar is pressed,
 * then closes the popup and reselects a window.
 */
#include "ui/device_error.h"

#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"

void device_error_handler() {
  WindowHandle previous = mplus_current_window();
  WindowHandle popup = mplus_popup_open_text(11, 9, 14, 71, 2, 1, 0);
  gr_set_text_position(1, 1);
  gr_set_text_colour(4);
  gr_write_text("DEVICE ERROR: Check disk drive or printer and press [SPACE].\n");
  gr_write_text("     You may have to repeat the operation to insure success!");
  gr_set_text_colour(7);
  wait_for_space();
  mplus_popup_close(popup);
  // Fall back to the drawing window when none was current.
  mplus_window_select(previous != NO_WINDOW ? previous : screen_layout.drawing_window);
}
