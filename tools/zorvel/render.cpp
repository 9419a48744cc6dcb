#include "render.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {

// US Letter in points, with half an inch of margin around the plot area of
// 1190 x 1490 units, which keeps its proportions.
constexpr double PAGE_WIDTH = 612;
constexpr double PAGE_HEIGHT = 792;
constexpr double MARGIN = 36;
constexpr double PLOT_WIDTH = 1190;
constexpr double PLOT_HEIGHT = 1490;
constexpr double LINE_WIDTH_POINTS = 0.6;
// End dots: the screen's 2-pixel radius at the start-up scale of 79 pixels
// per unit, in plot units of the start-up view (148.75 per unit).
constexpr double DOT_RADIUS = 2.0 / 79.0 * 148.75;
// Cairo keeps device coordinates in fixed point; beyond this a segment is
// clipped first so that far-away geometry cannot wrap onto the page.
constexpr double FAR = 1e5;

// Liang-Barsky clipping of a segment to the square of +-FAR.
bool clip_segment(double* x1, double* y1, double* x2, double* y2) {
  double t0 = 0, t1 = 1;
  const double dx = *x2 - *x1, dy = *y2 - *y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*x1 + FAR, FAR - *x1, *y1 + FAR, FAR - *y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double sx = *x1, sy = *y1;
  *x1 = sx + t0 * dx;
  *y1 = sy + t0 * dy;
  *x2 = sx + t1 * dx;
  *y2 = sy + t1 * dy;
  return true;
}

bool near(double x, double y) { return std::fabs(x) <= FAR && std::fabs(y) <= FAR; }

void dot(cairo_t* cr, double x, double y) {
  if (!near(x, y)) return;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, DOT_RADIUS, 0, 2 * M_PI);
  cairo_fill(cr);
}

void draw_line(cairo_t* cr, const PlotRecord& r) {
  double x1 = r.v[0], y1 = r.v[1], x2 = r.v[2], y2 = r.v[3];
  if (r.flags & 1) dot(cr, x1, y1);
  if (r.flags & 2) dot(cr, x2, y2);
  if (!clip_segment(&x1, &y1, &x2, &y2)) return;
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

// Counterclockwise as seen on the page from the start ray to the end ray,
// as the screen draws it; the record's centre is one unit off on each axis.
void draw_arc(cairo_t* cr, const PlotRecord& r) {
  const double cx = r.v[0] - 1.0, cy = r.v[1] - 1.0, radius = std::fabs(r.v[2]);
  if (radius == 0 || radius > FAR || !near(cx, cy)) return;
  cairo_new_sub_path(cr);
  if (r.v[3] == r.v[5] && r.v[4] == r.v[6]) {
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  } else {
    const double start = std::atan2(r.v[4] - cy, r.v[3] - cx);
    const double end = std::atan2(r.v[6] - cy, r.v[5] - cx);
    cairo_arc_negative(cr, cx, cy, radius, start, end);
  }
  cairo_stroke(cr);
}

}  // namespace

namespace {

// The page on any vector surface: the PDF and the SVG are drawn by the same
// calls, so they show the same picture.
bool render_page(const std::vector<PlotRecord>& records, cairo_surface_t* surface, std::string* error) {
  cairo_t* cr = cairo_create(surface);
  const double k = std::min((PAGE_WIDTH - 2 * MARGIN) / PLOT_WIDTH, (PAGE_HEIGHT - 2 * MARGIN) / PLOT_HEIGHT);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_translate(cr, (PAGE_WIDTH - PLOT_WIDTH * k) / 2, MARGIN);
  cairo_scale(cr, k, k);
  // Nothing outside the plot area reaches the paper.
  cairo_rectangle(cr, 0, 0, PLOT_WIDTH, PLOT_HEIGHT);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, LINE_WIDTH_POINTS / k);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (const PlotRecord& r : records) {
    if (r.arc)
      draw_arc(cr, r);
    else
      draw_line(cr, r);
  }
  cairo_show_page(cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace

bool render_pdf(const std::vector<PlotRecord>& records, const char* pdf_path, std::string* error) {
  return render_page(records, cairo_pdf_surface_create(pdf_path, PAGE_WIDTH, PAGE_HEIGHT), error);
}

bool render_svg(const std::vector<PlotRecord>& records, const char* svg_path, std::string* error) {
  cairo_surface_t* surface = cairo_svg_surface_create(svg_path, PAGE_WIDTH, PAGE_HEIGHT);
  // Sizes in points, as the PDF's page is.
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PT);
  return render_page(records, surface, error);
}
