// The commands that change the view and the snap grid, and Drawing Info.
#pragma once

void zoom_in();
void zoom_out();
void zoom_total();
// For pictures made outside the editor: the view that shows the whole
// drawing, texts whole, centred in the drawing window's area with the same
// margin of 8 empty pixels on every side it fills. Regenerates.
void fit_view_to_drawing_and_texts();
void shift_space();
void set_snap();
void drawing_info(const char* current_file_name);

// One wheel notch with the pointer at screen pixel (px, py) of the drawing
// window: notches > 0 halve the view's width and height, < 0 double them;
// the world point under the pointer stays under it. Then regenerates, as
// the zoom commands do. Returns false (nothing changed) outside the drawing
// window or past the zoom limits.
bool zoom_at_pointer(int notches, int px, int py);

// The aspect rule shared by Zoom In and Zoom Total: widens w or h to the
// screen's proportions and sets the view scales from them.
void apply_aspect_rule(float w, float h);
