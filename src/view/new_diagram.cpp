/*
 * Empties the drawing once the user confirms.
 */
#include "view/new_diagram.h"

#include "platform/kit/mplus.h"
#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/view.h"

void new_diagram() {
  if (mplus_box_show(MPLUS_BOX_WARNING, MPLUS_BUTTONS_OKAY_CANCEL, "Are you sure you\nwish to clear memory?") != 0)
    return;
  // Comes first, because resetting the store empties lists without freeing records.
  free_all_records();
  clear_drawing();
  regenerate(screen_layout.drawing_window);
}
