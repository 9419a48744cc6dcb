// The plot records drawn on a US Letter page, as PDF or as SVG.
#pragma once
#include <string>

#include "plot_reader.h"

// Both are written as text by this program, the same shapes from the same
// records, so that the browser build draws the page the PDF shows. The PDF
// is written as it is drawn and holds no record: with a source that reads
// them as it goes, its memory stays a piece of the page whatever the plot
// file's size.
bool render_pdf(const PlotSource& source, const char* pdf_path, std::string* error);
bool render_svg(const PlotSource& source, const char* svg_path, std::string* error);
