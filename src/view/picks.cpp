#include "view/picks.h"

#include <cmath>
#include <cstdio>

#include "platform/keycodes.h"
#include "platform/kit/mplus.h"
#include "platform/screen/gr.h"
#include "store/store.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "view/view.h"

namespace {

constexpr int CROSSHAIR_ARM = 5;
constexpr int PLACEMENT_ARM = 10;
constexpr int BOX_HALF_SIDE = 5;
constexpr float ENDPOINT_TOLERANCE_PIXELS = 5.0f;
constexpr int READOUT_COLUMN = 60;
// The readout is erased to the end of the row, so that a long number never
// leaves digits behind.
constexpr int READOUT_WIDTH = 80 - READOUT_COLUMN + 1;

enum class Mark { CROSSHAIR, RUBBER_LINE, RECTANGLE, PLACEMENT, BOX };

// What distinguishes one pick from another; the movement loop is shared.
struct PickRules {
  bool pad = false;             // the pad's pointer mapping and snap area
  WindowHandle window = NO_WINDOW;  // where a click counts
  Mark mark = Mark::CROSSHAIR;
  float bx = 0, by = 0;         // base point (rubber marks) or offset (placement)
  bool endpoint_key = false;    // E switches to the endpoint mode
  bool right_cancels = false;   // the right button cancels wherever it is
  bool left_anywhere = false;   // a left click counts outside the window too
  bool keep = false;            // leave the mark on the screen after a pick
  bool warp_to_base = false;    // the pointer starts each movement loop at the base
};

struct PickOutcome {
  float x = 0, y = 0;
  int left = 0, right = 0;
  bool cancelled = false;
};

// One pointer sample point: the world point and the screen pixel of its mark.
struct Tracked {
  float x, y;
  int mx, my;
};

void xor_pixels(int x1, int y1, int x2, int y2) {
  gr_set_colour(MARK_COLOUR);
  gr_set_write_mode(GR_WRITE_XOR);
  gr_move_to(x1, y1);
  gr_line_to(x2, y2);
  gr_set_write_mode(GR_WRITE_REPLACE);
}

void xor_cross(int cx, int cy, int arm) {
  xor_pixels(cx - arm, cy, cx + arm, cy);
  xor_pixels(cx, cy - arm, cx, cy + arm);
}

void xor_rectangle(int x1, int y1, int x2, int y2) {
  xor_pixels(x1, y1, x2, y1);
  xor_pixels(x2, y1, x2, y2);
  xor_pixels(x2, y2, x1, y2);
  xor_pixels(x1, y2, x1, y1);
}

// Where regeneration draws a world point, as a screen pixel.
void main_mark_pixel(float x, float y, int* mx, int* my) {
  *mx = world_to_pixel_x(x) + DRAWING_AREA_X;
  *my = world_to_pixel_y(y) + DRAWING_AREA_Y;
}

void pad_mark_pixel(float x, float y, int* mx, int* my) {
  *mx = truncate_pixel((x + PAD_OFFSET_X) * view_window.scale_x);
  *my = truncate_pixel((y + PAD_OFFSET_Y) * view_window.scale_y);
}

void mark_pixel(const PickRules& rules, float x, float y, int* mx, int* my) {
  if (rules.pad)
    pad_mark_pixel(x, y, mx, my);
  else
    main_mark_pixel(x, y, mx, my);
}

Tracked track(const PickRules& rules, int px, int py) {
  Tracked t;
  if (rules.pad) {
    pad_pointer_to_world(px, py, &t.x, &t.y);
    bool inside = t.x > 0 && t.x < PAD_SIDE && t.y > 0 && t.y < PAD_SIDE;
    if (snap_value != 0 && inside) {
      t.x = snap_to_grid(t.x, snap_value);
      t.y = snap_to_grid(t.y, snap_value);
      pad_mark_pixel(t.x, t.y, &t.mx, &t.my);
    } else {
      t.mx = px;
      t.my = py;
    }
    return t;
  }
  pointer_to_world(px, py, &t.x, &t.y);
  if (snap_value != 0) {
    t.x = snap_to_grid(t.x, snap_value);
    t.y = snap_to_grid(t.y, snap_value);
  }
  main_mark_pixel(t.x, t.y, &t.mx, &t.my);
  return t;
}

// Draws the mark once; drawing it again with the same point removes it.
void toggle_mark(const PickRules& rules, const Tracked& t) {
  int bx, by;
  switch (rules.mark) {
    case Mark::CROSSHAIR: xor_cross(t.mx, t.my, CROSSHAIR_ARM); break;
    case Mark::RUBBER_LINE:
      mark_pixel(rules, rules.bx, rules.by, &bx, &by);
      xor_pixels(bx, by, t.mx, t.my);
      break;
    case Mark::RECTANGLE:
      mark_pixel(rules, rules.bx, rules.by, &bx, &by);
      xor_rectangle(bx, by, t.mx, t.my);
      break;
    case Mark::PLACEMENT:
      xor_cross(t.mx, t.my, PLACEMENT_ARM);
      mark_pixel(rules, t.x + rules.bx, t.y + rules.by, &bx, &by);
      xor_cross(bx, by, PLACEMENT_ARM);
      break;
    case Mark::BOX:
      xor_rectangle(t.mx - BOX_HALF_SIDE, t.my - BOX_HALF_SIDE, t.mx + BOX_HALF_SIDE, t.my + BOX_HALF_SIDE);
      break;
  }
}

// The pointer as the loop sees it: a button held since an ignored click
// reads as up until it has been let go.
struct Pointer {
  int px = 0, py = 0, left = 0, right = 0;
  char key = ' ';
  bool held = false;

