// The plot records drawn on a US Letter page, as PDF or as SVG.
#pragma once
#include <string>
#include <vector>

#include "plot_reader.h"

bool render_pdf(const std::vector<PlotRecord>& records, const char* pdf_path, std::string* error);
// The SVG is written as text (render_svg.cpp), so that the browser build,
// which has no cairo, draws the same page.
bool render_svg(const std::vector<PlotRecord>& records, const char* svg_path, std::string* error);
