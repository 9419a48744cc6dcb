// velmora convert [-j N] [--to LIST] [--library DIR] [--force] [--quiet] SOURCE... OUTDIR:
// every drawing under the sources converted to each output, in a tree under
// OUTDIR that mirrors them, with index.html and report.json for all of it.
#pragma once
#include <cstdio>

// argv[0] is "convert". Returns the exit status: 0 when every drawing
// converted, 1 when some failed, 2 for a usage error or an OUTDIR that
// cannot be written.
int run_archive_convert(int argc, char** argv);

// "velmora convert ..." after prefix.
void write_archive_usage(FILE* out, const char* prefix);