  void poll() {
    poll_pointer(&px, &py, &left, &right, &key);
    if (held) {
      if (!left && !right)
        held = false;
      else
        left = right = 0;
    }
  }
  bool button() const { return left || right; }
  // Polls until the pointer moves, a button goes down or a key comes.
  void wait_for_change() {
    const int old_x = px, old_y = py;
    do {
      poll();
    } while (px == old_x && py == old_y && !button() && key == ' ');
  }
};

// Runs one pick from the current pointer to a click or Escape: the steps
// every pick shares. The mark starts on *start when one is given, else on
// the pointer's point.
PickOutcome run_pick(const PickRules& rules, const Tracked* start = nullptr) {
  PickOutcome out;
  restore_drawing_viewport();
  wait_buttons_up();
  Pointer ptr;
  mplus_mouse_state(&ptr.px, &ptr.py, &ptr.left, &ptr.right);
  ptr.left = ptr.right = 0;
  Tracked p = start ? *start : track(rules, ptr.px, ptr.py);
  toggle_mark(rules, p);
  for (;;) {
    if (rules.warp_to_base) {
      toggle_mark(rules, p);
      pad_mark_pixel(rules.bx, rules.by, &ptr.px, &ptr.py);
      mplus_mouse_move(ptr.px, ptr.py);
      p = track(rules, ptr.px, ptr.py);
      toggle_mark(rules, p);
    }
    while (!ptr.button() && ptr.key != CHAR_ESCAPE) {
      ptr.wait_for_change();
      toggle_mark(rules, p);
      p = track(rules, ptr.px, ptr.py);
      write_readout(p.x, p.y);
      if (rules.endpoint_key && (ptr.key == 'e' || ptr.key == 'E')) {
        float ex = p.x, ey = p.y;
        int16_t el = 0, er = 0, cancel = 0;
        pick_endpoint(&ex, &ey, &el, &er, &cancel);
        if (!cancel) {
          out.x = ex;
          out.y = ey;
          out.left = el;
          out.right = er;
          wait_buttons_up();
          erase_readout();
          return out;
        }
        // Nothing found (or Escape inside the mode): the pick goes on from
        // the point it had, with no button counted.
        restore_drawing_viewport();
        ptr.left = ptr.right = 0;
        ptr.key = ' ';
      }
      toggle_mark(rules, p);
    }
    if (ptr.key == CHAR_ESCAPE) {
      out.cancelled = true;
      break;
    }
    if (ptr.right && rules.right_cancels) {
      out.cancelled = true;
      break;
    }
    if ((ptr.left && rules.left_anywhere) || mplus_window_contains(rules.window, ptr.px, ptr.py)) break;
    // A click outside the window is ignored.
    ptr.held = true;
    ptr.left = ptr.right = 0;
  }
  // A cancelled rubber mark is never left behind: nobody would erase it.
  if (!rules.keep || out.cancelled) toggle_mark(rules, p);
  if (out.cancelled) {
    out.x = out.y = 0;
  } else {
    out.x = p.x;
    out.y = p.y;
    out.left = ptr.left;
    out.right = ptr.right;
  }
  wait_buttons_up();
  erase_readout();
  return out;
}

void finish_point(const PickOutcome& out, float* x, float* y, int16_t* right, int16_t* cancel) {
  *x = out.x;
  *y = out.y;
  *cancel = out.cancelled ? 1 : 0;
  *right = (!out.cancelled && out.right) ? 1 : 0;
}

// The first end point within the tolerance, in the fixed search order.
bool find_endpoint(float x, float y, float* ex, float* ey) {
  const float t = ENDPOINT_TOLERANCE_PIXELS / view_window.scale_x;
  auto near = [&](float cx, float cy) {
    if (std::fabs(cx - x) < t && std::fabs(cy - y) < t) {
      *ex = cx;
      *ey = cy;
      return true;
    }
    return false;
  };
  const DrawingStore& store = drawing_store;
  for (int s = 0; s <= store.component_count && s < SLOT_COUNT; ++s) {
    const ComponentSlot& slot = store.slots[s];
    const float ox = slot.x1, oy = slot.y1;
    for (const LineEntity* l = slot.lines.head; l; l = l->next)
      if (near(l->x1 + ox, l->y1 + oy) || near(l->x2 + ox, l->y2 + oy)) return true;
    for (const ArcEntity* a = slot.arcs.head; a; a = a->next)
      if (near(a->start_x + ox, a->start_y + oy) || near(a->end_x + ox, a->end_y + oy)) return true;
  }
  for (int c = 1; c <= store.connection_count && c < CONNECTION_TABLE; ++c)
    for (const LineEntity* w = store.connections[c].wires.head; w; w = w->next)
      if (near(w->x1, w->y1) || near(w->x2, w->y2)) return true;
  return false;
}

PickRules main_rules(Mark mark) {
  PickRules rules;
  rules.window = screen_layout.drawing_window;
  rules.mark = mark;
  return rules;
}

PickRules pad_rules(Mark mark, WindowHandle window) {
  PickRules rules;
  rules.pad = true;
  rules.window = window;
  rules.mark = mark;
  return rules;
}

}  // namespace

