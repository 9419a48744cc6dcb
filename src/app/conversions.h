// Conversions from the command line, without a window: a schematic to DXF,
// to a netlist, to a KiCad project, to a picture of the drawing, or to a
// printed PDF; and the words and usage lines that name them.
#pragma once
#include <cstdio>
#include <string>

bool is_conversion_command(const char* word);
// argv[0] is the command word. Returns the exit status; writes nothing on failure.
int run_conversion(int argc, char** argv);
// One usage line "velmora COMMAND NAMES" for each conversion, each after prefix.
void write_conversion_usages(FILE* out, const char* prefix);
// What the browser page offers of the conversions, as JSON:
// {"fileStemMax": N, "conversions": [{"action", "label", "command",
// "suffix", "folder"}, ...]}, the page's buttons in their order.
std::string conversions_json();
// The conversions' words, "export-dxf, ... and print".
std::string conversion_words();
