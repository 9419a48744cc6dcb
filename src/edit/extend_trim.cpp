/*
 * Moves one end of a line or arc onto its crossing with a boundary line or circle. extend_trim
 * runs the dialogue: it picks the boundary, then the entity to change, then one or two points that
 * settle which end and which crossing are meant. It hands these to a change_ helper, which erases
 * the entity, has the matching extend_ function rewrite the record in place, and draws it again.
 * The extend_ functions rest on the two intersect_ functions, which treat lines as infinite and
 * arcs as full circles and touch neither screen nor store.
 */
#include "edit/extend_trim.h"

#include <cmath>

#include "edit/pick_delete.h"
#include "platform/screen/gr.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "view/picks.h"
#include "view/view.h"

namespace {

// CIRCLE covers arcs as well, since both are held as ArcEntity.
enum class Kind { LINE, CIRCLE, ESCAPE };

// Waits for L, C or Escape; every other key is ignored.
Kind ask_line_or_circle() {
  for (;;) {
    int key = read_key();
    // An extended key arrives as two reads. Without the second read here, a scan code of 67 would
    // be taken for the letter C.
    if (key == 0) {
      read_key();  // the scan code of an extended key
      continue;
    }
    if (key == 'L' || key == 'l') return Kind::LINE;
    if (key == 'C' || key == 'c') return Kind::CIRCLE;
    if (key == 27) return Kind::ESCAPE;
  }
}

void select_window(WindowHandle window) {
  mplus_window_select(window);
  mplus_window_set_origin(window, 0, 0);
}

// The drawing window has its own pick routine; any other window goes through the pad's. Which
// button was pressed makes no difference here, so right is dropped.
void pick_near(WindowHandle window, float* x, float* y, int16_t* cancel) {
  int16_t right = 0;
  if (window == screen_layout.drawing_window)
    pick_point(x, y, &right, cancel);
  else
    pick_pad_point(window, x, y, &right, cancel);
}

void draw_line_record(const LineEntity& l, int16_t colour) { draw_line_world(l.x1, l.y1, l.x2, l.y2, l.flags, colour); }

void draw_arc_record(const ArcEntity& a, int16_t colour) {
  draw_arc_world(a.cx, a.cy, a.radius, a.start_x, a.start_y, a.end_x, a.end_y, a.tag, colour);
}

float distance(float x1, float y1, float x2, float y2) {
  float dx = x1 - x2;
  float dy = y1 - y2;
  return std::sqrt(dx * dx + dy * dy);
}

// True when (ax, ay) is nearer to (px, py) than (bx, by); a tie goes to b.
bool first_is_nearer(float ax, float ay, float bx, float by, float px, float py) {
  return distance(ax, ay, px, py) < distance(bx, by, px, py);
}

// Puts (x, y) in place of whichever point is nearer to (ex, ey).
void replace_nearer(float* ax, float* ay, float* bx, float* by, float ex, float ey, float x, float y) {
  // The choice is made once, before anything is written, so x and y go to the same point. With
  // ends (0, 0) and (10, 0), E at (8, 1) and a crossing at (12, 0), the second end is nearer and
  // becomes (12, 0).
  bool first = first_is_nearer(*ax, *ay, *bx, *by, ex, ey);
  *(first ? ax : bx) = x;
  *(first ? ay : by) = y;
}

void move_nearer_end(LineEntity* l, float ex, float ey, float x, float y) {
  replace_nearer(&l->x1, &l->y1, &l->x2, &l->y2, ex, ey, x, y);
}

// The intersection of the line with the circle nearer to (ix, iy); false when there is none.
bool nearer_crossing(const LineEntity& l, float cx, float cy, float r, float ix, float iy, float* x, float* y) {
  // The outputs are written only on success; callers must not read x and y after false.
  float x1, y1, x2, y2;
  if (!intersect_line_circle(l.x1, l.y1, l.x2, l.y2, cx, cy, r, &x1, &y1, &x2, &y2)) return false;
  bool first = first_is_nearer(x1, y1, x2, y2, ix, iy);
  *x = first ? x1 : x2;
  *y = first ? y1 : y2;
  return true;
}

// The boundary is drawn in colour 3 to replace its pick mark. The changed line must be erased
// before its record is altered, because the old coordinates are gone afterwards. It is redrawn
// whatever extend_line_to_line returns, so a line without a crossing reappears where it was.
void change_line_at_line(const LineEntity& boundary, LineEntity* changed, float ex, float ey) {
  draw_line_record(boundary, 3);
  draw_line_record(*changed, screen_layout.background_colour);
  extend_line_to_line(boundary, changed, ex, ey);
  draw_line_record(*changed, 3);
}

void change_arc_at_line(const LineEntity& boundary, ArcEntity* changed, float ex, float ey, float ix, float iy) {
  draw_line_record(boundary, 3);
  draw_arc_record(*changed, screen_layout.background_colour);
  extend_arc_to_line(boundary, changed, ex, ey, ix, iy);
  draw_arc_record(*changed, 3);
}

void change_line_at_circle(const ArcEntity& boundary, LineEntity* changed, float ex, float ey, float ix, float iy) {
  draw_line_record(*changed, screen_layout.background_colour);
  draw_arc_record(boundary, 3);
  extend_line_to_circle(boundary, changed, ex, ey, ix, iy);
  draw_line_record(*changed, 3);
}

// At most one pointer is set, and both are null when the pick gave no entity. The extend_
// functions write through these pointers, so the picked record itself changes.
struct Picked {
  LineEntity* line;
  ArcEntity* arc;
};

// Runs the line or the arc pick under its prompt and marks the entity
// picked in the given colour.
Picked pick_marked(WindowHandle window, Kind kind, int16_t colour, const char* line_prompt, const char* circle_prompt) {
  Picked picked{nullptr, nullptr};
  int16_t cancel = 0;
  write_prompt(kind == Kind::LINE ? line_prompt : circle_prompt);
  if (kind == Kind::LINE)
    picked.line = pick_line_entity(window, &cancel);
  else
    picked.arc = pick_arc_entity(window, &cancel);
  if (!picked.line && !picked.arc) return picked;
  // The pick may have left another viewport current, so the window is selected again before the
  // mark is drawn.
  select_window(window);
  if (picked.line)
    draw_line_record(*picked.line, colour);
  else
    draw_arc_record(*picked.arc, colour);
  return picked;
}

}  // namespace

