// Starting another program in the browser build. A page runs no other
// program: its print program is its own, so naming the companion print
// program (argv: its name, the plot file, the schematic) hands the run over
// to the page, which prints and starts the editor again, and this does not
// return. Any other program cannot be started: it returns, as a failed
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

}  // namespace

void os_replace_program(const char* path, const std::vector<std::string>& argv) {
  if (!path || argv.size() < 2) return;
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  if (std::strcmp(name, COMPANION_PROGRAM) != 0) return;
  page_hand_over(argv[1].c_str(), argv.size() > 2 ? argv[2].c_str() : "");
}
