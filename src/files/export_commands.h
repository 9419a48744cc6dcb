// File > Export DXF and Export Bravik: the output name asked, the file
// written, a failure said.
#pragma once

void export_dxf();
void export_netlist();
