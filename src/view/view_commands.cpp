#include "view/view_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "view/picks.h"
#include "view/view.h"

namespace {

constexpr int PROMPT_COLOUR = 2;
constexpr int GRID_COLOUR = 2;
constexpr float MIN_ZOOM_SIDE = 0.001f;
constexpr float MAX_ZOOM_OUT = 10.0f;
constexpr float MAX_SNAP = 2.0f;

// The popup every one-number question of these commands uses.
WindowHandle open_question(const char* question) {
  gr_set_text_colour(PROMPT_COLOUR);
  WindowHandle popup = mplus_popup_open_text(10, 20, 13, 60, 2, 1, 0);
  write_at(1, 1, question);
  return popup;
}

// Reads a number at (1, col) of the question popup until accept() takes it.
// Returns false when the field was left with Escape.
template <class Accept>
bool read_number(int col, int16_t length, bool arrows_cancel, float* value, Accept accept) {
  for (;;) {
    char field[16] = {0};
    int16_t status = FIELD_ENTER;
    gr_set_text_position(1, col);
    read_text_field(&status, field, length);
    if (status == FIELD_ESCAPE || (arrows_cancel && status != FIELD_ENTER)) return false;
    float v = field_to_real(field);
    if (accept(v)) {
      *value = v;
      return true;
    }
  }
}

}  // namespace

void apply_aspect_rule(float w, float h) {
  if (w / h >= 1.33333)
    h = w * 0.7500187504687618;
  else
    w = h * 1.33333;
  view_window.scale_x = static_cast<float>(screen_layout.max_x) / w;
  view_window.scale_y = static_cast<float>(screen_layout.max_y) / h;
}

void zoom_in() {
  float x1, y1, x2, y2;
  int16_t cancel = 0;
  pick_window(&x1, &y1, &x2, &y2, &cancel);
  if (cancel) return;
  float w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
  if (w < MIN_ZOOM_SIDE || h < MIN_ZOOM_SIDE) return;
  apply_aspect_rule(w, h);
  view_window.origin_x = x1 < x2 ? x1 : x2;
  view_window.origin_y = y1 < y2 ? y1 : y2;
  regenerate(screen_layout.drawing_window);
}

void zoom_out() {
  mplus_mouse_hide();
  WindowHandle popup = open_question("Enter factor to zoom out by: ");
  float f = 0;
  bool given = read_number(30, 2, true, &f, [](float v) { return v > 0 && v <= MAX_ZOOM_OUT; });
  if (!given) {
    mplus_popup_close(popup);
    mplus_mouse_show();
    return;
  }
  ViewWindow& v = view_window;
  float xr = v.origin_x + static_cast<float>(screen_layout.max_x) / v.scale_x;
  float yb = v.origin_y + static_cast<float>(screen_layout.max_y) / v.scale_y;
  float cx = (v.origin_x + xr) * 0.5f, cy = (v.origin_y + yb) * 0.5f;
  float width = f * (xr - v.origin_x), height = f * (yb - v.origin_y);
  v.origin_x = width * -0.5f + cx;
  v.origin_y = height * -0.5f + cy;
  v.scale_x = static_cast<float>(screen_layout.max_x) / width;
  v.scale_y = static_cast<float>(screen_layout.max_y) / height;
  mplus_popup_close(popup);
  regenerate(screen_layout.drawing_window);
  mplus_mouse_show();
}

void zoom_total() {
  mplus_mouse_hide();
  float xmin, ymin, xmax, ymax;
  compute_extents(&xmin, &ymin, &xmax, &ymax);
  float w = std::fabs(xmax - xmin), h = std::fabs(ymax - ymin);
  // An empty drawing keeps its inverted box at 1.0E20, a point or a straight
  // line has no area: neither changes the view.
  if (w >= MIN_ZOOM_SIDE && w < 1.0E10f && h >= MIN_ZOOM_SIDE && h < 1.0E10f) {
    apply_aspect_rule(w, h);
    view_window.origin_x = xmin;
    view_window.origin_y = ymin;
    regenerate(screen_layout.drawing_window);
  }
  mplus_mouse_show();
}

void fit_view_to_drawing_and_texts() {
  constexpr float MARGIN_PIXELS = 8.0f;
  float xmin, ymin, xmax, ymax;
  compute_extents(&xmin, &ymin, &xmax, &ymax);
  widen_extents_by_texts(&xmin, &ymin, &xmax, &ymax);
  float w = std::fabs(xmax - xmin), h = std::fabs(ymax - ymin);
  // The drawing window's area, 2 pixels inside its frame: the view's own
  // width and height (max_x, max_y pixels) reach under the prompt line.
  float area_w = static_cast<float>(screen_layout.max_x - 3);
  float area_h = static_cast<float>(screen_layout.max_y - 39);
  if (w < 1.0E10f && h < 1.0E10f && (w >= MIN_ZOOM_SIDE || h >= MIN_ZOOM_SIDE)) {
    // The extents span from the middle of the first pixel inside the
    // margin to the middle of the last, so that truncation leaves as many
    // empty pixels on one side as on the other.
    float across = w >= MIN_ZOOM_SIDE ? (area_w - 1 - 2 * MARGIN_PIXELS) / w : 1.0E30f;
    float down = h >= MIN_ZOOM_SIDE ? (area_h - 1 - 2 * MARGIN_PIXELS) / h : 1.0E30f;
    float scale = std::min(across, down);
    view_window.scale_x = scale;
    view_window.scale_y = scale;
    view_window.origin_x = (xmin + xmax) * 0.5f - area_w * 0.5f / scale;
    view_window.origin_y = (ymin + ymax) * 0.5f - area_h * 0.5f / scale;
  }
  regenerate(screen_layout.drawing_window);
}

