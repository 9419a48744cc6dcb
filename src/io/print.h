// File > Print Drawing: the plot file and the hand-over to the print program.
#pragma once
#include <cstdint>
#include <string>

constexpr int16_t PRINT_TOTAL = 1;
constexpr int16_t PRINT_WINDOW = 2;

void print_drawing(char* current_file_name, int16_t mode);

// In the editor the print program started again: a box saying where the
// drawing went (the printer's name, or the PDF kept in the current folder).
// Nothing at all when this run did not come from a print.
void show_print_result();

// Builds the editor's screen again after the screen was taken down for a
// print program that could not be started. Installed by the start-up.
using ScreenRebuilder = void (*)();
void set_screen_rebuilder(ScreenRebuilder rebuild);

// The plot scale for a printed window.
float plot_scale(float xmin, float ymin, float xmax, float ymax);
// The plot file's bytes for the drawing and the mode.
std::string format_plot_file(int16_t mode);