void extend_trim(WindowHandle window) {
  // Each way out of the loop below is a break, so the mouse_show at the end always matches this
  // hide.
  mplus_mouse_hide();
  for (;;) {
    restore_drawing_viewport();
    gr_set_text_colour(2);
    write_prompt("Is the entity to trim/extend to, a line or circle? (L/C/ESC)");
    Kind boundary_kind = ask_line_or_circle();
    if (boundary_kind == Kind::ESCAPE) break;

    Picked boundary = pick_marked(window, boundary_kind, 5, "Pick line to extend/trim with.  Is this it? (Y/N/B/ESC)      ",
                                  "Pick circle to extend trim with. Is this it? (Y/N/B/ESC)     ");
    // Giving up a pick does not end the command; it starts again from the boundary question, where
    // Escape does end it.
    if (!boundary.line && !boundary.arc) continue;

    restore_drawing_viewport();
    // A circle boundary can only cut or reach a line.
    Kind changed_kind = Kind::LINE;
    if (boundary.line) {
      write_prompt("Is the entity to trim/extend, a line or circle? (L/C/ESC)     ");
      changed_kind = ask_line_or_circle();
      if (changed_kind == Kind::ESCAPE) continue;
    }

    Picked changed = pick_marked(window, changed_kind, 2, "Pick line to extend/trim.  Is this it? (Y/N/B/ESC)            ",
                                 "Pick circle to extend/trim. Is this it? (Y/N/B/ESC)           ");
    if (!changed.line && !changed.arc) continue;

    // Two lines cross at one point at most, so the second point is needed only when a circle
    // offers two crossings.
    bool circle_involved = boundary.arc || changed.arc;
    int16_t cancel = 0;
    float ex = 0, ey = 0, ix = 0, iy = 0;
    bool have_points = false;
    // Escape at the second point asks for the first one again. Escape at the first leaves
    // have_points false, which sends the dialogue back to the boundary question.
    for (;;) {
      restore_drawing_viewport();
      write_prompt("Pick point near point of entity to extend.                      ");
      pick_near(window, &ex, &ey, &cancel);
      if (cancel) break;
      if (!circle_involved) {
        have_points = true;
        break;
      }
      write_prompt("Pick point near point of intersection.                        ");
      pick_near(window, &ix, &iy, &cancel);
      if (!cancel) {
        have_points = true;
        break;
      }
    }
    if (!have_points) continue;

    select_window(window);
    // The order of these tests keeps the pointers valid: with a circle boundary the kind question
    // was skipped, so changed.line is the one that is set.
    if (boundary.arc)
      change_line_at_circle(*boundary.arc, changed.line, ex, ey, ix, iy);
    else if (changed.arc)
      change_arc_at_line(*boundary.line, changed.arc, ex, ey, ix, iy);
    else
      change_line_at_line(*boundary.line, changed.line, ex, ey);
    break;
  }
  restore_drawing_viewport();
  blank_prompt(61);
  mplus_mouse_show();
}

