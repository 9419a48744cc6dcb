#include "render.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/os/os.h"
#include "plot_page.h"

namespace {

// The page's ink is all one black, so strokes and dots are drawn in batches
// (a path of many pieces, the dots filled after them): a drawing command
// costs the PDF surface far more memory, kept until the page is done, than
// a piece of a path does.
constexpr int PIECES_PER_BATCH = 1024;

struct PageBatch {
  explicit PageBatch(cairo_t* context) : cr(context) {}
  cairo_t* cr;
  int pieces = 0;
  std::vector<std::pair<double, double>> dots;
};

void draw_batch(PageBatch* batch) {
  cairo_t* cr = batch->cr;
  if (batch->pieces > 0) cairo_stroke(cr);
  for (const auto& [x, y] : batch->dots) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, DOT_RADIUS, 0, 2 * M_PI);
  }
  if (!batch->dots.empty()) cairo_fill(cr);
  batch->pieces = 0;
  batch->dots.clear();
}

void piece_added(PageBatch* batch) {
  if (++batch->pieces + static_cast<int>(batch->dots.size()) >= PIECES_PER_BATCH) draw_batch(batch);
}

void dot(PageBatch* batch, double x, double y) {
  if (!near_page(x, y)) return;
  batch->dots.emplace_back(x, y);
  if (batch->pieces + static_cast<int>(batch->dots.size()) >= PIECES_PER_BATCH) draw_batch(batch);
}

void draw_line(PageBatch* batch, const PlotRecord& r) {
  double x1 = r.v[0], y1 = r.v[1], x2 = r.v[2], y2 = r.v[3];
  if (r.flags & 1) dot(batch, x1, y1);
  if (r.flags & 2) dot(batch, x2, y2);
  if (!clip_far(&x1, &y1, &x2, &y2)) return;
  cairo_move_to(batch->cr, x1, y1);
  cairo_line_to(batch->cr, x2, y2);
  piece_added(batch);
}

// Counterclockwise as seen on the page from the start ray to the end ray,
// as the screen draws it; the record's centre is one unit off on each axis.
void draw_arc(PageBatch* batch, const PlotRecord& r) {
  const double cx = r.v[0] - 1.0, cy = r.v[1] - 1.0, radius = std::fabs(r.v[2]);
  if (radius == 0 || radius > FAR || !near_page(cx, cy)) return;
  cairo_t* cr = batch->cr;
  cairo_new_sub_path(cr);
  if (r.v[3] == r.v[5] && r.v[4] == r.v[6]) {
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  } else {
    const double start = std::atan2(r.v[4] - cy, r.v[3] - cx);
    const double end = std::atan2(r.v[6] - cy, r.v[5] - cx);
    cairo_arc_negative(cr, cx, cy, radius, start, end);
  }
  piece_added(batch);
}

// The page on any vector surface: the PDF and the SVG are drawn by the same
// calls, so they show the same picture.
bool render_page(const PlotSource& source, cairo_surface_t* surface, std::string* error) {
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
  PageBatch batch(cr);
  const bool read = source(
      [&batch](const PlotRecord& r) {
        if (r.arc)
          draw_arc(&batch, r);
        else
          draw_line(&batch, r);
      },
      error);
  draw_batch(&batch);
  cairo_show_page(cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (!read) return false;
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

bool render_pdf(const PlotSource& source, const char* pdf_path, std::string* error) {
  PdfFile out{std::fopen(pdf_path, "wb"), 0};
  if (!out.file) {
    *error = os_error_text(errno);
    return false;
  }
  bool drawn = render_page(source, cairo_pdf_surface_create_for_stream(write_pdf, &out, PAGE_WIDTH, PAGE_HEIGHT), error);
  if (std::fflush(out.file) != 0 && !out.error) out.error = errno;
  if (std::fclose(out.file) != 0 && !out.error) out.error = errno;
  if (out.error) {
    *error = os_error_text(out.error);
    return false;
  }
  return drawn;
}
