// Conversions from the command line, without a window: a schematic to DXF,
// to a netlist, to a picture of the drawing, or to a printed PDF.
#pragma once

bool is_conversion_command(const char* word);
// argv[0] is the command word. Returns the exit status; writes nothing on failure.
int run_conversion(int argc, char** argv);
