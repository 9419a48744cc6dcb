// Starting another program in the browser build. A page runs no other
// program: its print program is its own, so naming the companion print
// program (argv: its name, the plot file, the schematic) hands the run over
// to the page, which prints and starts the editor again, and this does not
// return. Its "--svg" page of a plot file is written by the page's print
// program too. Any other program cannot be started: it returns, as a failed
// start does.
#include <emscripten.h>

#include <cstring>

#include "platform/os/os.h"

namespace {

constexpr const char* COMPANION_PROGRAM = "zorvel";

// Throws out of the program to the page, which prints and restarts it.
EM_JS(void, page_hand_over, (const char* plot, const char* schematic), {
  Module.velmoraPage.handOver(UTF8ToString(plot), UTF8ToString(schematic));
});

// The print program's page of a plot file written as SVG; 0 when written.
EM_JS(int, page_write_svg, (const char* out, const char* plot), {
  return Module._zorvel_web_svg_file(out, plot);
});

const char* base_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

void os_replace_program(const char* path, const std::vector<std::string>& argv) {
  if (!path || argv.size() < 2) return;
  if (std::strcmp(base_name(path), COMPANION_PROGRAM) != 0) return;
  page_hand_over(argv[1].c_str(), argv.size() > 2 ? argv[2].c_str() : "");
}

// Only the companion print program's "--svg OUT.svg PLOTFILE" runs, as the
// page's own print program.
int os_run_program(const char* path, const std::vector<std::string>& argv) {
  if (!path || std::strcmp(base_name(path), COMPANION_PROGRAM) != 0) return -1;
  if (argv.size() != 4 || argv[1] != "--svg") return -1;
  return page_write_svg(argv[2].c_str(), argv[3].c_str());
}
