// Placeholders until the view module's operations are written; each is
// removed from here as its real definition lands.
#include "view/new_diagram.h"
#include "view/picks.h"
#include "view/stroke_font.h"
#include "view/view.h"
#include "view/view_commands.h"

ViewWindow view_window;
// Starts at 0 as a global, which the picks take to mean that snapping is off.
float snap_value;
StrokeFont stroke_font;
// The three pixel conversions give 0 for any input, so callers get a valid integer but no real
// position.
int world_to_pixel_x(float) { return 0; }
int world_to_pixel_y(float) { return 0; }
int truncate_pixel(float) { return 0; }
// The drawing calls accept their arguments and leave the screen alone, so code that issues them
// runs but shows nothing.
void draw_line_world(float, float, float, float, int16_t, int16_t) {}
void draw_dashed_line_world(float, float, float, float, int16_t, int16_t) {}
void draw_xor_line(float, float, float, float, int16_t) {}
void draw_arc_world(float, float, float, float, float, float, float, int16_t, int16_t) {}
void draw_text_world(float, float, const char*, float, int16_t, int16_t) {}
void regenerate(WindowHandle) {}
void draw_grid(WindowHandle) {}
// Writes none of its four outputs; they keep the values the caller gave them.
void compute_extents(float*, float*, float*, float*) {}
float view_right() { return 0; }
float view_bottom() { return 0; }
void build_stroke_font() {}
void glyph_for_char(unsigned char, int16_t*, int16_t*) {}
void draw_char(unsigned char, float, float, float, int16_t) {}
// Leaves the caller's position, buttons and key as they were, so no input is reported.
void poll_pointer(int*, int*, int*, int*, char*) {}
// The picks all report a cancel, which sends callers down their give-up path. Only *cancel is
// written: coordinates and buttons still hold the caller's own values and are not a picked point.
void pick_point(float*, float*, int16_t*, int16_t* cancel) { *cancel = 1; }
void pick_point_rubber(float, float, int16_t, float*, float*, int16_t*, int16_t* cancel) { *cancel = 1; }
void pick_endpoint(float*, float*, int16_t*, int16_t*, int16_t* cancel) { *cancel = 1; }
void pick_window(float*, float*, float*, float*, int16_t* cancel) { *cancel = 1; }
void pick_window_corner(float, float, int16_t, float*, float*, int16_t* cancel) { *cancel = 1; }
void pick_place_point(float, float, float*, float*, int16_t* cancel) { *cancel = 1; }
void pick_pad_point(WindowHandle, float*, float*, int16_t*, int16_t* cancel) { *cancel = 1; }
void pick_pad_rubber(float, float, int16_t, WindowHandle, float*, float*, int16_t*, int16_t* cancel) { *cancel = 1; }
void pick_pad_rectangle(float, float, WindowHandle, float*, float*, int16_t* cancel) { *cancel = 1; }
// Hands v back unchanged, the same result as a grid step of 0.
float snap_to_grid(float v, float) { return v; }
void restore_drawing_viewport() {}
void select_drawing_window() {}
void pointer_to_world(int, int, float*, float*) {}
void pad_pointer_to_world(int, int, float*, float*) {}
void write_readout(float, float) {}
void erase_readout() {}
// Returns at once, whatever the buttons are doing.
void wait_buttons_up() {}
void zoom_in() {}
void zoom_out() {}
void zoom_total() {}
void shift_space() {}
void set_snap() {}
void drawing_info(const char*) {}
void apply_aspect_rule(float, float) {}
void clear_drawing() {}
void new_diagram() {}
