// Ellipses and arcs on the graphics screen, in exact integers.
//
// The outline follows the midpoint rasterisation, in closed form: where the
// curve is flatter than 45 degrees each column's pixel is the curve's height
// there rounded to the nearest pixel, where it is steeper each row's pixel is
// the curve's width rounded. That gives the solid ellipse's half-width on
// every row, and the outline is worked out row by row from it; only the rows
// and columns inside the viewport cost anything, so huge boxes are as cheap as
// small ones. Arcs are the outline pixels whose direction from the centre lies
// in the sweep, so an arc always lies on the outline gr_ellipse draws. The
// rows' half-widths depend on the box's size alone and are kept per size, so
// the junction dots and the arcs a drawing repeats cost a table look-up a
// row; pixels are written directly, already clipped.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/screen/gr.h"
#include "platform/screen/gr_internal.h"
#include "platform/screen/gr_masks.h"
#include "platform/screen/gr_shape_cache.h"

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
  const int32_t* half;  // row_half_width for v = 0..h when kept for this size, else null
  GrKeptShape* kept;      // the size's kept shape, or null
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

// The parts of the shape that depend on the size alone.
void shape_for_size(Ellipse* e) {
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
}

constexpr uint64_t MASK_SIDE = 8;

void use_kept_shape(Ellipse* e) {
  e->half = nullptr;
  e->kept = nullptr;
  GrKeptShape* kept = gr_kept_shape(e->w, e->h);
  if (!kept) {
    shape_for_size(e);
    return;
  }
  if (kept->half.empty()) {
    shape_for_size(e);
    kept->has_flat = e->has_flat;
    kept->u_flat = e->u_flat;
    kept->v_flat = e->v_flat;
    kept->half.resize(e->h + 1);
    for (uint64_t v = 0; v <= e->h; ++v) kept->half[v] = static_cast<int32_t>(row_half_width(*e, v));
  }
  e->has_flat = kept->has_flat;
  e->u_flat = kept->u_flat;
  e->v_flat = kept->v_flat;
  e->half = kept->half.data();
  e->kept = kept;
}

// row_half_width for v <= h, from the kept table where there is one.
inline int64_t half_width(const Ellipse& e, uint64_t v) { return e.half ? e.half[v] : row_half_width(e, v); }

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
  use_kept_shape(e);
  return true;
}

struct Area {
  int64_t x1, y1, x2, y2;  // the viewport relative to the view origin
};

Area visible_area(const GrTarget& t) {
  return Area{t.x1 - t.origin_x, t.y1 - t.origin_y, t.x2 - t.origin_x, t.y2 - t.origin_y};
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
    const int64_t outer = half_width(e, v);
    if (outer < 0) continue;
    // Magnitudes in (inner, outer] are on the outline; the top row is whole.
    int64_t inner = v + 2 > e.h ? -outer - 2 : half_width(e, v + 2);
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

// The masks of a box of up to 8 x 8 pixels, from the same rows and outline
// as any other box, placed at the corner.
void make_masks(const Ellipse& e) {
  GrKeptShape& k = *e.kept;
  Ellipse at_corner;
  make_ellipse(0, 0, static_cast<int>(e.w), static_cast<int>(e.h), &at_corner);
  const Area whole{0, 0, static_cast<int64_t>(e.w), static_cast<int64_t>(e.h)};
  for (int64_t y = 0; y <= whole.y2; ++y) {
    const int64_t half = half_width(at_corner, static_cast<uint64_t>(std::llabs(2 * y - at_corner.sy)));
    if (half < 0) continue;
    for (int64_t x = (at_corner.sx - half) / 2; x <= (at_corner.sx + half) / 2; ++x)
      k.solid_mask |= uint64_t(1) << (y * MASK_SIDE + x);
  }
  for_each_outline_pixel(at_corner, whole, [&](int64_t x, int64_t y, int64_t, int64_t) {
    k.outline_mask |= uint64_t(1) << (y * MASK_SIDE + x);
  });
  k.masks_made = true;
}

// Directions as on the screen, y pointing up, counterclockwise positive.
// T is wide enough for the products of the components: 128 bits in
// general, 64 when every component is below 2^30.
template <class T>
struct Direction {
  T x, y;
};

template <class T>
T cross(const Direction<T>& a, const Direction<T>& b) { return a.x * b.y - a.y * b.x; }
template <class T>
T dot(const Direction<T>& a, const Direction<T>& b) { return a.x * b.x + a.y * b.y; }

// The sweep counterclockwise from `from` to `to`, both included; equal
// directions mean the whole turn.
template <class T>
struct Sweep {
  Direction<T> from, to;
  bool whole;
  int to_half;
  Sweep(const Direction<T>& f, const Direction<T>& t) : from(f), to(t) {
    whole = cross(from, to) == 0 && dot(from, to) > 0;
    to_half = half(to);
  }
  // 0 for directions in [0, 180) degrees past `from`, 1 for [180, 360).
  int half(const Direction<T>& d) const {
    const T c = cross(from, d);
    return c > 0 || (c == 0 && dot(from, d) > 0) ? 0 : 1;
  }
  bool contains(const Direction<T>& d) const {
    if (whole || (d.x == 0 && d.y == 0)) return true;
    const int hd = half(d);
    if (hd != to_half) return hd < to_half;
    return cross(d, to) >= 0;
  }
};

// A ray through the centre itself has no direction; it is taken as 0 degrees.
Direction<i128> ray(const Ellipse& e, int x, int y) {
  Direction<i128> d{i128(2) * x - e.sx, -(i128(2) * y - e.sy)};
  if (d.x == 0 && d.y == 0) d.x = 1;
  return d;
}

bool below_2_30(const Direction<i128>& d) {
  const i128 limit = i128(1) << 30;
  return d.x > -limit && d.x < limit && d.y > -limit && d.y < limit;
}

template <class T>
void draw_arc(const GrTarget& t, const Ellipse& e, const Direction<i128>& from, const Direction<i128>& to) {
  const Sweep<T> sweep(Direction<T>{static_cast<T>(from.x), static_cast<T>(from.y)},
                       Direction<T>{static_cast<T>(to.x), static_cast<T>(to.y)});
  for_each_outline_pixel(e, visible_area(t), [&](int64_t x, int64_t y, int64_t X, int64_t Y) {
    if (sweep.contains(Direction<T>{X, -Y})) gr_put(t, x + t.origin_x, y + t.origin_y);
  });
}

// Arcs of boxes of up to 8 x 8 pixels as masks from the box's corner, by
// the box's size and the rays of their ends where these are short (the
// rays' offsets are fixed by the pixels, so an arc repeated at another
// place is the same mask). A table of fixed size, an entry replaced when
// another key lands on it.
GrMaskTable<10> arc_masks;

bool arc_mask_key(const Ellipse& e, const Direction<i128>& from, const Direction<i128>& to, uint64_t* key) {
  const i128 offsets[4] = {from.x, from.y, to.x, to.y};
  uint64_t k = e.w | e.h << 3;
  for (int i = 0; i < 4; ++i) {
    if (offsets[i] < -128 || offsets[i] > 127) return false;
    k |= static_cast<uint64_t>(offsets[i] + 128) << (6 + 8 * i);
  }
  *key = k | GR_MASK_KEPT;
  return true;
}

// The outline mask's pixels in the sweep, each tested as draw_arc does.
uint64_t make_arc_mask(const Ellipse& e, const Direction<i128>& from, const Direction<i128>& to) {
  const Sweep<int64_t> sweep(Direction<int64_t>{static_cast<int64_t>(from.x), static_cast<int64_t>(from.y)},
                             Direction<int64_t>{static_cast<int64_t>(to.x), static_cast<int64_t>(to.y)});
  uint64_t mask = 0;
  for (uint64_t m = e.kept->outline_mask; m; m &= m - 1) {
    const int bit = __builtin_ctzll(m);
    const int64_t X = 2 * int64_t(bit % MASK_SIDE) - static_cast<int64_t>(e.w);
    const int64_t Y = 2 * int64_t(bit / MASK_SIDE) - static_cast<int64_t>(e.h);
    if (sweep.contains(Direction<int64_t>{X, -Y})) mask |= uint64_t(1) << bit;
  }
  return mask;
}

}  // namespace