void poll_pointer(int* px, int* py, int* left, int* right, char* key) {
  MplusEvent event{};
  int kind = mplus_next_event(&event);
  if (kind == MPLUS_EVENT_KEY) {
    *key = static_cast<char>(event.key & 0xFF);
    return;
  }
  *key = ' ';
  if (kind == MPLUS_EVENT_MOUSE) {
    *px = event.x;
    *py = event.y;
    *left = event.left;
    *right = event.right;
    return;
  }
  mplus_mouse_state(px, py, left, right);
}

void wait_buttons_up() {
  int x, y, left, right;
  mplus_mouse_state(&x, &y, &left, &right);
  while (left || right) {
    MplusEvent event{};
    int kind = mplus_next_event(&event);
    if (kind == MPLUS_EVENT_MOUSE) {
      left = event.left;
      right = event.right;
    } else if (kind == MPLUS_EVENT_NONE) {
      mplus_mouse_state(&x, &y, &left, &right);
    }
  }
}

void pointer_to_world(int px, int py, float* x, float* y) {
  *x = view_window.origin_x + static_cast<float>(px) / view_window.scale_x;
  *y = view_window.origin_y + static_cast<float>(py - DRAWING_WINDOW_INSET) / view_window.scale_y;
}

void pad_pointer_to_world(int px, int py, float* x, float* y) {
  *x = static_cast<float>(px) / view_window.scale_x - PAD_OFFSET_X;
  *y = static_cast<float>(py) / view_window.scale_y - PAD_OFFSET_Y;
}

float snap_to_grid(float v, float s) {
  if (s == 0) return v;
  float q = v / s + 0.5f;
  // Grid steps are 16-bit: a point farther out stays where it is.
  if (!(q > -32768.0f && q < 32768.0f)) return v;
  int16_t n = static_cast<int16_t>(q);
  return static_cast<float>(n) * s;
}

void write_readout(float x, float y) {
  char text[64];
  snprintf(text, sizeof text, "x=%3.3f y=%3.3f  ", x, y);
  int colour = gr_get_text_colour();
  gr_set_text_colour(PROMPT_COLOUR);
  gr_set_text_position(screen_layout.text_rows, READOUT_COLUMN);
  gr_write_text(text);
  int row, col;
  gr_get_text_position(&row, &col);
  if (row == screen_layout.text_rows && col <= 80) write_blanks(80 - col + 1);
  gr_set_text_colour(colour);
}

void erase_readout() {
  gr_set_text_position(screen_layout.text_rows, READOUT_COLUMN);
  write_blanks(READOUT_WIDTH);
}

void restore_drawing_viewport() {
  gr_set_text_window(1, 1, screen_layout.text_rows, 80);
  gr_set_viewport(0, 0, screen_layout.max_x, screen_layout.max_y);
}

