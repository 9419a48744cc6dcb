/*
 * Puts the drawing back to its starting state, directly through clear_drawing or, in new_diagram,
 * once the user has confirmed and the old records have been freed.
 */
#include "view/new_diagram.h"

#include "platform/kit/mplus.h"
#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/stroke_font.h"
#include "view/view.h"

void clear_drawing() {
  build_stroke_font();
  reset_store_records();
  // Whole-number scales, from integer quotients, as the view always began.
  view_window.scale_x = static_cast<float>(screen_layout.max_x / 8);
  // The division drops the remainder before the cast: a max_y of 479 gives 79, not 79.83.
  view_window.scale_y = static_cast<float>(screen_layout.max_y / 6);
  view_window.origin_x = 0.0f;
  view_window.origin_y = 0.0f;
  snap_value = 0.0f;
  drawing_store.connection_count = 0;
  drawing_store.component_count = 0;
}

void new_diagram() {
  mplus_box_open(1, 1);
  mplus_box_text("Are you sure you\nwish to clear memory?");
  int button = mplus_box_wait();
  mplus_box_close();
  // Only button 0 goes on; any other answer leaves the drawing untouched.
  if (button != 0) return;
  // Must come before clear_drawing, which frees nothing itself.
  free_all_records();
  clear_drawing();
  regenerate(screen_layout.drawing_window);
}
