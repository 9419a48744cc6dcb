// Draw > Line, Arc, Circle and Text on the free drawing.
#pragma once
#include <cstdint>

void enter_line(float* x1, float* y1, float* x2, float* y2, int16_t* flags, int16_t* cancel);
void draw_line_command();
void draw_arc_command();
void draw_circle_command();
void enter_text(int16_t slot);
