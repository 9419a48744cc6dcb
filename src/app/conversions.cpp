#include "app/conversions.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/bill_of_materials.h"
#include "formats/dxf_export.h"
#include "formats/kicad_export.h"
#include "formats/netlist_export.h"
#include "files/print.h"
#include "formats/schematic_file.h"
#include "platform/backend.h"
#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "platform/os/os.h"
#include "store/store.h"
#include "ui/menu_tree.h"
#include "ui/screen_layout.h"
#include "view/new_diagram.h"
#include "view/view.h"
#include "view/view_commands.h"

namespace {

// No input at all: the conversions never ask anything.
class SilentBackend : public Backend {
 public:
  bool next_event(BackendEvent*) override { return false; }
  void present() override {}
  void warp_pointer(int, int) override {}
  void set_cursor_visible(bool) override {}
};

struct Conversion {
  const char* command;
  const char* names;  // what it takes, as the usage line shows it
  // The browser page's button for it (nullptr: the page offers none), its
  // label, and what it writes beside NAME.SCH: NAME + suffix, a folder when
  // folder is true (the page hands it out zipped, NAME + suffix + ".zip").
  const char* page_action = nullptr;
  const char* page_label = nullptr;
  const char* page_suffix = nullptr;
  bool page_folder = false;
};

const Conversion CONVERSIONS[] = {{"export-dxf", "IN.sch OUT.dxf", "dxf", "DXF", ".dxf"},
                                  {"export-netlist", "IN.sch OUT.nlt", "netlist", "Netlist", ".nlt"},
                                  {"export-kicad", "IN.sch OUTDIR", "kicad", "KiCad", "-kicad", true},
                                  {"export-bom", "IN.sch OUT.csv"},
                                  {"render", "IN.sch OUT.png"},
                                  {"print", "IN.sch OUT.pdf|OUT.svg", "svg", "SVG", ".svg"}};

// The editor's file fields take names of at most this many characters
// before the extension (the page renames uploads to fit).
constexpr int FILE_STEM_MAX = 8;

const Conversion* find_conversion(const char* word) {
  for (const Conversion& c : CONVERSIONS)
    if (strcmp(word, c.command) == 0) return &c;
  return nullptr;
}

int fail(const char* format, const char* a, const char* b = "") {
  fprintf(stderr, "velmora: ");
  fprintf(stderr, format, a, b);
  fputc('\n', stderr);
  return 1;
}

// A file that could not be opened, read or written, with the system's
// reason for the failure just seen.
int fail_on_file(const char* what, const char* path) {
  const int error = errno;
  fprintf(stderr, "velmora: %s %s: %s\n", what, path, strerror(error ? error : EIO));
  return 1;
}

// The schematic into the store, on the 640 x 480 screen's view rules.
int load_input(const char* path) {
  std::string contents;
  if (!os_can_open_for_reading(path)) return fail_on_file("cannot open", path);
  if (!os_read_file(path, &contents)) return fail_on_file("cannot read", path);
  screen_layout_for_mode(18, &screen_layout);
  free_all_records();
  clear_drawing();
  if (!parse_schematic(contents.data(), contents.size()))
    return fail("%s is not a complete schematic file; nothing was written", path);
  return 0;
}

int write_output(const char* path, const std::string& contents) {
  if (!os_write_file_replacing(path, contents)) return fail_on_file("cannot write", path);
  return 0;
}

int render_png(const char* out) {
  SilentBackend backend;
  platform_set_backend(&backend);
  mplus_set_video_mode(18);
  mplus_menu_bar_open(1, 1, 80, &menu_header, menu_tree);
  create_drawing_window();
  fit_view_to_drawing_and_texts();
  bool written = gr_write_png(out);
  mplus_reset();
  platform_set_backend(nullptr);
  return written ? 0 : fail_on_file("cannot write", out);
}

bool ends_with_svg(const char* name) {
  const size_t n = strlen(name);
  return n >= 4 && strcasecmp(name + n - 4, ".svg") == 0;
}

// The page as the print program draws it: SVG for an OUT ending in .svg,
// else PDF.
int print_page(const char* out) {
  std::string plot = std::string(out) + ".plot";
  if (!os_write_file_replacing(plot.c_str(), format_plot_file(PRINT_TOTAL))) return fail_on_file("cannot write the plot file", plot.c_str());
  std::string printer = os_executable_dir() + "/zorvel";
  int status = os_run_program(printer.c_str(), {"zorvel", ends_with_svg(out) ? "--svg" : "--pdf", out, plot});
  const int error = errno;
  os_remove_file(plot.c_str());
  if (status == -2) {
    errno = error;
    return fail_on_file("cannot start the print program", printer.c_str());
  }
  // The print program has said what went wrong.
  if (status != 0) return fail("the print program %s could not make %s", printer.c_str(), out);
  return 0;
}

// The definition files' folder the KiCad export reads: "defiles" beside the schematic.
std::string defiles_beside(const char* schematic) {
  const std::string path = schematic;
  const size_t slash = path.rfind(OS_SEPARATOR);
  return (slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash)) + OS_SEPARATOR +
         "defiles";
}

