// The plot records drawn on a US Letter page, as PDF or as SVG.
#pragma once
#include <string>
#include <vector>

#include "plot_reader.h"

bool render_pdf(const std::vector<PlotRecord>& records, const char* pdf_path, std::string* error);
bool render_svg(const std::vector<PlotRecord>& records, const char* svg_path, std::string* error);
