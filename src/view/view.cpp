#include "view/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/screen/gr.h"
#include "platform/screen/gr_masks.h"
#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/char_masks.h"
#include "view/stroke_font.h"

namespace {

float pixel_x(float x) { return (x - view_window.origin_x) * view_window.scale_x; }
float pixel_y(float y) { return (y - view_window.origin_y) * view_window.scale_y; }

bool within_hold(float v) { return v > -PIXEL_HOLD && v < PIXEL_HOLD; }

// Cuts the segment (in unrounded pixels) to the held range, so that an end
// far off the screen keeps the line's direction instead of being pulled to
// the hold. Returns false when nothing of it lies inside.
bool clip_to_hold(double* x1, double* y1, double* x2, double* y2) {
  const double lo = -PIXEL_HOLD + 1, hi = PIXEL_HOLD - 1;
  double t0 = 0, t1 = 1;
  const double dx = *x2 - *x1, dy = *y2 - *y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*x1 - lo, hi - *x1, *y1 - lo, hi - *y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
  }
  const double ax = *x1, ay = *y1;
  *x1 = ax + t0 * dx;
  *y1 = ay + t0 * dy;
  *x2 = ax + t1 * dx;
  *y2 = ay + t1 * dy;
  return true;
}

// The line between two world points at their pixels, in the current colour,
// write mode and style.
void pixel_line(float x1, float y1, float x2, float y2) {
  float fx1 = pixel_x(x1), fy1 = pixel_y(y1), fx2 = pixel_x(x2), fy2 = pixel_y(y2);
  if (within_hold(fx1) && within_hold(fy1) && within_hold(fx2) && within_hold(fy2)) {
    gr_line(static_cast<int>(fx1), static_cast<int>(fy1), static_cast<int>(fx2), static_cast<int>(fy2));  // held
    return;
  }
  if (std::isnan(fx1) || std::isnan(fy1) || std::isnan(fx2) || std::isnan(fy2)) return;
  double a = fx1, b = fy1, c = fx2, d = fy2;
  if (!clip_to_hold(&a, &b, &c, &d)) return;
  gr_line(truncate_pixel(static_cast<float>(a)), truncate_pixel(static_cast<float>(b)),
          truncate_pixel(static_cast<float>(c)), truncate_pixel(static_cast<float>(d)));
}

void end_dot(float x, float y) {
  float px = pixel_x(x), py = pixel_y(y);
  gr_ellipse(GR_FILL_SOLID, truncate_pixel(px - 2.0f), truncate_pixel(py - 2.0f), truncate_pixel(px + 2.0f),
             truncate_pixel(py + 2.0f));
}

void line_with_dots(float x1, float y1, float x2, float y2, int16_t flags, int16_t colour, uint16_t style) {
  gr_set_colour(colour);
  if (flags & DOT_AT_START) end_dot(x1, y1);
  if (flags & DOT_AT_END) end_dot(x2, y2);
  if (style != GR_STYLE_SOLID) gr_set_line_style(style);
  pixel_line(x1, y1, x2, y2);
  if (style != GR_STYLE_SOLID) gr_set_line_style(GR_STYLE_SOLID);
}

// Marks which pixel columns (or rows) of the window the grid coordinates
// first, first + step, ... up to limit fall on. The grid is the product of
// these columns and rows, so each axis is walked once. A walk denser than
// two points per pixel hits every column between its ends, and a step too
// small to move the sum any more ends the walk: neither case can hang.
void grid_axis(float first, float limit, float step, float origin, float scale, std::vector<char>* hit) {
  const int size = static_cast<int>(hit->size());
  auto mark = [&](float v) {
    int p = truncate_pixel((v - origin) * scale);
    if (p >= 0 && p < size) (*hit)[p] = 1;
  };
  if (step * scale <= 0.5f) {
    if (first > limit) return;
    int from = truncate_pixel((first - origin) * scale), to = truncate_pixel((limit - origin) * scale);
    if (from < 0) from = 0;
    if (to >= size) to = size - 1;
    for (int p = from; p <= to; ++p) (*hit)[p] = 1;
    return;
  }
  constexpr int MAX_STEPS = 1 << 20;
  float v = first;
  for (int n = 0; v <= limit && n < MAX_STEPS; ++n) {
    mark(v);
    float next = v + step;
    if (next == v) break;
    v = next;
  }
}

}  // namespace

