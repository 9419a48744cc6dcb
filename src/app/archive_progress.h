// What the archive conversion tells while it runs: on a terminal one line
// redrawn in place (done of total, failed, drawings a second, time left),
// elsewhere one line a drawing; nothing with --quiet.
#pragma once
#include <cstdio>
#include <string>

struct ArchiveProgress {
  FILE* out = stdout;
  bool terminal = false;
  bool quiet = false;
  int total = 0;  // the drawings to convert this run
  int done = 0, failed = 0;
  double started = 0, drawn = 0;
  size_t shown = 0;  // the width of the line on the terminal
};

void progress_start(ArchiveProgress* p, int total, bool quiet);
// One drawing ended; what is its path (as found) and its error ("" when converted).
void progress_drawing(ArchiveProgress* p, const std::string& path, const std::string& error);
// Redraws the terminal's line when it is due.
void progress_tick(ArchiveProgress* p);
// Takes the line away, so that the summary stands alone.
void progress_end(ArchiveProgress* p);

// The line itself: "12 of 40 drawings, 1 failed, 3.5 a second, 0:08 left".
std::string progress_line(int done, int total, int failed, double seconds);
