// Reads arbitrary bytes as a schematic file and makes its KiCad project in
// memory: whatever the drawing, the schematic written must connect as the
// board's netlist does (the export's own check finds no net that falls
// apart or joins another), and every item it writes must close.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/design.h"
#include "formats/kicad_export.h"
#include "formats/schematic_file.h"
#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/new_diagram.h"

namespace {

// Brackets outside strings balance and never close more than is open.
bool balanced(const std::string& text) {
  long depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth < 0) {
      return false;
    }
  }
  return depth == 0 && !quoted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  screen_layout.max_x = 639;
  screen_layout.max_y = 479;
  clear_drawing();
  parse_schematic(reinterpret_cast<const char*>(data), size);
  KicadProject project;
  std::vector<std::string> warnings;
  build_kicad_project(design_from_store(), "F", "F.SCH", "no such folder", &project, &warnings);
  for (const std::string& w : warnings)
    if (w.find("will differ") != std::string::npos) abort();
  for (const KicadFile& f : project.files)
    if ((f.path == "F.kicad_sch" || f.path == "F.kicad_sym") && !balanced(f.contents)) abort();
  free_all_records();
  clear_drawing();
  return 0;
}