void gr_ellipse(int fill, int x1, int y1, int x2, int y2) {
  GrTarget t;
  Ellipse e;
  // The dots first: their masks need no more than the box's size.
  const int64_t bx = std::min(x1, x2), by = std::min(y1, y2);
  const uint64_t w = static_cast<uint64_t>(std::max(x1, x2) - bx), h = static_cast<uint64_t>(std::max(y1, y2) - by);
  if (w < MASK_SIDE && h < MASK_SIDE) {
    GrKeptShape& kept = *gr_kept_shape(w, h);
    if (!kept.masks_made) {
      make_ellipse(x1, y1, x2, y2, &e);
      make_masks(e);
    }
    gr_put_pen_mask(bx, by, fill == GR_FILL_SOLID ? kept.solid_mask : kept.outline_mask);
    return;
  }
  if (!gr_target(&t) || !make_ellipse(x1, y1, x2, y2, &e)) return;
  gr_note_change();
  const Area a = visible_area(t);
  if (fill != GR_FILL_SOLID) {
    for_each_outline_pixel(e, a, [&](int64_t x, int64_t y, int64_t, int64_t) { gr_put(t, x + t.origin_x, y + t.origin_y); });
    return;
  }
  const int64_t ya = std::max(e.y1, a.y1), yb = std::min(e.y2, a.y2);
  for (int64_t y = ya; y <= yb; ++y) {
    const int64_t half = half_width(e, static_cast<uint64_t>(std::llabs(2 * y - e.sy)));
    if (half < 0) continue;
    const int64_t xa = std::max((e.sx - half) / 2, a.x1), xb = std::min((e.sx + half) / 2, a.x2);
    if (xa <= xb) gr_put_row(t, y + t.origin_y, xa + t.origin_x, xb + t.origin_x);
  }
}

void gr_arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  GrTarget t;
  Ellipse e;
  if (!gr_target(&t) || !make_ellipse(x1, y1, x2, y2, &e)) return;
  gr_note_change();
  const Direction<i128> from = ray(e, x3, y3), to = ray(e, x4, y4);
  uint64_t key;
  if (e.kept && e.w < MASK_SIDE && e.h < MASK_SIDE && arc_mask_key(e, from, to, &key)) {
    if (!e.kept->masks_made) make_masks(e);
    GrKeptMask& kept = arc_masks.entry(key);
    if (kept.key != key) kept = GrKeptMask{key, make_arc_mask(e, from, to)};
    gr_put_mask(t, e.x1 + t.origin_x, e.y1 + t.origin_y, kept.mask);
    return;
  }
  // The outline's own offsets stay below 2^28 (the largest box).
  if (below_2_30(from) && below_2_30(to))
    draw_arc<int64_t>(t, e, from, to);
  else
    draw_arc<i128>(t, e, from, to);
}
