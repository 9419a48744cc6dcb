// The plot records as the text of an SVG page, the same page the PDF
// shows; the browser shows, prints and downloads it itself.
#pragma once
#include <string>
#include <vector>

#include "plot_reader.h"

// "" with *error saying why when the source failed.
std::string svg_page(const PlotSource& source, std::string* error);
std::string svg_page(const std::vector<PlotRecord>& records);
