// Clearing the whole drawing: the store, the initial view and the font.
#pragma once

// Builds the stroke font, resets the store records, sets the initial view
// (scales max_x div 8 and max_y div 6, origin (0, 0), snap 0) and both
// counts to 0. Records are not freed.
void clear_drawing();
// File > New Diagram: asks "Are you sure you\nwish to clear memory?", frees
// every record, clears the drawing and regenerates the drawing window.
void new_diagram();
