// Clearing the whole drawing: the store, the initial view and the font.
#pragma once
#include "view/view_state.h"  // clear_drawing

// File > New Diagram: asks "Are you sure you\nwish to clear memory?", frees
// every record, clears the drawing and regenerates the drawing window.
void new_diagram();
