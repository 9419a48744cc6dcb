// The plot records drawn on a US Letter page, as PDF or as SVG.
#pragma once
#include <string>

#include "plot_reader.h"

// The page holds what it draws, never the records: a source that reads
// them as it goes keeps the memory to the page's.
bool render_pdf(const PlotSource& source, const char* pdf_path, std::string* error);
// The SVG is written as text (render_svg.cpp), so that the browser build,
// which has no cairo, draws the same page.
bool render_svg(const PlotSource& source, const char* svg_path, std::string* error);