int world_to_pixel_x(float x) { return truncate_pixel(pixel_x(x)); }
int world_to_pixel_y(float y) { return truncate_pixel(pixel_y(y)); }

void draw_line_world(float x1, float y1, float x2, float y2, int16_t flags, int16_t colour) {
  line_with_dots(x1, y1, x2, y2, flags, colour, GR_STYLE_SOLID);
}

void draw_dashed_line_world(float x1, float y1, float x2, float y2, int16_t flags, int16_t colour) {
  line_with_dots(x1, y1, x2, y2, flags, colour, GR_STYLE_DASHED);
}

void draw_xor_line(float x1, float y1, float x2, float y2, int16_t colour) {
  gr_set_colour(colour);
  gr_set_write_mode(GR_WRITE_XOR);
  pixel_line(x1, y1, x2, y2);
  gr_set_write_mode(GR_WRITE_REPLACE);
}

namespace {

// Whether two points lie on the same ray from the centre of the box, as the
// screen layer measures rays (a point at the centre counts as pointing right).
bool same_pixel_ray(int x1, int y1, int x2, int y2, int sx, int sy, int ex, int ey) {
  const int64_t cx2 = int64_t(x1) + x2, cy2 = int64_t(y1) + y2;
  int64_t ax = 2 * int64_t(sx) - cx2, ay = cy2 - 2 * int64_t(sy);
  int64_t bx = 2 * int64_t(ex) - cx2, by = cy2 - 2 * int64_t(ey);
  if (ax == 0 && ay == 0) ax = 1;
  if (bx == 0 && by == 0) bx = 1;
  return ax * by - ay * bx == 0 && ax * bx + ay * by > 0;
}

}  // namespace

void draw_arc_world(float cx, float cy, float radius, float start_x, float start_y, float end_x, float end_y,
                    int16_t tag, int16_t colour) {
  gr_set_colour(colour);
  const ViewWindow& v = view_window;
  int x1 = truncate_pixel((cx - v.origin_x - radius) * v.scale_x);
  int y1 = truncate_pixel((cy - v.origin_y - radius) * v.scale_y);
  int x2 = truncate_pixel((cx + radius - v.origin_x) * v.scale_x);
  int y2 = truncate_pixel((cy + radius - v.origin_y) * v.scale_y);
  if (end_x == start_x && end_y == start_y) {
    gr_ellipse(GR_FILL_OUTLINE, x1, y1, x2, y2);
    return;
  }
  const int sx = world_to_pixel_x(start_x), sy = world_to_pixel_y(start_y);
  const int ex = world_to_pixel_x(end_x), ey = world_to_pixel_y(end_y);
  if (same_pixel_ray(x1, y1, x2, y2, sx, sy, ex, ey)) {
    // The screen layer takes equal rays as the whole outline; an arc whose
    // ends only meet at this size is either a sliver (one dot) or all but
    // a sliver, by its sweep in the world.
    const double a = -std::atan2(static_cast<double>(start_y) - cy, static_cast<double>(start_x) - cx);
    double sweep = -std::atan2(static_cast<double>(end_y) - cy, static_cast<double>(end_x) - cx) - a;
    while (sweep < 0) sweep += 2 * M_PI;
    if (sweep < M_PI)
      gr_set_pixel(sx, sy);
    else
      gr_ellipse(GR_FILL_OUTLINE, x1, y1, x2, y2);
    return;
  }
  gr_arc(x1, y1, x2, y2, sx, sy, ex, ey);
}

