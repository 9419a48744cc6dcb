// File > Export DXF.
#pragma once
#include <string>

void export_dxf();
// The whole DXF file for the drawing. Upper-cases the stored texts, as the
// export does.
std::string format_dxf();