void shift_space() {
  gr_set_text_colour(PROMPT_COLOUR);
  mplus_mouse_hide();
  float bx, by, x, y;
  int16_t right = 0, cancel = 0;
  for (;;) {
    write_prompt("Select base point.");
    pick_point(&bx, &by, &right, &cancel);
    blank_prompt(23);
    if (cancel) {
      mplus_mouse_show();
      return;
    }
    write_prompt("Select shift distance.");
    pick_point_rubber(bx, by, 0, &x, &y, &right, &cancel);
    blank_prompt(23);
    if (!cancel) break;
  }
  view_window.origin_x = view_window.origin_x + (bx - x);
  view_window.origin_y = view_window.origin_y + (by - y);
  regenerate(screen_layout.drawing_window);
  mplus_mouse_show();
}

bool zoom_at_pointer(int notches, int px, int py) {
  WindowHandle window = screen_layout.drawing_window;
  if (notches == 0 || !mplus_window_contains(window, px, py)) return false;
  // The world point a pick would take at the pointer: the same pick there
  // takes the same point after the zoom.
  float wx, wy;
  pointer_to_world(px, py, &wx, &wy);
  ViewWindow v = view_window;
  float cx = static_cast<float>(px), cy = static_cast<float>(py - 18);
  float factor = notches > 0 ? 2.0f : 0.5f;
  for (int i = notches > 0 ? notches : -notches; i > 0; --i) {
    v.scale_x *= factor;
    v.scale_y *= factor;
  }
  float width = static_cast<float>(screen_layout.max_x) / v.scale_x;
  float height = static_cast<float>(screen_layout.max_y) / v.scale_y;
  // The same limits as the other zooms: no side below the smallest zoom
  // window, nothing so wide that the coordinates stop being exact enough.
  if (!(width >= MIN_ZOOM_SIDE && height >= MIN_ZOOM_SIDE && width < 1.0E10f && height < 1.0E10f)) return false;
  v.origin_x = wx - cx / v.scale_x;
  v.origin_y = wy - cy / v.scale_y;
  if (!std::isfinite(v.origin_x) || !std::isfinite(v.origin_y)) return false;
  view_window = v;
  regenerate(window);
  return true;
}

void set_snap() {
  gr_set_text_colour(PROMPT_COLOUR);
  mplus_mouse_hide();
  if (snap_value == 0) {
    WindowHandle popup = open_question("Enter graphic snap value: ");
    float s = 0;
    // Escape leaves snap off; any other end of the field must carry a value
    // in (0, 2.0].
    bool given = read_number(27, 5, false, &s, [](float v) { return v > 0 && v <= MAX_SNAP; });
    mplus_popup_close(popup);
    select_drawing_window();
    if (given) {
      snap_value = s;
      gr_set_colour(GRID_COLOUR);
      draw_grid(screen_layout.drawing_window);
    }
    mplus_mouse_show();
    return;
  }
  mplus_mouse_show();
  mplus_box_open(0, 0);
  mplus_box_text("Snap function will be turned off.");
  mplus_box_wait();
  mplus_box_close();
  mplus_mouse_hide();
  // Redrawn rather than painted over in the background colour, which would
  // also punch holes into every line end that lies on a grid point.
  snap_value = 0;
  regenerate(screen_layout.drawing_window);
  mplus_mouse_show();
}

void drawing_info(const char* current_file_name) {
  mplus_mouse_hide();
  WindowHandle popup = mplus_popup_open_text(4, 13, 10, 67, 2, 5, 0);
  gr_set_text_colour(PROMPT_COLOUR);
  char line[128];
  snprintf(line, sizeof line, "Free memory=%dk", mplus_free_memory_kb());
  write_at(1, 1, line);
  snprintf(line, sizeof line, "Current Window=(%3.3f,%3.3f)-(%3.3f,%3.3f)", view_window.origin_x,
           view_window.origin_y, view_right(), view_bottom());
  write_at(2, 1, line);
  snprintf(line, sizeof line, "Current Snap value=%3.3f", snap_value);
  write_at(3, 1, line);
  snprintf(line, sizeof line, "Current filename is: %s", current_file_name);
  write_at(4, 1, line);
  write_at(5, 1, "Press [SPACE] to contine");
  wait_for_space();
  mplus_popup_close(popup);
  mplus_mouse_show();
}
