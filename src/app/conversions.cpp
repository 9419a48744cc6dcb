#include "app/conversions.h"

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "formats/bill_of_materials.h"
#include "formats/design.h"
#include "formats/dxf_export.h"
#include "formats/kicad_export.h"
#include "formats/netlist_export.h"
#include "formats/plot_file.h"
#include "formats/schematic_file.h"
#include "platform/kit/mplus.h"
#include "platform/os/os.h"
#include "platform/screen/gr.h"
#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/view_commands.h"
#include "view/view_state.h"

namespace {

// A file that could not be opened, read or written, with the system's
// reason for the failure just seen.
bool fail_on_file(ConversionResult* result, const char* what, const char* path) {
  const int error = errno;
  result->error = std::string(what) + " " + path + ": " + os_error_text(error ? error : EIO);
  return false;
}

// The output named as written, or the reason it is not.
bool written_or_failed(bool written, const char* out, ConversionResult* result) {
  if (written)
    result->written.push_back(out);
  else
    fail_on_file(result, "cannot write", out);
  return written;
}

bool dxf(const char*, const char* out, ConversionResult* result) {
  return written_or_failed(write_dxf_file(out), out, result);
}

bool netlist(const char*, const char* out, ConversionResult* result) {
  return written_or_failed(os_write_file_replacing(out, format_netlist(design_from_store())), out, result);
}

// The project folder for KiCad; what had to be left out is told, and the
// export still succeeds.
bool kicad(const char* in, const char* outdir, ConversionResult* result) {
  if (!export_kicad_project(in, outdir, &result->warnings, &result->error)) return false;
  result->written.push_back(outdir);
  return true;
}

// The bill of materials, its footprints from the definition files the KiCad
// export reads: "defiles" beside the schematic.
bool bom(const char* in, const char* out, ConversionResult* result) {
  const std::string defiles = os_path_in(os_folder_of(in), "defiles");
  return written_or_failed(os_write_file_replacing(out, format_bill_of_materials(bill_of_materials(defiles))), out,
                           result);
}

// The drawing as the editor's 640 x 480 screen shows it, fitted to its window.
bool render(const char*, const char* out, ConversionResult* result) {
  open_editor_screen(18);
  fit_view_to_drawing_and_texts();
  const bool written = gr_write_png(out);
  const int error = errno;
  mplus_reset();
  errno = error;
  return written_or_failed(written, out, result);
}

bool ends_with_svg(const char* name) {
  const size_t n = strlen(name);
  return n >= 4 && strcasecmp(name + n - 4, ".svg") == 0;
}

// The page as the print program draws it: SVG for an OUT ending in .svg,
// else PDF.
bool print(const char*, const char* out, ConversionResult* result) {
  const std::string plot = std::string(out) + ".plot";
  if (!os_write_file_replacing(plot.c_str(), format_plot_file(PRINT_TOTAL)))
    return fail_on_file(result, "cannot write the plot file", plot.c_str());
  const std::string printer = os_path_in(os_executable_dir(), "zorvel");
  const int status = os_run_program(printer.c_str(), {"zorvel", ends_with_svg(out) ? "--svg" : "--pdf", out, plot});
  const int error = errno;
  os_remove_file(plot.c_str());
  if (status == -2) {
    errno = error;
    return fail_on_file(result, "cannot start the print program", printer.c_str());
  }
  // The print program has said what went wrong.
  if (status != 0) {
    result->error = "the print program " + printer + " could not make " + out;
    return false;
  }
  result->written.push_back(out);
  return true;
}

// The conversions, in the order the usage lists them. A new format is a
// routine of the formats room and a row here.
struct Conversion {
  const char* word;
  const char* usage;  // what it takes, as the usage line shows it
  // The output replaces a file whole, so it may not be the schematic itself
  // (a project folder is written beside what is there).
  bool replaces_a_file;
  // False with result->error set when nothing was written.
  bool (*routine)(const char* in, const char* out, ConversionResult* result);
  // The browser page's button for it (nullptr: the page offers none), its
  // label, and what it writes beside NAME.SCH: NAME + suffix, a folder when
  // folder is true (the page hands it out zipped, NAME + suffix + ".zip").
  const char* page_action = nullptr;
  const char* page_label = nullptr;
  const char* page_suffix = nullptr;
  bool page_folder = false;
};

const Conversion CONVERSIONS[] = {
    {"export-dxf", "IN.sch OUT.dxf", true, dxf, "dxf", "DXF", ".dxf"},
    {"export-netlist", "IN.sch OUT.nlt", true, netlist, "netlist", "Netlist", ".nlt"},
    {"export-kicad", "IN.sch OUTDIR", false, kicad, "kicad", "KiCad", "-kicad", true},
    {"export-bom", "IN.sch OUT.csv", true, bom},
    {"render", "IN.sch OUT.png", true, render},
    {"print", "IN.sch OUT.pdf|OUT.svg", true, print, "svg", "SVG", ".svg"},
};

// The editor's file fields take names of at most this many characters
// before the extension (the page renames uploads to fit).
constexpr int FILE_STEM_MAX = 8;

const Conversion* find_conversion(const char* word) {
  for (const Conversion& c : CONVERSIONS)
    if (strcmp(word, c.word) == 0) return &c;
  return nullptr;
}

// The schematic into the store, on the 640 x 480 screen's view rules.
bool load_input(const char* path, ConversionResult* result) {
  std::string contents;
  if (!os_can_open_for_reading(path)) {
    fail_on_file(result, "cannot open", path);
    return false;
  }
  if (!os_read_file(path, &contents)) {
    fail_on_file(result, "cannot read", path);
    return false;
  }
  screen_layout_for_mode(18, &screen_layout);
  free_all_records();
  clear_drawing();
  if (!parse_schematic(contents.data(), contents.size())) {
    result->error = std::string(path) + " is not a complete schematic file; nothing was written";
    return false;
  }
  return true;
}

}  // namespace

