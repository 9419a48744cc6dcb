// The PDF page, written as it is drawn: the records go into one content
// stream, compressed piece by piece on its way to the file, so the program
// holds a piece of the page at a time however many records the plot has.
#include "render.h"

#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "plot_page.h"

namespace {

// The file and where its objects begin; the first failure to write is kept.
struct PdfFile {
  FILE* file = nullptr;
  int error = 0;
  long offset = 0;
  std::vector<long> objects;  // offsets of objects 1, 2, ...

  void write(const char* data, size_t size) {
    if (error) return;
    if (std::fwrite(data, 1, size, file) != size) {
      error = errno ? errno : EIO;
      return;
    }
    offset += static_cast<long>(size);
  }
  void write(const std::string& text) { write(text.data(), text.size()); }
  void begin_object() {
    objects.push_back(offset);
    write(std::to_string(objects.size()) + " 0 obj\n");
  }
};

// The page's drawing operators, compressed into the file as they come.
struct ContentStream {
  explicit ContentStream(PdfFile* out) : pdf(out) { deflateInit(&z, Z_DEFAULT_COMPRESSION); }
  ~ContentStream() { deflateEnd(&z); }
  PdfFile* pdf;
  z_stream z = {};
  std::string text;  // not yet compressed
  long compressed = 0;

  void squeeze(int flush) {
    unsigned char out[1 << 15];
    z.next_in = reinterpret_cast<unsigned char*>(text.data());
    z.avail_in = static_cast<unsigned>(text.size());
    do {
      z.next_out = out;
      z.avail_out = sizeof out;
      deflate(&z, flush);
      const size_t made = sizeof out - z.avail_out;
      pdf->write(reinterpret_cast<const char*>(out), made);
      compressed += static_cast<long>(made);
    } while (z.avail_out == 0);
    text.clear();
  }
  void add(const std::string& more) {
    text += more;
    if (text.size() >= (1 << 16)) squeeze(Z_NO_FLUSH);
  }
  void finish() { squeeze(Z_FINISH); }
};

// Strokes go into one path and are stroked in batches; the dots, all of
// the same black, are filled after each batch's strokes.
constexpr int PIECES_PER_BATCH = 1024;

struct Page {
  explicit Page(ContentStream* stream) : content(stream) {}
  ContentStream* content;
  std::string path, dots;
  int pieces = 0;

  void draw_batch() {
    if (!path.empty()) content->add(path + "S\n");
    if (!dots.empty()) content->add(dots + "f\n");
    path.clear();
    dots.clear();
    pieces = 0;
  }
  void added() {
    if (++pieces >= PIECES_PER_BATCH) draw_batch();
  }
};

void move_to(std::string* out, double x, double y) {
  plot_point(out, x, y);
  out->append(" m ");
}

// Cubic pieces of a circle's arc, a quarter turn at most each, from angle a
// to angle b (either way round), the pen at a's point already.
void arc_pieces(std::string* out, double cx, double cy, double r, double a, double b) {
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(b - a) / (M_PI / 2) - 1e-9)));
  const double step = (b - a) / n;
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < n; ++i) {
    const double t0 = a + i * step, t1 = t0 + step;
    const double x0 = cx + r * std::cos(t0), y0 = cy + r * std::sin(t0);
    const double x1 = cx + r * std::cos(t1), y1 = cy + r * std::sin(t1);
    plot_point(out, x0 - k * r * std::sin(t0), y0 + k * r * std::cos(t0));
    out->push_back(' ');
    plot_point(out, x1 + k * r * std::sin(t1), y1 - k * r * std::cos(t1));
    out->push_back(' ');
    plot_point(out, x1, y1);
    out->append(" c ");
  }
}

void dot(Page* page, double x, double y) {
  if (!near_page(x, y)) return;
  move_to(&page->dots, x + DOT_RADIUS, y);
  arc_pieces(&page->dots, x, y, DOT_RADIUS, 0, 2 * M_PI);
  page->dots.append("h\n");
  page->added();
}

void draw_line(Page* page, const PlotRecord& r) {
  double x1 = r.v[0], y1 = r.v[1], x2 = r.v[2], y2 = r.v[3];
  if (r.flags & 1) dot(page, x1, y1);
  if (r.flags & 2) dot(page, x2, y2);
  if (!clip_far(&x1, &y1, &x2, &y2)) return;
  move_to(&page->path, x1, y1);
  plot_point(&page->path, x2, y2);
  page->path.append(" l\n");
  page->added();
}

