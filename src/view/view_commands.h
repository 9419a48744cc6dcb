// The commands that change the view and the snap grid, and Drawing Info.
#pragma once

void zoom_in();
void zoom_out();
void zoom_total();
void shift_space();
void set_snap();
void drawing_info(const char* current_file_name);

// The aspect rule shared by Zoom In and Zoom Total: widens w or h to the
// screen's proportions and sets the view scales from them.
void apply_aspect_rule(float w, float h);
