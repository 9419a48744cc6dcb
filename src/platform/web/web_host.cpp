#include "platform/web/web_host.h"

#include <emscripten.h>

#include <cstring>

namespace {

constexpr const char* COMPANION_PROGRAM = "zorvel";

// Throws out of the program to the page, which prints and restarts it.
EM_JS(void, page_hand_over, (const char* plot, const char* schematic), {
  Module.velmoraPage.handOver(UTF8ToString(plot), UTF8ToString(schematic));
});

EM_JS(int, page_keeps_folder, (), { return Module.velmoraPage.keepsFolder() ? 1 : 0; });

}  // namespace

bool web_keeps_folder() { return page_keeps_folder() != 0; }

void web_replace_program(const char* path, const std::vector<std::string>& argv) {
  if (!path || argv.size() < 2) return;
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  if (std::strcmp(name, COMPANION_PROGRAM) != 0) return;
  page_hand_over(argv[1].c_str(), argv.size() > 2 ? argv[2].c_str() : "");
}