bool extend_line_to_line(const LineEntity& boundary, LineEntity* changed, float ex, float ey) {
  float x, y;
  intersect_lines(boundary.x1, boundary.y1, boundary.x2, boundary.y2, changed->x1, changed->y1, changed->x2,
                  changed->y2, &x, &y);
  // This recognises the (1e25, -1e25) that intersect_lines gives for parallel lines. If that
  // marker changes, these limits must change with it.
  if (!(x < 1e20f && y > -1e20f)) return false;
  move_nearer_end(changed, ex, ey, x, y);
  return true;
}

bool extend_arc_to_line(const LineEntity& boundary, ArcEntity* changed, float ex, float ey, float ix, float iy) {
  float x, y;
  if (!nearer_crossing(boundary, changed->cx, changed->cy, changed->radius, ix, iy, &x, &y)) return false;
  // The crossing lies on the arc's own circle, so moving an end there leaves centre and radius as
  // they are.
  replace_nearer(&changed->start_x, &changed->start_y, &changed->end_x, &changed->end_y, ex, ey, x, y);
  return true;
}

// The boundary's start and end are not consulted, so the crossing may lie on a part of the circle
// that the arc does not cover.
bool extend_line_to_circle(const ArcEntity& boundary, LineEntity* changed, float ex, float ey, float ix, float iy) {
  float x, y;
  if (!nearer_crossing(*changed, boundary.cx, boundary.cy, boundary.radius, ix, iy, &x, &y)) return false;
  move_nearer_end(changed, ex, ey, x, y);
  return true;
}

void intersect_lines(float ax1, float ay1, float ax2, float ay2, float bx1, float by1, float bx2, float by2,
                     float* x, float* y) {
  float dxa = ax2 - ax1;
  float dxb = bx2 - bx1;
  // A vertical line gets the slope 1e32 instead of a division by zero. Two vertical lines then
  // have equal slopes and count as parallel.
  float ma = dxa == 0 ? 1e32f : (ay2 - ay1) / dxa;
  float mb = dxb == 0 ? 1e32f : (by2 - by1) / dxb;
  float ca = ay1 - ax1 * ma;
  float cb = by1 - bx1 * mb;
  // Each line is y = m * x + c. For (0, 0)-(2, 2) and (0, 4)-(4, 0) the slopes are 1 and -1 and
  // the offsets 0 and 4, so d = 2 and the crossing is (2, 2).
  float d = ma - mb;
  if (d == 0) {
    *x = 1e25f;
    *y = -1e25f;
    return;
  }
  *x = (cb - ca) / d;
  *y = (ma * cb - mb * ca) / d;
}

bool intersect_line_circle(float x1, float y1, float x2, float y2, float cx, float cy, float r, float* X1,
                           float* Y1, float* X2, float* Y2) {
  if (x2 == x1) {
    // A vertical line: the points on x = x1, the lower one on the screen first.
    float dx = x1 - cx;
    // Written as a negation so that a NaN is refused along with a line that touches or misses.
    if (!(std::fabs(dx) < r)) return false;
    float h = std::sqrt(r * r - dx * dx);
    *X1 = x1;
    *Y1 = cy + h;
    *X2 = x1;
    *Y2 = cy - h;
    return true;
  }
  // Putting y = m * x + c into the circle's equation gives a * x * x + b * x + cc = 0. For the
  // line y = 3 and a circle of radius 5 about (0, 0), a = 1, b = 0 and cc = -16, so d = 64 and the
  // points are (4, 3) and (-4, 3).
  float m = (y2 - y1) / (x2 - x1);
  float c = y1 - x1 * m;
  float a = m * m + 1;
  float u = c - cy;
  float b = 2 * (u * m - cx);
  float cc = u * u - r * r + cx * cx;
  float d = b * b - 4 * a * cc;
  if (!(d > 0)) return false;
  // Both root and a are positive here, which is why adding the root gives the larger x first.
  float root = std::sqrt(d);
  *X1 = (root - b) / (2 * a);
  *X2 = (-b - root) / (2 * a);
  *Y1 = m * *X1 + c;
  *Y2 = m * *X2 + c;
  return true;
}
