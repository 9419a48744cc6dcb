#include "platform/web/web_host.h"

#include <emscripten.h>

#include <cstring>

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

void web_replace_program(const char* path, const std::vector<std::string>& argv) {
  if (!path || argv.size() < 2) return;
  if (std::strcmp(base_name(path), COMPANION_PROGRAM) != 0) return;
  page_hand_over(argv[1].c_str(), argv.size() > 2 ? argv[2].c_str() : "");
}

int web_run_program(const char* path, const std::vector<std::string>& argv) {
  if (!path || std::strcmp(base_name(path), COMPANION_PROGRAM) != 0) return -1;
  if (argv.size() != 4 || argv[1] != "--svg") return -1;
  return page_write_svg(argv[2].c_str(), argv[3].c_str());
}
