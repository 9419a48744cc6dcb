#include "render.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "plot_page.h"

namespace {

void dot(cairo_t* cr, double x, double y) {
  if (!near_page(x, y)) return;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, DOT_RADIUS, 0, 2 * M_PI);
  cairo_fill(cr);
}

void draw_line(cairo_t* cr, const PlotRecord& r) {
  double x1 = r.v[0], y1 = r.v[1], x2 = r.v[2], y2 = r.v[3];
  if (r.flags & 1) dot(cr, x1, y1);
  if (r.flags & 2) dot(cr, x2, y2);
  if (!clip_far(&x1, &y1, &x2, &y2)) return;
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

// Counterclockwise as seen on the page from the start ray to the end ray,
// as the screen draws it; the record's centre is one unit off on each axis.
void draw_arc(cairo_t* cr, const PlotRecord& r) {
  const double cx = r.v[0] - 1.0, cy = r.v[1] - 1.0, radius = std::fabs(r.v[2]);
  if (radius == 0 || radius > FAR || !near_page(cx, cy)) return;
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
  const double k = plot_page_scale();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_translate(cr, plot_page_left(), PAGE_MARGIN);
  cairo_scale(cr, k, k);
  // Nothing beyond the plot area and half a stroke around it reaches the paper.
  const PlotClip clip = plot_page_clip();
  cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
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

namespace {

// The PDF goes through our own file, so that a failure says the system's
// reason rather than the drawing library's "error while writing".
struct PdfFile {
  FILE* file;
  int error;
};

cairo_status_t write_pdf(void* closure, const unsigned char* data, unsigned int length) {
  PdfFile* out = static_cast<PdfFile*>(closure);
  if (out->error) return CAIRO_STATUS_WRITE_ERROR;
  if (std::fwrite(data, 1, length, out->file) != length) {
    out->error = errno ? errno : EIO;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool render_pdf(const std::vector<PlotRecord>& records, const char* pdf_path, std::string* error) {
  PdfFile out{std::fopen(pdf_path, "wb"), 0};
  if (!out.file) {
    *error = std::strerror(errno);
    return false;
  }
  bool drawn = render_page(records, cairo_pdf_surface_create_for_stream(write_pdf, &out, PAGE_WIDTH, PAGE_HEIGHT), error);
  if (std::fflush(out.file) != 0 && !out.error) out.error = errno;
  if (std::fclose(out.file) != 0 && !out.error) out.error = errno;
  if (out.error) {
    *error = std::strerror(out.error);
    return false;
  }
  return drawn;
}
