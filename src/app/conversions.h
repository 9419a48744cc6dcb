// Conversions from the command line, without a window: a schematic to DXF,
// to a netlist, to a KiCad project, to a picture of the drawing, or to a
// printed PDF; and the words and usage lines that name them. They are the
// rows of one table (conversions.cpp): a word, its usage, its routine.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// What one conversion did, whichever it was.
struct ConversionResult {
  std::vector<std::string> written;   // the files (or the project folder) written
  std::vector<std::string> warnings;  // what had to be left out; the conversion still succeeded
  std::string error;                  // what failed and why; empty on success
};

bool is_conversion_command(const char* word);
// The conversion named by word of the schematic in into out. False, with
// result->error saying why, when nothing was written.
bool convert_schematic(const char* word, const char* in, const char* out, ConversionResult* result);
// The warnings and the error on standard error, each "velmora: ..." with its
// control bytes escaped.
void report_conversion(const ConversionResult& result);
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
