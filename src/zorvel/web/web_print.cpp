// The print program of the browser page: the plot file the editor wrote, as
// the SVG page the page shows, prints and offers for download.
#include <emscripten.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plot_reader.h"
#include "render_svg.h"

namespace {
std::string page;   // the last SVG made
std::string fault;  // why none was made
}  // namespace

extern "C" {

// The SVG of the plot file, or "" with zorvel_web_fault() saying why (a
// plot file that cannot be read is left in place, as on the desktop).
EMSCRIPTEN_KEEPALIVE const char* zorvel_web_svg(const char* plot_path) {
  page.clear();
  fault.clear();
  std::ifstream in(plot_path, std::ios::binary);
  std::stringstream contents;
  if (in) contents << in.rdbuf();
  if (!in || in.bad()) {
    fault = std::string("cannot read the plot file ") + plot_path;
    return page.c_str();
  }
  std::string data = contents.str();
  std::vector<PlotRecord> records;
  std::string error;
  if (!read_plot_file(data.data(), data.size(), &records, &error)) {
    fault = std::string(plot_path) + " is not a plot file that can be printed (" + error + "); it is left in place";
    return page.c_str();
  }
  page = svg_page(records);
  return page.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* zorvel_web_fault() { return fault.c_str(); }

// As "zorvel --svg OUT PLOT" does: the page of the plot file written to
// out_path; 0 when written, else 1 with zorvel_web_fault() saying why.
EMSCRIPTEN_KEEPALIVE int zorvel_web_svg_file(const char* out_path, const char* plot_path) {
  if (!*zorvel_web_svg(plot_path)) return 1;
  std::ofstream out(out_path, std::ios::binary);
  if (out) out << page;
  out.close();
  if (!out) {
    fault = std::string("cannot write ") + out_path;
    return 1;
  }
  return 0;
}

}  // extern "C"
