// The plot file the print program reads: the drawing's lines, arcs and
// texts' strokes in plot units.
#pragma once
#include <cstdint>
#include <string>

// What is printed: the whole drawing or what the view shows.
constexpr int16_t PRINT_TOTAL = 1;
constexpr int16_t PRINT_WINDOW = 2;

// The plot scale for a printed window.
float plot_scale(float xmin, float ymin, float xmax, float ymax);
// The plot file's bytes for the drawing and the mode.
std::string format_plot_file(int16_t mode);
