#include "app/startup.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

// The page starts the editor, again after an Exit and after printing, with
// the schematic to open ("" for none).
extern "C" EMSCRIPTEN_KEEPALIVE int velmora_web_run(const char* schematic) {
  std::string program = "velmora", name = schematic ? schematic : "";
  char* argv[] = {program.data(), name.data(), nullptr};
  return velmora_main(name.empty() ? 1 : 2, argv);
}
#else
int main(int argc, char** argv) { return velmora_main(argc, argv); }
#endif
