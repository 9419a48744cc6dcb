/*
 * Builds the whole SVG page in memory from the records a source hands over. Each record becomes
 * path data in one of two strings, strokes or dots, still in plot units; a group's translate and
 * scale then put them on the page. The dots are written after the strokes and so are painted over
 * them. The output file is opened only once the page is complete, so a failed source leaves it
 * untouched.
 */
#include "render_svg.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/os/os.h"
#include "plot_page.h"
#include "render.h"

namespace {

// Two half circles, right to left and back, because an arc command that ends where it starts draws
// nothing.
void dot(std::string* dots, double x, double y) {
  if (!near_page(x, y)) return;
  dots->append("M");
  plot_point(dots, x + DOT_RADIUS, y);
  dots->append("A");
  plot_number(dots, DOT_RADIUS);
  dots->push_back(' ');
  plot_number(dots, DOT_RADIUS);
  dots->append(" 0 1 0 ");
  plot_point(dots, x - DOT_RADIUS, y);
  dots->append("A");
  plot_number(dots, DOT_RADIUS);
  dots->push_back(' ');
  plot_number(dots, DOT_RADIUS);
  dots->append(" 0 1 0 ");
  plot_point(dots, x + DOT_RADIUS, y);
  dots->append("Z");
}

void line(std::string* strokes, std::string* dots, const PlotRecord& r) {
  double x1 = r.v[0], y1 = r.v[1], x2 = r.v[2], y2 = r.v[3];
  // The dots come before the clipping, which can move the ends or drop the line; a dot depends
  // only on its own point.
  if (r.flags & 1) dot(dots, x1, y1);
  if (r.flags & 2) dot(dots, x2, y2);
  if (!clip_far(&x1, &y1, &x2, &y2)) return;
  strokes->append("M");
  plot_point(strokes, x1, y1);
  strokes->append("L");
  plot_point(strokes, x2, y2);
}

// Counterclockwise as seen on the page from the start ray to the end ray;
// the record's centre is one unit off on each axis. A whole circle when the
// start and end points are the same.
void arc(std::string* strokes, const PlotRecord& r) {
  const double cx = r.v[0] - 1.0, cy = r.v[1] - 1.0, radius = std::fabs(r.v[2]);
  if (radius == 0 || radius > FAR_AWAY || !near_page(cx, cy)) return;
  auto arc_to = [&](double angle, bool large) {
    strokes->append("A");
    plot_number(strokes, radius);
    strokes->push_back(' ');
    plot_number(strokes, radius);
    // The last flag, 0, makes the angle fall, which is counterclockwise with y downwards.
    strokes->append(large ? " 0 1 0 " : " 0 0 0 ");
    plot_point(strokes, cx + radius * std::cos(angle), cy + radius * std::sin(angle));
  };
  double start = 0, sweep = 2 * M_PI;
  if (!(r.v[3] == r.v[5] && r.v[4] == r.v[6])) {
    start = std::atan2(r.v[4] - cy, r.v[3] - cx);
    double end = std::atan2(r.v[6] - cy, r.v[5] - cx);
    // With the centre at (10, 10), a start at (20, 10) and an end at (10, 0) give 0 and -pi/2: a
    // sweep of pi/2. Swapped, they give -pi/2, raised to 3pi/2, which needs the large-arc flag.
    sweep = start - end;
    while (sweep < 0) sweep += 2 * M_PI;
    if (sweep == 0) return;
  }
  strokes->append("M");
  plot_point(strokes, cx + radius * std::cos(start), cy + radius * std::sin(start));
  // One elliptical-arc command cannot close a circle: halves then.
  if (sweep >= 2 * M_PI) {
    arc_to(start - M_PI, false);
    arc_to(start - 2 * M_PI, false);
  } else {
    arc_to(start - sweep, sweep > M_PI);
  }
}

}  // namespace

std::string svg_page(const PlotSource& source, std::string* error) {
  std::string strokes, dots;
  const bool read = source(
      [&](const PlotRecord& r) {
        if (r.arc)
          arc(&strokes, r);
        else
          line(&strokes, &dots, r);
      },
      error);
  // What was drawn before the failure is dropped; a finished page is never empty, so "" can only
  // mean failure.
  if (!read) return "";
  const double k = plot_page_scale();
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"612pt\" height=\"792pt\" viewBox=\"0 0 612 792\">\n"
      "<rect width=\"612\" height=\"792\" fill=\"#fff\"/>\n"
      "<clipPath id=\"plot\"><rect x=\"";
  const PlotClip clip = plot_page_clip();
  plot_number(&out, clip.x);
  out += "\" y=\"";
  plot_number(&out, clip.y);
  out += "\" width=\"";
  plot_number(&out, clip.width);
  out += "\" height=\"";
  plot_number(&out, clip.height);
  out += "\"/></clipPath>\n<g transform=\"translate(";
  plot_point(&out, plot_page_left(), PAGE_MARGIN);
  out += ") scale(";
  char scale[40];
  std::snprintf(scale, sizeof scale, "%.9g", k);
  out += scale;
  out += ")\" clip-path=\"url(#plot)\">\n";
  if (!strokes.empty()) {
    out += "<path fill=\"none\" stroke=\"#000\" stroke-linecap=\"round\" stroke-width=\"";
    // Divided by k because the group's scale multiplies it again.
    plot_number(&out, LINE_WIDTH_POINTS / k);
    out += "\" d=\"" + strokes + "\"/>\n";
  }
  if (!dots.empty()) out += "<path fill=\"#000\" d=\"" + dots + "\"/>\n";
  out += "</g>\n</svg>\n";
  return out;
}

std::string svg_page(const std::vector<PlotRecord>& records) {
  std::string unused;
  return svg_page(records_of(records), &unused);
}

bool render_svg(const PlotSource& source, const char* svg_path, std::string* error) {
  const std::string page = svg_page(source, error);
  if (page.empty()) return false;
  std::ofstream out(svg_path, std::ios::binary);
  if (out) out << page;
  // Closed before the test, since buffered data may fail to be written only here.
  out.close();
  if (!out) {
    *error = os_error_text(errno);
    return false;
  }
  return true;
}
