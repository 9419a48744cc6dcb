// The crosshair, snap and every kind of point pick.
#pragma once
#include <cstdint>
#include "platform/kit/mplus.h"

// Fills the caller's variables from the next input event (see the key rule:
// key is the character of a key event, ' ' when there was none).
void poll_pointer(int* px, int* py, int* left, int* right, char* key);

void pick_point(float* x, float* y, int16_t* right, int16_t* cancel);
void pick_point_rubber(float bx, float by, int16_t keep, float* x, float* y, int16_t* right, int16_t* cancel);
void pick_endpoint(float* x, float* y, int16_t* left, int16_t* right, int16_t* cancel);
void pick_window(float* x1, float* y1, float* x2, float* y2, int16_t* cancel);
void pick_window_corner(float bx, float by, int16_t keep, float* x, float* y, int16_t* cancel);
void pick_place_point(float dx, float dy, float* x, float* y, int16_t* cancel);
void pick_pad_point(WindowHandle window, float* x, float* y, int16_t* right, int16_t* cancel);
void pick_pad_rubber(float bx, float by, int16_t keep, WindowHandle window, float* x, float* y, int16_t* right,
                     int16_t* cancel);
void pick_pad_rectangle(float bx, float by, WindowHandle window, float* x, float* y, int16_t* cancel);

float snap_to_grid(float v, float s);
void restore_drawing_viewport();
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