// The project folder for KiCad; what had to be left out is told, and the
// export still succeeds.
int export_kicad(const char* in, const char* outdir) {
  std::vector<std::string> warnings;
  std::string error;
  const bool written = export_kicad_project(in, outdir, &warnings, &error);
  for (const std::string& w : warnings) fprintf(stderr, "velmora: warning: %s\n", w.c_str());
  return written ? 0 : fail("%s", error.c_str());
}

}  // namespace

bool is_conversion_command(const char* word) { return find_conversion(word) != nullptr; }

void write_conversion_usages(FILE* out, const char* prefix) {
  for (const Conversion& c : CONVERSIONS) fprintf(out, "%svelmora %s %s\n", prefix, c.command, c.names);
}

std::string conversions_json() {
  // Only fixed words of the table: nothing needs escaping.
  std::string json = "{\"fileStemMax\":" + std::to_string(FILE_STEM_MAX) + ",\"conversions\":[";
  bool first = true;
  for (const Conversion& c : CONVERSIONS) {
    if (!c.page_action) continue;
    json += std::string(first ? "" : ",") + "{\"action\":\"" + c.page_action + "\",\"label\":\"" + c.page_label +
            "\",\"command\":\"" + c.command + "\",\"suffix\":\"" + c.page_suffix +
            "\",\"folder\":" + (c.page_folder ? "true" : "false") + "}";
    first = false;
  }
  return json + "]}";
}

std::string conversion_words() {
  std::string words;
  const size_t count = sizeof CONVERSIONS / sizeof CONVERSIONS[0];
  for (size_t i = 0; i < count; ++i)
    words += (i == 0 ? "" : i + 1 == count ? " and " : ", ") + std::string(CONVERSIONS[i].command);
  return words;
}

int run_conversion(int argc, char** argv) {
  const Conversion* conversion = find_conversion(argv[0]);
  if (argc != 3) {
    // Which of the two names is missing, or that there are too many, is said.
    if (argc < 3)
      fprintf(stderr, "velmora: %s needs %s\n", conversion->command,
              argc == 1 ? "the schematic and the output" : "the output after the schematic");
    else
      fprintf(stderr, "velmora: %s takes two names, the schematic and the output, not %d\n", conversion->command,
              argc - 1);
    fprintf(stderr, "usage: velmora %s %s\n", conversion->command, conversion->names);
    return 2;
  }
  const char* command = argv[0];
  const bool kicad = strcmp(command, "export-kicad") == 0;
  if (int status = load_input(argv[1])) return status;
  if (kicad) return export_kicad(argv[1], argv[2]);
  // The output replaces its file whole: over the schematic, the drawing would be gone.
  if (os_same_file(argv[1], argv[2]))
    return fail("%s is the schematic being converted; nothing was written", argv[2]);
  if (strcmp(command, "export-dxf") == 0)
    return write_dxf_file(argv[2]) ? 0 : fail_on_file("cannot write", argv[2]);
  if (strcmp(command, "export-netlist") == 0) return write_output(argv[2], format_netlist(design_from_store()));
  if (strcmp(command, "render") == 0) return render_png(argv[2]);
  if (strcmp(command, "export-bom") == 0) return write_output(argv[2], format_bill_of_materials(bill_of_materials(defiles_beside(argv[1]))));
  return print_page(argv[2]);
}
