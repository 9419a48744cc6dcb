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
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "app/conversions.h"
#include "platform/os/os.h"

// The page starts the editor, again after an Exit and after printing, with
// the schematic to open ("" for none).
extern "C" EMSCRIPTEN_KEEPALIVE int velmora_web_run(const char* schematic) {
  std::string program = "velmora", end = "--", name = schematic ? schematic : "";
  // "--" first, so that a name beginning with '-' stays a name.
  char* argv[] = {program.data(), end.data(), name.data(), nullptr};
  return velmora_main(name.empty() ? 1 : 3, argv, BACKENDS);
}

// The page's conversions of a file of its folder, as the command line's
// "velmora COMMAND IN OUT" does them; the command line's exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int velmora_web_convert(const char* command, const char* in, const char* out) {
  std::string word = command, input = in, output = out;
  if (!is_conversion_command(word.c_str())) {
    os_message("velmora: this build has no conversion %s", command);
    return 2;
  }
  // The runtime starts with every permission bit masked, which would leave
  // what the conversion writes unreadable.
  umask(022);
  char* argv[] = {word.data(), input.data(), output.data(), nullptr};
  return run_conversion(3, argv);
}

// What the page offers of the conversions and the file-name limit, as JSON
// (conversions_json), so that the page keeps no copy of either.
extern "C" EMSCRIPTEN_KEEPALIVE const char* velmora_web_conversions() {
  static const std::string json = conversions_json();
  return json.c_str();
}
#else
int main(int argc, char** argv) { return velmora_main(argc, argv, BACKENDS); }
#endif
