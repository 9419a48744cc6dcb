// Ellipses and arcs on the graphics screen, in exact integers.
//
// The outline follows the midpoint rasterisation, in closed form: where the
// curve is flatter than 45 degrees each column's pixel is the curve's height
// there rounded to the nearest pixel, where it is steeper each row's pixel is
// the curve's width rounded. That gives the solid ellipse's half-width on
// every row, and the outline is worked out row by row from it; only the rows
// and columns inside the viewport cost anything, so huge boxes are as cheap as
// small ones. Arcs are the outline pixels whose direction from the centre lies
// in the sweep, so an arc always lies on the outline gr_ellipse draws. Pixels
// go through gr_set_pixel and gr_rectangle, which clip and apply the write mode.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gr.h"

namespace {

using u128 = unsigned __int128;
using i128 = __int128;

// Boxes larger than this are not drawn: beyond it the exact products no longer
// fit in 128 bits. Callers hand over 16-bit pixel positions, far below it.
constexpr int64_t GR_MAX_BOX = int64_t(1) << 27;

uint64_t isqrt(uint64_t q) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(q)));  // corrected below
  while (r > 0 && r * r > q) --r;
  while ((r + 1) * (r + 1) <= q) ++r;
  return r;
}

// Largest value <= limit with the parity of `parity`, or -1.
int64_t with_parity(int64_t value, int64_t limit, int64_t parity) {
  value = std::min(value, limit);
  if ((value - parity) & 1) --value;
  return value;
}

// The box in doubled coordinates about its centre: a pixel (x, y) is
// (2x - sx, 2y - sy), so half-pixel centres of even-sized boxes stay integral.
// w and h are the doubled semi-axes (the box's width and height minus one).
// Magnitudes u = |2x - sx| have the parity of w, v = |2y - sy| that of h.
struct Ellipse {
  int64_t x1, y1, x2, y2;  // inclusive, relative to the view origin
  int64_t sx, sy;
  uint64_t w, h;
  bool has_flat;   // some column lies where the curve is flatter than 45 degrees
  uint64_t u_flat;  // the last such column
  uint64_t v_flat;  // rows below this (in magnitude) belong to the steep part
};

// Row magnitude of the outline pixel in column magnitude u (flat part): the
// nearest to the curve, the outer one on a tie.
uint64_t flat_row(const Ellipse& e, uint64_t u) {
  if (e.w == 0) return e.h;
  const u128 q = u128(e.h) * e.h * (u128(e.w) * e.w - u128(u) * u) / (u128(e.w) * e.w);
  return static_cast<uint64_t>(with_parity(static_cast<int64_t>(isqrt(static_cast<uint64_t>(q))) + 1,
                                           static_cast<int64_t>(e.h), static_cast<int64_t>(e.h)));
}

// Column magnitude of the outline pixel in row magnitude v (steep part).
uint64_t steep_column(const Ellipse& e, uint64_t v) {
  if (e.h == 0) return e.w;
  const u128 q = u128(e.w) * e.w * (u128(e.h) * e.h - u128(v) * v) / (u128(e.h) * e.h);
  return static_cast<uint64_t>(with_parity(static_cast<int64_t>(isqrt(static_cast<uint64_t>(q))) + 1,
                                           static_cast<int64_t>(e.w), static_cast<int64_t>(e.w)));
}

// Half-width of the solid ellipse on row magnitude v: the outermost outline
// pixel of that row (-1 for a row without one). The middle row (or the two
// middle rows of an even height) always reaches the box's sides: the curve's
// side points lie there, or halfway between the two middle rows.
int64_t row_half_width(const Ellipse& e, uint64_t v) {
  if (v <= 1) return static_cast<int64_t>(e.w);
  if (v < e.v_flat) return static_cast<int64_t>(steep_column(e, v));
  // Columns whose flat row reaches v: h^2 u^2 <= w^2 (h^2 - (v - 1)^2).
  uint64_t q;
  if (e.w < (uint64_t(1) << 15) && e.h < (uint64_t(1) << 15)) {  // screen-sized: 64 bits suffice
    const uint64_t hh = e.h * e.h;
    q = e.w * e.w * (hh - (v - 1) * (v - 1)) / hh;
  } else {
    q = static_cast<uint64_t>(u128(e.w) * e.w * (u128(e.h) * e.h - u128(v - 1) * (v - 1)) / (u128(e.h) * e.h));
  }
  return with_parity(static_cast<int64_t>(isqrt(q)), static_cast<int64_t>(e.u_flat),
                     static_cast<int64_t>(e.w));
}

bool make_ellipse(int x1, int y1, int x2, int y2, Ellipse* e) {
  e->x1 = std::min(x1, x2);
  e->x2 = std::max(x1, x2);
  e->y1 = std::min(y1, y2);
  e->y2 = std::max(y1, y2);
  if (e->x2 - e->x1 > GR_MAX_BOX || e->y2 - e->y1 > GR_MAX_BOX) return false;
  e->sx = e->x1 + e->x2;
  e->sy = e->y1 + e->y2;
  e->w = static_cast<uint64_t>(e->x2 - e->x1);
  e->h = static_cast<uint64_t>(e->y2 - e->y1);
  // The 45-degree point: u^2 (w^2 + h^2) <= w^4.
  int64_t u = 0;
  if (e->w > 0) {
    const u128 w2 = u128(e->w) * e->w;
    const u128 q = w2 * w2 / (w2 + u128(e->h) * e->h);
    u = with_parity(static_cast<int64_t>(isqrt(static_cast<uint64_t>(q))), static_cast<int64_t>(e->w),
                    static_cast<int64_t>(e->w));
  }
  e->has_flat = u >= 0;
  e->u_flat = e->has_flat ? static_cast<uint64_t>(u) : 0;
  e->v_flat = e->has_flat ? flat_row(*e, e->u_flat) : e->h + 2;
  return true;
}

