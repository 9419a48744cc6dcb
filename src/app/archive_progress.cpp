/*
 * Keeps the counts of an archive run and shows them, as one redrawn line on a terminal or as a
 * line for each drawing elsewhere. progress_start comes first, as it sets the mode, the total and
 * the start time that the later calls use. progress_drawing counts and reports, progress_tick
 * redraws between drawings, and progress_end clears the line.
 */
#include "app/archive_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/archive.h"

namespace {

// A redrawn line must not wrap, or the next one lands below it.
size_t terminal_width(FILE* out) {
  winsize size{};
  // One column less than the terminal has, so 80 gives 79; that is also the width taken when it
  // cannot be told.
  if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col - 1;
  return 79;
}

void draw(ArchiveProgress* p) {
  std::string line = progress_line(p->done, p->total, p->failed, archive_clock() - p->started);
  const size_t width = terminal_width(p->out);
  if (line.size() > width) line.resize(width);
  // Back to the line's start, the new text, the rest of the old one cleared.
  fprintf(p->out, "\r%s\033[K", line.c_str());
  fflush(p->out);
  p->shown = line.size();
  p->drawn = archive_clock();
}

}  // namespace

std::string progress_line(int done, int total, int failed, double seconds) {
  char text[160];
  // With 12 of 40 done in 4 s the rate is 3 a second, and 28 / 3 + 0.5 is cut to 9: "0:09 left".
  // Before the first drawing ends there is no rate to divide by, so both parts are left out.
  const double rate = seconds > 0 ? done / seconds : 0;
  int n = snprintf(text, sizeof text, "%d of %d drawings, %d failed", done, total, failed);
  if (done > 0 && seconds > 0) {
    n += snprintf(text + n, sizeof text - n, ", %.1f a second", rate);
    const long left = static_cast<long>((total - done) / rate + 0.5);
    if (done < total) snprintf(text + n, sizeof text - n, ", %ld:%02ld left", left / 60, left % 60);
  }
  return text;
}

void progress_start(ArchiveProgress* p, int total, bool quiet) {
  p->terminal = isatty(fileno(p->out));
  p->quiet = quiet;
  p->total = total;
  p->started = archive_clock();
  if (p->terminal && !quiet && total > 0) draw(p);
}

void progress_drawing(ArchiveProgress* p, const std::string& path, const std::string& error) {
  // Counted even when quiet, so the numbers in p hold either way.
  ++p->done;
  if (!error.empty()) ++p->failed;
  if (p->quiet) return;
  if (p->terminal) {
    // A failure is kept above the line, which is drawn again below it.
    if (!error.empty()) fprintf(p->out, "\r\033[Kfailed: %s: %s\n", path.c_str(), error.c_str());
    draw(p);
    return;
  }
  if (error.empty())
    fprintf(p->out, "converted %s\n", path.c_str());
  else
    fprintf(p->out, "failed: %s: %s\n", path.c_str(), error.c_str());
  fflush(p->out);
}

void progress_tick(ArchiveProgress* p) {
  // Redraws at most ten times a second, however often it is called; draw sets the time this is
  // measured from.
  if (p->terminal && !p->quiet && p->total > 0 && archive_clock() - p->drawn >= 0.1) draw(p);
}

void progress_end(ArchiveProgress* p) {
  if (p->terminal && !p->quiet && p->total > 0) {
    draw(p);
    fputs("\r\033[K", p->out);
    fflush(p->out);
  }
}