namespace {

// Pixel columns or rows of world coordinates; false when one lies past the
// hold (its pixel and those after it are left unset).
bool held_pixels(int count, const float* world, float origin, float scale, int* pixels) {
  for (int i = 0; i < count; ++i) {
    const float f = (world[i] - origin) * scale;
    if (!within_hold(f)) return false;
    pixels[i] = static_cast<int>(f);  // inside the hold, truncate_pixel is a plain truncation
  }
  return true;
}

// Pixel columns or rows of a plain glyph's cells from at, with their part
// of the mask key formed on the way (the bit for coordinate i at shift + i,
// set where it steps, as char_mask_key sets it); false when one lies past
// the hold. *stray gets a bit when a step is not 0 or 1. Always inlined:
// for the few coordinates of a glyph the call costs as much as the work.
inline __attribute__((always_inline)) bool place_cells(int count, const double* cells, float at, float size,
                                                       float origin, float scale, int shift, int* pixels,
                                                       uint64_t* key, uint64_t* stray) {
  float f = (cell_coordinate(at, cells[0], size) - origin) * scale;
  if (!within_hold(f)) return false;
  int64_t previous = pixels[0] = static_cast<int>(f);  // inside the hold, a plain truncation
  uint64_t k = 0, s = 0;
  for (int i = 1; i < count; ++i) {
    f = (cell_coordinate(at, cells[i], size) - origin) * scale;
    if (!within_hold(f)) return false;
    const int64_t p = pixels[i] = static_cast<int>(f);
    const uint64_t step = static_cast<uint64_t>(p - previous);
    s |= step >> 1;
    k |= step << (shift + i);
    previous = p;
  }
  *key |= k;
  *stray |= s;
  return true;
}

// What a text's characters share: the colour, set with the first stroke,
// and whether the screen's state lets kept masks stand for the strokes.
struct CharPen {
  int16_t colour;
  bool colour_set, masks;
};

void draw_char_pixels(CharPen& pen, const CharPixels& c) {
  if (!pen.colour_set) {
    gr_set_colour(pen.colour);
    pen.colour_set = true;
  }
  if (pen.masks && draw_char_mask(c)) return;
  int ends[CHAR_STROKES_MAX][4];
  char_ends(c, ends);
  gr_line_batch(ends, c.stroke_count);
}

// A text's strokes are a few pixels long at most zooms: each of the
// character's distinct coordinates is placed once, and the strokes drawn as
// one batch. A character reaching past the held range takes the general
// path, stroke by stroke.
void draw_char_with(CharPen& pen, unsigned char c, float size, float x, float y) {
  const ViewWindow& v = view_window;
  CharPixels p;
  if (!(c & 0x80)) {  // plain: straight from the glyph's grid
    const GlyphGrid& g = glyph_grid(c);
    if (g.stroke_count == 0) return;
    set_shape(&p, stroke_font.glyph_of[c], g.x_count, g.y_count, g.stroke_count, g.ends);
    uint64_t key = static_cast<uint64_t>(p.shape), stray = 0;
    if (place_cells(g.x_count, g.x_cells, x, size, v.origin_x, v.scale_x, CHAR_X_STEP_SHIFT, p.px, &key, &stray) &&
        place_cells(g.y_count, g.y_cells, y, size, v.origin_y, v.scale_y, CHAR_Y_STEP_SHIFT, p.py, &key, &stray)) {
      p.key = stray ? 0 : key | GR_MASK_KEPT;
      draw_char_pixels(pen, p);
      return;
    }
  }
  CharGrid grid;
  char_grid(c, size, x, y, &grid);
  if (grid.stroke_count == 0) return;
  set_shape(&p, grid.shape, grid.x_count, grid.y_count, grid.stroke_count, grid.ends);
  if (held_pixels(grid.x_count, grid.xs, v.origin_x, v.scale_x, p.px) &&
      held_pixels(grid.y_count, grid.ys, v.origin_y, v.scale_y, p.py)) {
    if (!char_mask_key(p.shape, p.x_count, p.y_count, p.px, p.py, &p.key)) p.key = 0;
    draw_char_pixels(pen, p);
    return;
  }
  for (int i = 0; i < grid.stroke_count; ++i) {
    const uint8_t* e = grid.ends[i];
    draw_line_world(grid.xs[e[0]], grid.ys[e[1]], grid.xs[e[2]], grid.ys[e[3]], 0, pen.colour);
  }
  pen.colour_set = true;
}

}  // namespace

