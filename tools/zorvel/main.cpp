// The companion print program. The editor starts it with the plot file and
// the schematic it has just saved; it prints the plot and starts the editor
// again with that schematic, so the user is back at the drawing.
//
//   zorvel PLOTFILE SCHEMATIC          print, delete the plot file, restart
//   zorvel --pdf OUT.pdf PLOTFILE      render only (tests and conversions)
//   zorvel --svg OUT.svg PLOTFILE      the same page as SVG
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plot_reader.h"
#include "render.h"
#include "render_svg.h"

namespace {

bool read_whole_file(const char* path, std::string* contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  *contents = buffer.str();
  return !in.bad();
}

// Reads and renders; tells the user what is wrong with a plot file.
bool plot_to_page(const char* plot_path, const char* page_path, bool svg) {
  std::string contents;
  if (!read_whole_file(plot_path, &contents)) {
    fprintf(stderr, "zorvel: cannot read the plot file %s\n", plot_path);
    return false;
  }
  std::vector<PlotRecord> records;
  std::string error;
  if (!read_plot_file(contents.data(), contents.size(), &records, &error)) {
    fprintf(stderr, "zorvel: %s is not a plot file that can be printed (%s); it is left in place\n", plot_path,
            error.c_str());
    return false;
  }
  if (svg) {
    std::ofstream out(page_path, std::ios::binary);
    out << render_svg(records);
    out.close();
    if (!out) {
      fprintf(stderr, "zorvel: cannot write %s\n", page_path);
      return false;
    }
    return true;
  }
  if (!render_pdf(records, page_path, &error)) {
    fprintf(stderr, "zorvel: cannot write %s: %s\n", page_path, error.c_str());
    return false;
  }
  return true;
}

bool on_path(const char* program) {
  const char* path = getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

// A spooler is there when lp exists and lpstat names a default destination.
bool spooler_configured() {
  if (!on_path("lp") || !on_path("lpstat")) return false;
  FILE* pipe = popen("lpstat -d 2>/dev/null", "r");
  if (!pipe) return false;
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  return output.find("system default destination:") != std::string::npos;
}

bool run_and_wait(const std::vector<std::string>& words) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string own_dir() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string exe(buffer, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : exe.substr(0, slash));
}

int restart_editor(const char* schematic) {
  std::string editor = own_dir() + "/velmora";
  std::vector<char*> argv = {const_cast<char*>("velmora")};
  if (schematic && *schematic) argv.push_back(const_cast<char*>(schematic));
  argv.push_back(nullptr);
  execv(editor.c_str(), argv.data());
  fprintf(stderr, "zorvel: cannot start the editor %s again\n", editor.c_str());
  return 1;
}

int print_and_return(const char* plot_path, const char* schematic) {
  const std::string pdf = std::string(plot_path) + ".pdf";
  if (plot_to_page(plot_path, pdf.c_str(), false)) {
    if (spooler_configured() && run_and_wait({"lp", "-s", "--", pdf})) {
      remove(pdf.c_str());
    } else {
      fprintf(stderr, "zorvel: no printer took the drawing; it is kept as %s\n", pdf.c_str());
    }
    remove(plot_path);
  }
  return restart_editor(schematic);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (strcmp(argv[1], "--pdf") == 0 || strcmp(argv[1], "--svg") == 0)) {
    if (argc != 4) {
      fprintf(stderr, "usage: zorvel %s PLOTFILE\n", strcmp(argv[1], "--svg") == 0 ? "--svg OUT.svg" : "--pdf OUT.pdf");
      return 2;
    }
    return plot_to_page(argv[3], argv[2], strcmp(argv[1], "--svg") == 0) ? 0 : 1;
  }
  if (argc < 2) {
    fprintf(stderr, "usage: zorvel PLOTFILE [SCHEMATIC]\n       zorvel --pdf OUT.pdf PLOTFILE\n       zorvel --svg OUT.svg PLOTFILE\n");
    return 2;
  }
  return print_and_return(argv[1], argc >= 3 ? argv[2] : "");
}
