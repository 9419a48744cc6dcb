// File > Print Drawing: the plot file and the hand-over to the print program.
#pragma once
#include <cstdint>
#include <string>

#include "formats/plot_file.h"

void print_drawing(char* current_file_name, int16_t mode);

// In the editor the print program started again: a box saying where the
// drawing went (the printer's name, or the PDF kept in the current folder).
// Nothing at all when this run did not come from a print.
void show_print_result();

// Builds the editor's screen again after the screen was taken down for a
// print program that could not be started. Installed by the start-up.
using ScreenRebuilder = void (*)();
void set_screen_rebuilder(ScreenRebuilder rebuild);
