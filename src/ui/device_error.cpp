/*
 * Shows a blocking popup for a failed disk or printer operation, and has the store's failure
 * messages written as plain text.
 */
#include "ui/device_error.h"

#include "platform/kit/mplus.h"
#include "platform/os/os.h"
#include "platform/screen/gr.h"
#include "store/store.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"

void device_error_handler(int error) {
  const bool full = os_disk_is_full(error);
  WindowHandle previous = mplus_current_window();
  // Rows 11 to 14 leave two lines inside the frame; a full disk takes row 15 for its third.
  WindowHandle popup = mplus_popup_open_text(11, 9, full ? 15 : 14, 71, MPLUS_STYLE_DOUBLE_FRAME, 1, 0);
  gr_set_text_position(1, 1);
  gr_set_text_colour(HIGHLIGHT_COLOUR);
  gr_write_text("DEVICE ERROR: Check disk drive or printer and press [SPACE].\n");
  gr_write_text("     You may have to repeat the operation to insure success!");
  if (full) gr_write_text("\n     The disk is full: make room on it first.");
  gr_set_text_colour(7);
  wait_for_space();
  mplus_popup_close(popup);
  // When no window was current before the popup, the drawing window is selected.
  mplus_window_select(previous != NO_WINDOW ? previous : screen_layout.drawing_window);
}

namespace {

void write_store_failure(const char* message) { gr_write_text(message); }

}  // namespace

void install_store_failure_report() { store_set_failure_handler(write_store_failure); }
