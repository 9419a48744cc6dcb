// The browser edition has no archive conversion: it cannot run processes
// side by side.
#include <cstdio>

#include "app/archive_convert.h"

int run_archive_convert(int, char**) {
  fputs("velmora convert: the browser edition converts one drawing at a time\n", stderr);
  return 2;
}

void write_archive_usage(FILE*, const char*) {}
