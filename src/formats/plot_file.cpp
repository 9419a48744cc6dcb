// The plot file: the drawing as lines and arcs in plot units, scaled to
// fit the plot area, texts as the strokes the screen draws.
#include "formats/plot_file.h"

#include <string>

#include "formats/plot_format.h"
#include "formats/record_lines.h"
#include "store/store.h"
#include "view/stroke_font.h"
#include "view/view_state.h"

namespace {

// A window that is a single point has no size to fit: it is printed at the
// scale of the start-up view, eight units across the plot.
constexpr float POINT_WINDOW_WIDTH = 8.0f;

struct PlotMapping {
  float xmin, ymin, s;
};

float plot_u(const PlotMapping& m, float x) { return (x - m.xmin) * m.s; }
float plot_v(const PlotMapping& m, float y) { return (y - m.ymin) * m.s; }

void plot_line(const PlotMapping& m, float x1, float y1, float x2, float y2, int16_t flags, std::string* out) {
  LineEntity line = {};
  line.x1 = plot_u(m, x1);
  line.y1 = plot_v(m, y1);
  line.x2 = plot_u(m, x2);
  line.y2 = plot_v(m, y2);
  line.flags = flags;
  out->append("LINE\r\n");
  append_line_record(out, line);
}

void plot_arc(const PlotMapping& m, const ArcEntity& arc, float ox, float oy, std::string* out) {
  ArcEntity plotted = {};
  plotted.cx = plot_u(m, arc.cx + ox) + 1.0f;
  plotted.cy = plot_v(m, arc.cy + oy) + 1.0f;
  plotted.radius = arc.radius * m.s;
  plotted.start_x = plot_u(m, arc.start_x + ox);
  plotted.start_y = plot_v(m, arc.start_y + oy);
  plotted.end_x = plot_u(m, arc.end_x + ox);
  plotted.end_y = plot_v(m, arc.end_y + oy);
  plotted.tag = arc.tag;
  out->append("ARC\r\n");
  append_arc_record(out, plotted);
}

// The strokes that the screen draws for a text, as line records.
void plot_text(const PlotMapping& m, const TextEntity& text, float ox, float oy, std::string* out) {
  const float h = text.size;
  const float x = text.x + ox;
  const float y = text.y + oy;
  for (int i = 0; text.text[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(text.text[i]);
    const float corner_x = text.orientation == 1 ? x + i * h : x;
    const float corner_y = text.orientation == 1 ? y : y + i * h;
    int16_t glyph = 0, last = -1;
    glyph_for_char(c & 0x7F, &glyph, &last);
    const Stroke* strokes = stroke_font.glyphs[glyph];
    const bool overbarred = (c & 0x80) != 0;
    for (int k = 0; k <= last; ++k) {
      const Stroke& st = strokes[k];
      float v1, v2;
      if (overbarred) {
        v1 = corner_y + st.y1 * 0.9f * h / 100 + 0.1f * h;
        v2 = corner_y + st.y2 * 0.9f * h / 100 + 0.1f * h;
      } else {
        v1 = corner_y + st.y1 * h / 100;
        v2 = corner_y + st.y2 * h / 100;
      }
      plot_line(m, corner_x + st.x1 * h / 100, v1, corner_x + st.x2 * h / 100, v2, 0, out);
    }
    if (overbarred) {
      const float bar = text.orientation == 1 ? h : 0.9f * h;
      plot_line(m, corner_x, corner_y, corner_x + bar, corner_y, 0, out);
    }
  }
}

// The whole drawing is printed with its texts whole: the extents measure a
// text by its point alone, and a designation at the right edge would be
// cut off the page.
void printed_window(int16_t mode, float* xmin, float* ymin, float* xmax, float* ymax) {
  if (mode == PRINT_WINDOW) {
    *xmin = view_window.origin_x;
    *ymin = view_window.origin_y;
    *xmax = view_right();
    *ymax = view_bottom();
  } else {
    compute_extents(xmin, ymin, xmax, ymax);
    widen_extents_by_texts(xmin, ymin, xmax, ymax);
  }
}

}  // namespace

float plot_scale(float xmin, float ymin, float xmax, float ymax) {
  const float width = xmax - xmin;
  const float height = ymax - ymin;
  // No width: the height alone decides; no size at all: a fixed scale.
  if (!(width > 0)) return height > 0 ? PLOT_AREA_HEIGHT / height : PLOT_AREA_WIDTH / POINT_WINDOW_WIDTH;
  float s = PLOT_AREA_WIDTH / width;
  if (s * height > PLOT_AREA_HEIGHT) s = PLOT_AREA_HEIGHT / height;
  return s;
}

std::string format_plot_file(int16_t mode) {
  PlotMapping m = {};
  float xmax = 0, ymax = 0;
  printed_window(mode, &m.xmin, &m.ymin, &xmax, &ymax);
  m.s = plot_scale(m.xmin, m.ymin, xmax, ymax);
  std::string out;
  for (int s = 0; s <= drawing_store.component_count; ++s) {
    const ComponentSlot& slot = drawing_store.slots[s];
    const float ox = s == 0 ? 0.0f : slot.x1;
    const float oy = s == 0 ? 0.0f : slot.y1;
    for (const LineEntity* line = slot.lines.head; line; line = line->next)
      plot_line(m, line->x1 + ox, line->y1 + oy, line->x2 + ox, line->y2 + oy, line->flags, &out);
    for (const ArcEntity* arc = slot.arcs.head; arc; arc = arc->next) plot_arc(m, *arc, ox, oy, &out);
    for (const TextEntity* text = slot.texts.head; text; text = text->next) plot_text(m, *text, ox, oy, &out);
  }
  for (int c = 1; c <= drawing_store.connection_count; ++c)
    for (const LineEntity* wire = drawing_store.connections[c].wires.head; wire; wire = wire->next)
      plot_line(m, wire->x1, wire->y1, wire->x2, wire->y2, wire->flags, &out);
  return out;
}
