// The plot records drawn on a US Letter PDF page.
#pragma once
#include <string>
#include <vector>

#include "plot_reader.h"

bool render_pdf(const std::vector<PlotRecord>& records, const char* pdf_path, std::string* error);
