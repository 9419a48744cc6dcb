// File > Print Drawing: the drawing as a plot file of lines and arcs, then
// the hand-over to the print program.
#include "io/print.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/output_name.h"
#include "io/plot_format.h"
#include "io/print_result.h"
#include "io/record_lines.h"
#include "io/schematic_file.h"
#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "platform/os/os.h"
#include "store/store.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/new_diagram.h"
#include "view/stroke_font.h"
#include "view/view.h"

namespace {

// A window that is a single point has no size to fit: it is printed at the
// scale of the start-up view, eight units across the plot.
constexpr float POINT_WINDOW_WIDTH = 8.0f;
constexpr const char* PRINT_PROGRAM = "ZORVEL.EXE";
constexpr const char* COMPANION_PROGRAM = "zorvel";

ScreenRebuilder screen_rebuilder = nullptr;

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

void printed_window(int16_t mode, float* xmin, float* ymin, float* xmax, float* ymax) {
  if (mode == PRINT_WINDOW) {
    *xmin = view_window.origin_x;
    *ymin = view_window.origin_y;
    *xmax = view_right();
    *ymax = view_bottom();
  } else {
    compute_extents(xmin, ymin, xmax, ymax);
  }
}

// The print program in the current directory, in any letter case; else the
// companion installed beside the editor.
bool start_print_program(const char* plot_name, const char* schematic_name) {
  const std::vector<std::string> arguments = {"ZORVEL", plot_name, schematic_name};
  std::string local = os_resolve_name(PRINT_PROGRAM);
  if (os_can_open_for_reading(local.c_str())) {
    if (local.find(OS_SEPARATOR) == std::string::npos) local = std::string(".") + OS_SEPARATOR + local;
    os_replace_program(local.c_str(), arguments);
  }
  std::string companion = os_executable_dir();
  if (!companion.empty()) {
    companion += OS_SEPARATOR;
    companion += COMPANION_PROGRAM;
    os_replace_program(companion.c_str(), arguments);
  }
  return false;
}

void take_screen_down() {
  mplus_base_window_destroy(screen_layout.drawing_window);
  mplus_mouse_reset();
  mplus_menu_bar_close();
  mplus_set_video_mode(-1);
}

// Back at the drawing after no print program could be started: the screen
// again, and the drawing as the schematic just saved holds it.
void come_back(const char* schematic_name) {
  if (screen_rebuilder) screen_rebuilder();
  std::string contents;
  if (schematic_name[0] && os_read_file(schematic_name, &contents)) {
    free_all_records();
    clear_drawing();
    parse_schematic(contents.data(), contents.size());
  }
  regenerate(screen_layout.drawing_window);
  mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY, "The print program could not\nbe started. Nothing was printed.");
}

// What the print program hands over may hold any byte; the box shows
// printable characters only.
std::string printable(const std::string& text) {
  std::string shown;
  for (char c : text) shown += c >= ' ' && c < 127 ? c : '?';
  return shown;
}

// A name as the box shows it: no longer than the box's line.
std::string shown_name(const std::string& name) {
  constexpr size_t LONGEST = 40;
  return printable(name.substr(0, LONGEST));
}

// The server's reason as the box shows it: printable characters, broken
// at blanks into lines of the box's width, three lines at the most.
std::string shown_reason(const std::string& reason) {
  constexpr size_t WIDTH = 40, LINES = 3;
  const std::string clean = printable(reason);
  std::string text;
  size_t start = 0;
  for (size_t line = 0; line < LINES && start < clean.size(); ++line) {
    while (start < clean.size() && clean[start] == ' ') ++start;
    size_t end = std::min(clean.size(), start + WIDTH);
    if (end < clean.size()) {
      const size_t blank = clean.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank;
    }
    if (start >= end) break;
    if (!text.empty()) text += '\n';
    text += clean.substr(start, end - start);
    start = end;
  }
  return text;
}

// The box's text for the print program's word and names; empty for a value
// that is none of its forms.
std::string print_result_text(const std::string& value) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t end; (end = value.find('\n', start)) != std::string::npos; start = end + 1)
    fields.push_back(value.substr(start, end - start));
  if (fields.size() == 2 && fields[0] == "printed")
    return "The drawing went to printer\n" + shown_name(fields[1]) + ".";
  if (fields.size() == 2 && fields[0] == "kept")
    return "No printer is set up, so the drawing\nwas kept as " + shown_name(fields[1]) + "\nin the current folder.";
  if ((fields.size() == 3 || fields.size() == 4) && fields[0] == "refused") {
    std::string text = "Printer " + shown_name(fields[1]) + " did not take\nthe drawing. It was kept as\n" +
                       shown_name(fields[2]) + " in the current folder.";
    if (fields.size() == 4 && !fields[3].empty()) text += "\n" + shown_reason("The printer said: " + fields[3]);
    return text;
  }
  return "";
}

}  // namespace

void show_print_result() {
  const char* value = std::getenv(PRINT_RESULT_VARIABLE);
  if (!value) return;
  const std::string text = print_result_text(value);
  // Said once: a later print or program started from here starts afresh.
  unsetenv(PRINT_RESULT_VARIABLE);
  if (text.empty()) return;
  mplus_box_show(MPLUS_BOX_PLAIN, MPLUS_BUTTONS_OKAY, text.c_str());
}

void set_screen_rebuilder(ScreenRebuilder rebuild) { screen_rebuilder = rebuild; }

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

void print_drawing(char* file_name, int16_t mode) {
  char plot_name[] = "PRXXXXXX";
  if (!os_make_temp_name(plot_name)) {
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY,
                   "No name could be found for\nthe plot file. Nothing was printed.");
    return;
  }
  mplus_mouse_hide();
  gr_set_text_colour(PROMPT_COLOUR);
  WindowHandle popup = mplus_popup_open_text(5, 5, 9, 61, MPLUS_STYLE_DOUBLE_FRAME, 1, 0);
  write_padded(1, "Calculating and writing...", 38);
  bool written = os_write_file_replacing(plot_name, format_plot_file(mode));
  mplus_popup_close(popup);
  mplus_window_select(screen_layout.drawing_window);
  mplus_mouse_show();
  if (!written) {
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY, "The plot file could not be\nwritten. Nothing was printed.");
    return;
  }
  // The print program gets the drawing only through the saved schematic:
  // without it the drawing would be gone once the screen is taken down.
  if (!try_save_schematic(file_name)) {
    os_remove_file(plot_name);
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY, "Nothing was printed.");
    return;
  }
  take_screen_down();
  start_print_program(plot_name, file_name);
  os_remove_file(plot_name);
  come_back(file_name);
}
