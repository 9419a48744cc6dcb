// Move > Line, Circle/Arc and Text.
#pragma once
#include <cstdint>

void move_line();
void move_arc();
void move_text(int16_t slot);