bool is_conversion_command(const char* word) { return find_conversion(word) != nullptr; }

void write_conversion_usages(FILE* out, const char* prefix) {
  for (const Conversion& c : CONVERSIONS) fprintf(out, "%svelmora %s %s\n", prefix, c.word, c.usage);
}

std::string conversions_json() {
  // Only fixed words of the table: nothing needs escaping.
  std::string json = "{\"fileStemMax\":" + std::to_string(FILE_STEM_MAX) + ",\"conversions\":[";
  bool first = true;
  for (const Conversion& c : CONVERSIONS) {
    if (!c.page_action) continue;
    json += std::string(first ? "" : ",") + "{\"action\":\"" + c.page_action + "\",\"label\":\"" + c.page_label +
            "\",\"command\":\"" + c.word + "\",\"suffix\":\"" + c.page_suffix +
            "\",\"folder\":" + (c.page_folder ? "true" : "false") + "}";
    first = false;
  }
  return json + "]}";
}

std::string conversion_words() {
  std::string words;
  const size_t count = sizeof CONVERSIONS / sizeof CONVERSIONS[0];
  for (size_t i = 0; i < count; ++i)
    words += (i == 0 ? "" : i + 1 == count ? " and " : ", ") + std::string(CONVERSIONS[i].word);
  return words;
}

bool convert_schematic(const char* word, const char* in, const char* out, ConversionResult* result) {
  *result = ConversionResult{};
  const Conversion* conversion = find_conversion(word);
  if (!conversion) {
    result->error = std::string("this build has no conversion ") + word;
    return false;
  }
  if (!load_input(in, result)) return false;
  // The output replaces its file whole: over the schematic, the drawing would be gone.
  if (conversion->replaces_a_file && os_same_file(in, out)) {
    result->error = std::string(out) + " is the schematic being converted; nothing was written";
    return false;
  }
  return conversion->routine(in, out, result);
}

void report_conversion(const ConversionResult& result) {
  for (const std::string& warning : result.warnings) os_message("velmora: warning: %s", warning.c_str());
  if (!result.error.empty()) os_message("velmora: %s", result.error.c_str());
}

int run_conversion(int argc, char** argv) {
  const Conversion* conversion = find_conversion(argv[0]);
  if (argc != 3) {
    // Which of the two names is missing, or that there are too many, is said.
    if (argc < 3)
      os_message("velmora: %s needs %s", conversion->word,
                 argc == 1 ? "the schematic and the output" : "the output after the schematic");
    else
      os_message("velmora: %s takes two names, the schematic and the output, not %d", conversion->word, argc - 1);
    os_message("usage: velmora %s %s", conversion->word, conversion->usage);
    return 2;
  }
  ConversionResult result;
  const bool converted = convert_schematic(argv[0], argv[1], argv[2], &result);
  report_conversion(result);
  return converted ? 0 : 1;
}
