// The companion print program. The editor starts it with the plot file and
// the schematic it has just saved; it prints the plot and starts the editor
// again with that schematic, so the user is back at the drawing.
//
//   zorvel PLOTFILE SCHEMATIC          print, delete the plot file, restart
//   zorvel --pdf OUT.pdf PLOTFILE      render only (tests and conversions)
//   zorvel --svg OUT.svg PLOTFILE      the same picture as SVG
//
// Printing runs no shell and no other program: the page goes to the default
// printer through the print server's library, and a page no printer took is
// kept as NAME.pdf (NAME-2.pdf, ... when that exists) beside the schematic.
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/print_result.h"
#include "page_name.h"
#include "platform/os/os.h"
#include "plot_reader.h"
#include "printer.h"
#include "render.h"

namespace {

enum class Format { PDF, SVG };

// Reads and renders; tells the user what is wrong with a plot file.
bool render_plot(const char* plot_path, const char* out_path, Format format) {
  std::string contents;
  if (!os_read_file(plot_path, &contents)) {
    fprintf(stderr, "zorvel: cannot read the plot file %s: %s\n", plot_path, strerror(errno));
    return false;
  }
  std::vector<PlotRecord> records;
  std::string error;
  if (!read_plot_file(contents.data(), contents.size(), &records, &error)) {
    fprintf(stderr, "zorvel: %s is not a plot file that can be printed (%s); it is left in place\n", plot_path,
            error.c_str());
    return false;
  }
  const bool rendered =
      format == Format::PDF ? render_pdf(records, out_path, &error) : render_svg(records, out_path, &error);
  if (!rendered) {
    fprintf(stderr, "zorvel: cannot write %s: %s\n", out_path, error.c_str());
    return false;
  }
  return true;
}

// A file this program is done with; one that stays is named with the reason.
void remove_file(const char* what, const std::string& path) {
  if (remove(path.c_str()) != 0 && errno != ENOENT)
    fprintf(stderr, "zorvel: cannot remove %s %s: %s\n", what, path.c_str(), strerror(errno));
}

std::string own_dir() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string exe(buffer, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : exe.substr(0, slash));
}

// The editor beside this program, with the schematic as a name that can
// never be read as an option, and what became of the drawing in the
// environment.
int restart_editor(const char* schematic, const std::string& result) {
  if (!result.empty()) setenv(PRINT_RESULT_VARIABLE, result.c_str(), 1);
  std::string editor = own_dir() + "/velmora";
  std::vector<char*> argv = {const_cast<char*>("velmora")};
  if (schematic && *schematic) {
    if (schematic[0] == '-') argv.push_back(const_cast<char*>("--"));
    argv.push_back(const_cast<char*>(schematic));
  }
  argv.push_back(nullptr);
  execv(editor.c_str(), argv.data());
  fprintf(stderr, "zorvel: cannot start the editor %s again: %s\n", editor.c_str(), strerror(errno));
  return 1;
}

// The page to the default printer; a page no printer took stays.
std::string print_page(const std::string& pdf, const char* title) {
  std::string printer, detail;
  switch (print_on_default_printer(pdf.c_str(), title, &printer, &detail)) {
    case PrintOutcome::PRINTED:
      remove_file("the printed page", pdf);
      return "printed\n" + printer + "\n";
    case PrintOutcome::NO_SERVER:
      fprintf(stderr, "zorvel: no print server answers, so no printer is set up; the drawing is kept as %s\n",
              pdf.c_str());
      return "kept\n" + pdf + "\n";
    case PrintOutcome::NO_PRINTER:
      fprintf(stderr, "zorvel: no default printer is set up; the drawing is kept as %s\n", pdf.c_str());
      return "kept\n" + pdf + "\n";
    case PrintOutcome::REFUSED:
      break;
  }
  fprintf(stderr, "zorvel: the printer %s did not take the drawing (%s); it is kept as %s\n", printer.c_str(),
          detail.c_str(), pdf.c_str());
  // The reason goes to the editor's box too: a user who started the editor
  // from a desktop menu never sees this program's error output.
  std::string reason;
  for (char c : detail) reason += c == '\n' || c == '\r' ? ' ' : c;
  return "refused\n" + printer + "\n" + pdf + "\n" + reason + "\n";
}

// The job's title in the printer's queue: the drawing's file name, as the
// editor's window names it.
std::string job_title(const char* schematic, const std::string& page) {
  if (!schematic || !*schematic) return page;
  const char* slash = strrchr(schematic, '/');
  return slash ? slash + 1 : schematic;
}

int print_and_return(const char* plot_path, const char* schematic) {
  const std::string name = page_name(plot_path, schematic);
  std::string pdf, result;
  if (!claim_pdf_name(name, &pdf)) {
    if (errno == EEXIST)
      fprintf(stderr, "zorvel: no file name is free for %s.pdf; nothing was printed\n", name.c_str());
    else
      fprintf(stderr, "zorvel: cannot make %s: %s; nothing was printed\n", pdf.c_str(), strerror(errno));
  } else if (render_plot(plot_path, pdf.c_str(), Format::PDF)) {
    result = print_page(pdf, job_title(schematic, name).c_str());
    remove_file("the plot file", plot_path);
  } else {
    remove_file("the unfinished page", pdf);
  }
  return restart_editor(schematic, result);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (strcmp(argv[1], "--pdf") == 0 || strcmp(argv[1], "--svg") == 0)) {
    const bool pdf = strcmp(argv[1], "--pdf") == 0;
    if (argc != 4) {
      fprintf(stderr, pdf ? "usage: zorvel --pdf OUT.pdf PLOTFILE\n" : "usage: zorvel --svg OUT.svg PLOTFILE\n");
      return 2;
    }
    return render_plot(argv[3], argv[2], pdf ? Format::PDF : Format::SVG) ? 0 : 1;
  }
  const char* usage =
      "usage: zorvel PLOTFILE [SCHEMATIC]\n       zorvel --pdf OUT.pdf PLOTFILE\n"
      "       zorvel --svg OUT.svg PLOTFILE\n       zorvel --version | --help\n";
  if (argc >= 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    fputs(usage, stdout);
    return 0;
  }
  if (argc >= 2 && strcmp(argv[1], "--version") == 0) {
    printf("zorvel %s\n", VELMORA_VERSION);
    return 0;
  }
  // The editor's plot files never begin with '-': such a word is an option
  // mistyped, which must not print a page that is not there and restart
  // the editor. (The schematic after it may begin with anything.)
  if (argc < 2 || argv[1][0] == '-') {
    if (argc >= 2) fprintf(stderr, "zorvel: unknown option '%s'\n", argv[1]);
    fputs(usage, stderr);
    return 2;
  }
  return print_and_return(argv[1], argc >= 3 ? argv[2] : "");
}