void select_drawing_window() {
  mplus_window_select(screen_layout.drawing_window);
  mplus_window_set_origin(screen_layout.drawing_window, 0, 0);
}

void pick_point(float* x, float* y, int16_t* right, int16_t* cancel) {
  PickRules rules = main_rules(Mark::CROSSHAIR);
  rules.endpoint_key = true;
  finish_point(run_pick(rules), x, y, right, cancel);
}

void pick_point_rubber(float bx, float by, int16_t keep, float* x, float* y, int16_t* right, int16_t* cancel) {
  PickRules rules = main_rules(Mark::RUBBER_LINE);
  rules.bx = bx;
  rules.by = by;
  rules.endpoint_key = true;
  rules.keep = keep != 0;
  finish_point(run_pick(rules), x, y, right, cancel);
}

void pick_endpoint(float* x, float* y, int16_t* left, int16_t* right, int16_t* cancel) {
  // The box starts on the point the calling pick had.
  Tracked start;
  start.x = *x;
  start.y = *y;
  main_mark_pixel(start.x, start.y, &start.mx, &start.my);
  PickOutcome out = run_pick(main_rules(Mark::BOX), &start);
  *left = 0;
  *right = 0;
  *cancel = 1;
  float ex, ey;
  if (out.cancelled) {
    *x = 0;
    *y = 0;
  } else if (find_endpoint(out.x, out.y, &ex, &ey)) {
    *x = ex;
    *y = ey;
    *left = static_cast<int16_t>(out.left);
    *right = static_cast<int16_t>(out.right);
    *cancel = 0;
  }
  // No end point near: the point stays as it came and the buttons read up.
}

void pick_window(float* x1, float* y1, float* x2, float* y2, int16_t* cancel) {
  gr_set_text_colour(PROMPT_COLOUR);
  mplus_mouse_hide();
  for (;;) {
    int16_t right = 0, cancelled = 0;
    write_prompt("Select upper left corner.");
    pick_point(x1, y1, &right, &cancelled);
    blank_prompt(26);
    if (cancelled) {
      mplus_mouse_show();
      *cancel = 1;
      return;
    }
    write_prompt("Select lower right corner.");
    pick_window_corner(*x1, *y1, 0, x2, y2, &cancelled);
    blank_prompt(26);
    if (!cancelled) break;
  }
  mplus_mouse_show();
  *cancel = 0;
}

void pick_window_corner(float bx, float by, int16_t keep, float* x, float* y, int16_t* cancel) {
  PickRules rules = main_rules(Mark::RECTANGLE);
  rules.bx = bx;
  rules.by = by;
  rules.keep = keep != 0;
  rules.right_cancels = true;
  PickOutcome out = run_pick(rules);
  *x = out.x;
  *y = out.y;
  *cancel = out.cancelled ? 1 : 0;
}

void pick_place_point(float dx, float dy, float* x, float* y, int16_t* cancel) {
  PickRules rules = main_rules(Mark::PLACEMENT);
  rules.bx = dx;
  rules.by = dy;
  rules.right_cancels = true;
  rules.left_anywhere = true;
  PickOutcome out = run_pick(rules);
  *x = out.x;
  *y = out.y;
  *cancel = out.cancelled ? 1 : 0;
}

void pick_pad_point(WindowHandle window, float* x, float* y, int16_t* right, int16_t* cancel) {
  mplus_mouse_hide();
  finish_point(run_pick(pad_rules(Mark::CROSSHAIR, window)), x, y, right, cancel);
  mplus_mouse_show();
}

void pick_pad_rubber(float bx, float by, int16_t keep, WindowHandle window, float* x, float* y, int16_t* right,
                     int16_t* cancel) {
  PickRules rules = pad_rules(Mark::RUBBER_LINE, window);
  rules.bx = bx;
  rules.by = by;
  rules.keep = keep != 0;
  rules.warp_to_base = true;
  mplus_mouse_hide();
  finish_point(run_pick(rules), x, y, right, cancel);
  mplus_mouse_show();
}

void pick_pad_rectangle(float bx, float by, WindowHandle window, float* x, float* y, int16_t* cancel) {
  PickRules rules = pad_rules(Mark::RECTANGLE, window);
  rules.bx = bx;
  rules.by = by;
  rules.right_cancels = true;
  mplus_mouse_hide();
  PickOutcome out = run_pick(rules);
  mplus_mouse_show();
  *x = out.x;
  *y = out.y;
  *cancel = out.cancelled ? 1 : 0;
}