void draw_char(unsigned char c, float size, float x, float y, int16_t colour) {
  CharPen pen{colour, false, gr_line_mask_drawable()};
  draw_char_with(pen, c, size, x, y);
}

void draw_text_world(float x, float y, const char* text, float size, int16_t orientation, int16_t colour) {
  CharPen pen{colour, false, gr_line_mask_drawable()};
  for (int i = 0; text[i]; ++i) {
    float offset = static_cast<float>(i) * size;
    if (orientation == 1)
      draw_char_with(pen, static_cast<unsigned char>(text[i]), size, x + offset, y);
    else
      draw_char_with(pen, static_cast<unsigned char>(text[i]), size, x, y + offset);
  }
}

void regenerate(WindowHandle window) {
  mplus_mouse_hide();
  mplus_window_clear(window);
  mplus_window_select(window);
  mplus_window_set_origin(window, 0, 0);
  if (snap_value != 0) {
    gr_set_colour(GRID_COLOUR);
    draw_grid(window);
  }
  DrawingStore& store = drawing_store;
  for (int s = 0; s <= store.component_count && s < SLOT_COUNT; ++s) {
    const ComponentSlot& slot = store.slots[s];
    const float ox = slot.x1, oy = slot.y1;
    for (const TextEntity* t = slot.texts.head; t; t = t->next)
      draw_text_world(ox + t->x, oy + t->y, t->text, t->size, t->orientation, ENTITY_COLOUR);
    for (const ArcEntity* a = slot.arcs.head; a; a = a->next)
      draw_arc_world(ox + a->cx, oy + a->cy, a->radius, ox + a->start_x, oy + a->start_y, ox + a->end_x,
                     oy + a->end_y, a->tag, ENTITY_COLOUR);
    for (const LineEntity* l = slot.lines.head; l; l = l->next)
      draw_line_world(ox + l->x1, oy + l->y1, ox + l->x2, oy + l->y2, l->flags, ENTITY_COLOUR);
  }
  for (int c = 1; c <= store.connection_count && c < CONNECTION_TABLE; ++c)
    for (const LineEntity* w = store.connections[c].wires.head; w; w = w->next)
      draw_line_world(w->x1, w->y1, w->x2, w->y2, w->flags, ENTITY_COLOUR);
  mplus_mouse_show();
}

void draw_grid(WindowHandle window) {
  const float s = snap_value;
  const ViewWindow& v = view_window;
  // A step or view that is not a positive finite number (a damaged file)
  // has no grid to draw.
  if (!(s > 0) || !std::isfinite(s) || !(v.scale_x > 0) || !(v.scale_y > 0)) return;
  float x0, y0, x_end, y_end;
  if (window == screen_layout.drawing_window) {
    x0 = s * std::trunc(v.origin_x / s + 0.5f);
    y0 = s * std::trunc(v.origin_y / s + 0.5f);
    x_end = view_right();
    y_end = view_bottom();
  } else {
    x0 = 0.0f;
    y0 = 0.0f;
    x_end = PAD_SIDE;
    y_end = PAD_SIDE;
  }
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x_end) || !std::isfinite(y_end)) return;
  GrScreen screen = gr_screen();
  std::vector<char> columns(static_cast<size_t>(screen.width > 0 ? screen.width : 0), 0);
  std::vector<char> rows(static_cast<size_t>(screen.height > 0 ? screen.height : 0), 0);
  grid_axis(x0, x_end, s, v.origin_x, v.scale_x, &columns);
  grid_axis(y0, y_end, s, v.origin_y, v.scale_y, &rows);
  for (size_t px = 0; px < columns.size(); ++px) {
    if (!columns[px]) continue;
    for (size_t py = 0; py < rows.size(); ++py)
      if (rows[py]) gr_set_pixel(static_cast<int>(px), static_cast<int>(py));
  }
}

