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
#include <functional>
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

// A failure said on the error output; *said keeps it for the editor's box.
bool say(const std::string& message, std::string* said) {
  os_message("zorvel: %s", message.c_str());
  *said = message;
  return false;
}

// Reads and renders; tells the user what is wrong with a plot file. The
// file is read through once to check it, so that one that cannot be printed
// makes no page, then again as the page is drawn: neither time is more of
// it held than a piece.
bool render_plot(const char* plot_path, const char* out_path, Format format, std::string* said) {
  const std::string plot = plot_path;
  const int fd = os_open_for_reading(plot_path);
  if (fd < 0) return say("cannot read the plot file " + plot + ": " + os_error_text(errno), said);
  std::string error;
  int read_error = 0;
  if (!read_plot_records_from(fd, [](const PlotRecord&) {}, &error, &read_error)) {
    close(fd);
    if (read_error) return say("cannot read the plot file " + plot + ": " + os_error_text(read_error), said);
    return say(plot + " is not a plot file that can be printed (" + error + "); it is left in place", said);
  }
  bool source_failed = false;
  const PlotSource source = [&](const PlotRecordSink& take, std::string* why) {
    source_failed = lseek(fd, 0, SEEK_SET) != 0 || !read_plot_records_from(fd, take, why, &read_error);
    if (source_failed && read_error) *why = os_error_text(read_error);
    return !source_failed;
  };
  const bool rendered =
      format == Format::PDF ? render_pdf(source, out_path, &error) : render_svg(source, out_path, &error);
  close(fd);
  if (!rendered && source_failed)
    return say("the plot file " + plot + " changed while it was printed (" + error + "); it is left in place", said);
  if (!rendered) return say("cannot write " + std::string(out_path) + ": " + error, said);
  return true;
}

// A file this program is done with; one that stays is named with the reason.
void remove_file(const char* what, const std::string& path) {
  if (remove(path.c_str()) != 0 && errno != ENOENT)
    os_message("zorvel: cannot remove %s %s: %s", what, path.c_str(), os_error_text(errno));
}

// The editor beside this program, with the schematic as a name that can
// never be read as an option, and what became of the drawing in the
// environment.
int restart_editor(const char* schematic, const std::string& result) {
  if (!result.empty()) setenv(PRINT_RESULT_VARIABLE, result.c_str(), 1);
  std::string editor = os_path_in(os_executable_dir(), "velmora");
  std::vector<char*> argv = {const_cast<char*>("velmora")};
  if (schematic && *schematic) {
    if (schematic[0] == '-') argv.push_back(const_cast<char*>("--"));
    argv.push_back(const_cast<char*>(schematic));
  }
  argv.push_back(nullptr);
  execv(editor.c_str(), argv.data());
  os_message("zorvel: cannot start the editor %s again: %s", editor.c_str(), os_error_text(errno));
  return 1;
}

// A reason as one line of the result: the editor's box breaks it itself.
std::string one_line(const std::string& text) {
  std::string line;
  for (char c : text) line += c == '\n' || c == '\r' ? ' ' : c;
  return line;
}

// The page to the default printer; a page no printer took stays, and the
// editor is told where by its full path: a user who started the editor
// from a desktop menu knows no current folder.
std::string print_page(const std::string& pdf, const char* title) {
  std::string printer, detail;
  char folder[PATH_MAX];
  const std::string kept = pdf[0] != '/' && getcwd(folder, sizeof folder) ? std::string(folder) + "/" + pdf : pdf;
  switch (print_on_default_printer(pdf.c_str(), title, &printer, &detail)) {
    case PrintOutcome::PRINTED:
      remove_file("the printed page", pdf);
      return "printed\n" + printer + "\n";
    case PrintOutcome::NO_SERVER:
      os_message("zorvel: no print server answers; the drawing is kept as %s", kept.c_str());
      return "unanswered\n" + kept + "\n";
    case PrintOutcome::SERVER_ERROR:
      os_message("zorvel: the print server answered with an error (%s); the drawing is kept as %s",
              detail.c_str(), kept.c_str());
      return "failed\n" + kept + "\n" + one_line(detail) + "\n";
    case PrintOutcome::NO_PRINTER:
      os_message("zorvel: no default printer is set up; the drawing is kept as %s", kept.c_str());
      return "kept\n" + kept + "\n";
    case PrintOutcome::REFUSED:
      break;
  }
  os_message("zorvel: the printer %s did not take the drawing (%s); it is kept as %s", printer.c_str(),
          detail.c_str(), kept.c_str());
  // The reason goes to the editor's box too: a user who started the editor
  // from a desktop menu never sees this program's error output.
  return "refused\n" + printer + "\n" + kept + "\n" + one_line(detail) + "\n";
}

// The job's title in the printer's queue: the drawing's file name, as the
// editor's window names it.
std::string job_title(const char* schematic, const std::string& page) {
  if (!schematic || !*schematic) return page;
  return os_base_name(schematic);
}

// A print that came to nothing tells the editor why, as one that was kept
// does: whoever started the editor from a desktop menu sees no error output.
int print_and_return(const char* plot_path, const char* schematic) {
  const std::string name = page_name(plot_path, schematic);
  std::string pdf, result, said;
  if (!claim_pdf_name(name, &pdf)) {
    if (errno == EEXIST)
      say("no file name is free for " + name + ".pdf; nothing was printed", &said);
    else
      say("cannot make " + pdf + ": " + os_error_text(errno) + "; nothing was printed", &said);
  } else if (render_plot(plot_path, pdf.c_str(), Format::PDF, &said)) {
    result = print_page(pdf, job_title(schematic, name).c_str());
    remove_file("the plot file", plot_path);
  } else {
    remove_file("the unfinished page", pdf);
  }
  if (result.empty()) result = "unprinted\n" + one_line(said) + "\n";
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
    std::string said;
    return render_plot(argv[3], argv[2], pdf ? Format::PDF : Format::SVG, &said) ? 0 : 1;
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
    if (argc >= 2) os_message("zorvel: unknown option '%s'", argv[1]);
    fputs(usage, stderr);
    return 2;
  }
  return print_and_return(argv[1], argc >= 3 ? argv[2] : "");
}
