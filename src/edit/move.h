// Move > Line, Circle/Arc and Text.
#pragma once
#include <cstdint>
#include "platform/kit/mplus.h"
#include "store/store.h"

void move_line();
void move_arc();
void move_text(int16_t slot);

// Status 0: moved (the coordinates have had P - B added); 1: cancelled.
int16_t drag_line(float* x1, float* y1, float* x2, float* y2, float base_x, float base_y);
int16_t drag_arc(float* cx, float* cy, float radius, float* start_x, float* start_y, float* end_x, float* end_y,
                 float base_x, float base_y);
int16_t drag_text_box(float* x, float* y, float width, float height, float base_x, float base_y);
