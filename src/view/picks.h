// The crosshair, snap and every kind of point pick.
#pragma once
#include <cstdint>
#include "platform/kit/mplus.h"

// Fills the caller's variables from the next input event: a key event sets
// key to its character (the key code's low byte) and leaves the pointer's
// variables as they were; any other event sets key to ' ' and the pointer's
// place and buttons from the event or, with none, from the kit.
void poll_pointer(int* px, int* py, int* left, int* right, char* key);

// The picks: each follows the pointer with its mark (XOR, on the whole
// screen) until a click in its window accepts the point or Escape cancels.
// *cancel is 1 when cancelled (the point then 0, 0); *right is 1 when the
// right button accepted it (a dot at a line's end, for the draw commands);
// keep leaves the mark on the screen after an accepted pick. With snap on,
// the point is on the grid. The marks in the drawing window: a crosshair;
// a rubber line from (bx, by); a rectangle from (bx, by); a placement
// showing the point and the point + (dx, dy). The right button cancels the
// last two, and the placement takes a left click anywhere. In pick_point
// and pick_point_rubber, E goes to pick_endpoint: a box whose click takes
// the first entity end (in the store's order) within 5 pixels; with none,
// *cancel is 1 and the point stays as it came. pick_window asks for two corners, by the prompt line.
void pick_point(float* x, float* y, int16_t* right, int16_t* cancel);
void pick_point_rubber(float bx, float by, int16_t keep, float* x, float* y, int16_t* right, int16_t* cancel);
void pick_endpoint(float* x, float* y, int16_t* left, int16_t* right, int16_t* cancel);
void pick_window(float* x1, float* y1, float* x2, float* y2, int16_t* cancel);
void pick_window_corner(float bx, float by, int16_t keep, float* x, float* y, int16_t* cancel);
void pick_place_point(float dx, float dy, float* x, float* y, int16_t* cancel);
// The pad's picks, in the pad's window and scale: snapped inside the pad.
void pick_pad_point(WindowHandle window, float* x, float* y, int16_t* right, int16_t* cancel);
void pick_pad_rubber(float bx, float by, int16_t keep, WindowHandle window, float* x, float* y, int16_t* right,
                     int16_t* cancel);
void pick_pad_rectangle(float bx, float by, WindowHandle window, float* x, float* y, int16_t* cancel);

// v on the grid of step s: (v / s + 0.5) truncated toward zero, times s;
// v as it is when s is 0 or v lies past the grid's 16-bit steps.
float snap_to_grid(float v, float s);
// The whole screen as viewport and text window, as the picks leave it.
void restore_drawing_viewport();
// The drawing window as the current window, origin at its top-left corner.
void select_drawing_window();

// Pointer to world for the main drawing and for the pad (no snap applied).
void pointer_to_world(int px, int py, float* x, float* y);
void pad_pointer_to_world(int px, int py, float* x, float* y);
// The coordinate readout at column 60 of the prompt line, and its erasure.
void write_readout(float x, float y);
void erase_readout();
// Waits until both mouse buttons are up, reading the state first so that
// no pending key is taken.
void wait_buttons_up();