// Counterclockwise as seen on the page from the start ray to the end ray,
// as the screen draws it (the angle falls, v growing downwards); the
// record's centre is one unit off on each axis. A whole circle when the
// start and end points are the same.
void draw_arc(Page* page, const PlotRecord& r) {
  const double cx = r.v[0] - 1.0, cy = r.v[1] - 1.0, radius = std::fabs(r.v[2]);
  if (radius == 0 || radius > FAR_AWAY || !near_page(cx, cy)) return;
  double start = 0, end = 2 * M_PI;
  if (!(r.v[3] == r.v[5] && r.v[4] == r.v[6])) {
    start = std::atan2(r.v[4] - cy, r.v[3] - cx);
    end = std::atan2(r.v[6] - cy, r.v[5] - cx);
    while (end > start) end -= 2 * M_PI;
  }
  move_to(&page->path, cx + radius * std::cos(start), cy + radius * std::sin(start));
  arc_pieces(&page->path, cx, cy, radius, start, end);
  page->path.push_back('\n');
  page->added();
}

// The page's frame in its content: white paper, plot units from the plot
// area's corner (v downwards), the drawing area's clip, black round strokes.
std::string page_start() {
  const double k = plot_page_scale();
  std::string out = "1 0 0 -1 0 " + std::to_string(static_cast<int>(PAGE_HEIGHT)) + " cm\n1 1 1 rg\n0 0 " +
                    std::to_string(static_cast<int>(PAGE_WIDTH)) + " " + std::to_string(static_cast<int>(PAGE_HEIGHT)) +
                    " re f\n";
  char matrix[120];
  std::snprintf(matrix, sizeof matrix, "%.9g 0 0 %.9g ", k, k);
  out += matrix;
  plot_point(&out, plot_page_left(), PAGE_MARGIN);
  out += " cm\n";
  const PlotClip clip = plot_page_clip();
  plot_point(&out, clip.x, clip.y);
  out.push_back(' ');
  plot_point(&out, clip.width, clip.height);
  out += " re W n\n0 0 0 RG 0 0 0 rg\n";
  plot_number(&out, LINE_WIDTH_POINTS / k);
  out += " w 1 J 1 j\n";
  return out;
}

}  // namespace

bool render_pdf(const PlotSource& source, const char* pdf_path, std::string* error) {
  PdfFile pdf;
  pdf.file = std::fopen(pdf_path, "wb");
  if (!pdf.file) {
    *error = os_error_text(errno);
    return false;
  }
  pdf.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
  pdf.begin_object();
  pdf.write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  pdf.begin_object();
  pdf.write("<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
  pdf.begin_object();
  pdf.write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(static_cast<int>(PAGE_WIDTH)) + " " +
            std::to_string(static_cast<int>(PAGE_HEIGHT)) + "] /Resources << >> /Contents 4 0 R >>\nendobj\n");
  pdf.begin_object();
  pdf.write("<< /Length 5 0 R /Filter /FlateDecode >>\nstream\n");
  bool read = false;
  {
    ContentStream content(&pdf);
    content.add(page_start());
    Page page(&content);
    read = source(
        [&page](const PlotRecord& r) {
          if (r.arc)
            draw_arc(&page, r);
          else
            draw_line(&page, r);
        },
        error);
    page.draw_batch();
    content.finish();
    pdf.write("\nendstream\nendobj\n");
    pdf.begin_object();
    pdf.write(std::to_string(content.compressed) + "\nendobj\n");
  }
  const long xref = pdf.offset;
  std::string table = "xref\n0 " + std::to_string(pdf.objects.size() + 1) + "\n0000000000 65535 f \n";
  for (long at : pdf.objects) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010ld 00000 n \n", at);
    table += entry;
  }
  table += "trailer\n<< /Size " + std::to_string(pdf.objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
  pdf.write(table);
  if (std::fflush(pdf.file) != 0 && !pdf.error) pdf.error = errno;
  if (std::fclose(pdf.file) != 0 && !pdf.error) pdf.error = errno;
  if (!read) return false;
  if (pdf.error) {
    *error = os_error_text(pdf.error);
    return false;
  }
  return true;
}