struct Area {
  int64_t x1, y1, x2, y2;  // the viewport relative to the view origin
};

Area visible_area() {
  int vx1, vy1, vx2, vy2, ox, oy;
  gr_get_viewport(&vx1, &vy1, &vx2, &vy2);
  gr_get_view_origin(&ox, &oy);
  const GrScreen screen = gr_screen();
  return Area{int64_t(std::max(vx1, 0)) - ox, int64_t(std::max(vy1, 0)) - oy,
              int64_t(std::min(vx2, screen.width - 1)) - ox, int64_t(std::min(vy2, screen.height - 1)) - oy};
}

// Calls plot(x, y, X, Y) once for every visible outline pixel, with (X, Y)
// its doubled offset from the centre. Row by row, the outline is the part of
// the solid ellipse's row that reaches past the row next further out (at
// least the row's outermost pixel), so the outline is closed and 8-connected.
template <class Plot>
void for_each_outline_pixel(const Ellipse& e, const Area& a, Plot plot) {
  const int64_t ya = std::max(e.y1, a.y1), yb = std::min(e.y2, a.y2);
  for (int64_t y = ya; y <= yb; ++y) {
    const int64_t Y = 2 * y - e.sy;
    const uint64_t v = static_cast<uint64_t>(std::llabs(Y));
    const int64_t outer = row_half_width(e, v);
    if (outer < 0) continue;
    // Magnitudes in (inner, outer] are on the outline; the top row is whole.
    int64_t inner = v + 2 > e.h ? -outer - 2 : row_half_width(e, v + 2);
    if (inner >= outer) inner = outer - 2;
    const auto run = [&](int64_t X1, int64_t X2) {  // doubled offsets, inclusive, same parity
      const int64_t x1 = std::max((X1 + e.sx) / 2, a.x1), x2 = std::min((X2 + e.sx) / 2, a.x2);
      for (int64_t x = x1; x <= x2; ++x) plot(x, y, 2 * x - e.sx, Y);
    };
    if (inner < 0) {
      run(-outer, outer);
    } else {
      run(-outer, -(inner + 2));
      run(inner + 2, outer);
    }
  }
}

// Directions as on the screen, y pointing up, counterclockwise positive.
struct Direction {
  i128 x, y;
};

i128 cross(const Direction& a, const Direction& b) { return a.x * b.y - a.y * b.x; }
i128 dot(const Direction& a, const Direction& b) { return a.x * b.x + a.y * b.y; }

// The sweep counterclockwise from `from` to `to`, both included; equal
// directions mean the whole turn.
struct Sweep {
  Direction from, to;
  bool whole;
  // 0 for directions in [0, 180) degrees past `from`, 1 for [180, 360).
  int half(const Direction& d) const {
    const i128 c = cross(from, d);
    return c > 0 || (c == 0 && dot(from, d) > 0) ? 0 : 1;
  }
  bool contains(const Direction& d) const {
    if (whole || (d.x == 0 && d.y == 0)) return true;
    const int hd = half(d), ht = half(to);
    if (hd != ht) return hd < ht;
    return cross(d, to) >= 0;
  }
};

// A ray through the centre itself has no direction; it is taken as 0 degrees.
Direction ray(const Ellipse& e, int x, int y) {
  Direction d{i128(2) * x - e.sx, -(i128(2) * y - e.sy)};
  if (d.x == 0 && d.y == 0) d.x = 1;
  return d;
}

}  // namespace

void gr_ellipse(int fill, int x1, int y1, int x2, int y2) {
  Ellipse e;
  if (gr_screen().mode == 0 || !make_ellipse(x1, y1, x2, y2, &e)) return;
  const Area a = visible_area();
  if (fill != GR_FILL_SOLID) {
    for_each_outline_pixel(e, a, [](int64_t x, int64_t y, int64_t, int64_t) {
      gr_set_pixel(static_cast<int>(x), static_cast<int>(y));
    });
    return;
  }
  const int64_t ya = std::max(e.y1, a.y1), yb = std::min(e.y2, a.y2);
  for (int64_t y = ya; y <= yb; ++y) {
    const int64_t half = row_half_width(e, static_cast<uint64_t>(std::llabs(2 * y - e.sy)));
    if (half < 0) continue;
    const int64_t xa = std::max((e.sx - half) / 2, a.x1), xb = std::min((e.sx + half) / 2, a.x2);
    if (xa <= xb) gr_rectangle(GR_FILL_SOLID, static_cast<int>(xa), static_cast<int>(y), static_cast<int>(xb),
                               static_cast<int>(y));
  }
}

void gr_arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Ellipse e;
  if (gr_screen().mode == 0 || !make_ellipse(x1, y1, x2, y2, &e)) return;
  Sweep sweep{ray(e, x3, y3), ray(e, x4, y4), false};
  sweep.whole = cross(sweep.from, sweep.to) == 0 && dot(sweep.from, sweep.to) > 0;
  for_each_outline_pixel(e, visible_area(), [&](int64_t x, int64_t y, int64_t X, int64_t Y) {
    if (sweep.contains(Direction{X, -Y})) gr_set_pixel(static_cast<int>(x), static_cast<int>(y));
  });
}
