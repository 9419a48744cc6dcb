// The plot records as an SVG page, the same page the PDF shows, for the
// browser, which shows, prints and downloads SVG itself.
#pragma once
#include <string>
#include <vector>

#include "plot_reader.h"

std::string render_svg(const std::vector<PlotRecord>& records);
