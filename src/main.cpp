#include "app/startup.h"
#include "platform/headless/headless.h"
#include "platform/window_backend.h"

namespace {
// The headless backend for --script, the window (the desktop's or the page's,
// whichever this build links) otherwise.
const BackendMakers BACKENDS = {make_headless_backend, headless_script_failed, headless_set_world_mapper,
                                make_window_backend};
}  // namespace

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

// The page starts the editor, again after an Exit and after printing, with
// the schematic to open ("" for none).
extern "C" EMSCRIPTEN_KEEPALIVE int velmora_web_run(const char* schematic) {
  std::string program = "velmora", end = "--", name = schematic ? schematic : "";
  // "--" first, so that a name beginning with '-' stays a name.
  char* argv[] = {program.data(), end.data(), name.data(), nullptr};
  return velmora_main(name.empty() ? 1 : 3, argv, BACKENDS);
}
#else
int main(int argc, char** argv) { return velmora_main(argc, argv, BACKENDS); }
#endif
