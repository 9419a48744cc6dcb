// The graphics screen: the one indexed framebuffer, its modes, clipping,
// pixels, lines, rectangles and text cells. Ellipses and arcs are in
// gr_ellipse.cpp, the PNG writer in png.cpp.
#include "platform/screen/gr.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/screen/console_fonts.h"
#include "platform/screen/gr_internal.h"
#include "platform/screen/gr_masks.h"

namespace {

constexpr int GR_MAX_WIDTH = 640;
constexpr int GR_MAX_HEIGHT = 480;
constexpr int GR_TEXT_COLUMNS = 80;

// Everything but the pixels; the defaults are the state before any mode is set.
struct GrSettings {
  int mode = 0;
  int width = 0, height = 0, cell_height = 16, text_rows = 0;
  bool two_colour = false;
  int view_x1 = 0, view_y1 = 0, view_x2 = -1, view_y2 = -1;  // as set; clipped to the screen when used
  int origin_x = 0, origin_y = 0;
  int text_top = 1, text_left = 1, text_bottom = 0, text_right = 0;
  int text_row = 1, text_col = 1;
  int colour = 15, text_colour = 15, write_mode = GR_WRITE_REPLACE;
  uint16_t style = GR_STYLE_SOLID;
  int current_x = 0, current_y = 0;
};

struct Clip {
  int64_t x1, y1, x2, y2;  // absolute, inclusive; empty when x1 > x2 or y1 > y2
};

struct GrState {
  GrSettings s;
  Clip clip = {0, 0, -1, -1};  // the viewport cut to the screen, kept with every change of either
  uint32_t changes = 0;
  // Fixed storage so the pointer handed out by gr_screen stays valid across modes.
  uint8_t pixels[GR_MAX_WIDTH * GR_MAX_HEIGHT] = {};
};

// The single framebuffer of the program.
GrState gr_state;

void update_clip() {
  const GrSettings& s = gr_state.s;
  gr_state.clip = Clip{std::max(s.view_x1, 0), std::max(s.view_y1, 0), std::min(s.view_x2, s.width - 1),
                       std::min(s.view_y2, s.height - 1)};
}

// The value actually stored: 0..15, or 0/15 on the 2-colour screen.
uint8_t stored_colour(int colour) {
  if (gr_state.s.two_colour) return colour != 0 ? 15 : 0;
  return static_cast<uint8_t>(colour & 15);
}

// One pixel at an absolute position already known to lie inside the clip.
inline void put(int64_t x, int64_t y, uint8_t colour, bool xor_mode) {
  uint8_t* p = &gr_state.pixels[y * gr_state.s.width + x];
  *p = xor_mode ? static_cast<uint8_t>(*p ^ colour) : colour;
}

inline bool inside(const Clip& c, int64_t x, int64_t y) { return x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2; }

// Minor-axis offset after j steps of a line of n major and d minor steps:
// j * d / n rounded to nearest, halves away from the start. Exact for any
// int end points.
inline uint64_t minor_offset(uint64_t j, uint64_t d, uint64_t n) {
  if (n < (uint64_t(1) << 31)) return (2 * j * d + n) / (2 * n);
  using u128 = unsigned __int128;
  return static_cast<uint64_t>((u128(2) * j * d + n) / (u128(2) * n));
}

// First j in [lo, hi] with minor_offset(j) >= k (hi + 1 when none); the offset never decreases.
uint64_t first_at_least(uint64_t lo, uint64_t hi, uint64_t k, uint64_t d, uint64_t n) {
  uint64_t a = lo, b = hi + 1;
  while (a < b) {
    uint64_t m = a + (b - a) / 2;
    if (minor_offset(m, d, n) >= k) b = m;
    else a = m + 1;
  }
  return a;
}

// Writes count pixels from index, step apart, with the minor step taken
// whenever the error term carries. Indexes, not pointers: nothing is formed
// outside the framebuffer, not even one step past the last pixel.
template <bool Xor, bool Solid>
void walk(int64_t index, uint64_t count, int64_t major_step, int64_t minor_step, uint64_t remainder, uint64_t step_d,
          uint64_t two_n, uint8_t colour, uint16_t mask, uint64_t i, uint64_t di) {
  uint8_t* pixels = gr_state.pixels;
  for (uint64_t k = 0; k < count; ++k, i += di) {  // i: pixel number from the caller's start, modulo 2^64
    if (Solid || ((mask >> (15 - (i & 15))) & 1)) pixels[index] = Xor ? static_cast<uint8_t>(pixels[index] ^ colour) : colour;
    index += major_step;
    remainder += step_d;  // d <= n, so one carry at most
    if (remainder >= two_n) {
      remainder -= two_n;
      index += minor_step;
    }
  }
}

// The line is walked from the end with the smaller major coordinate whatever
// order the caller gives, so both directions set the same pixels (a line can
// be erased by drawing it back); the style mask still counts from (ax, ay).
// Kept out of line: the common case below stays small.
__attribute__((noinline)) void draw_line_abs(int64_t ax, int64_t ay, int64_t bx, int64_t by, uint16_t mask) {
  const Clip& c = gr_state.clip;
  if (c.x1 > c.x2 || c.y1 > c.y2) return;
  const uint8_t colour = stored_colour(gr_state.s.colour);
  const bool xor_mode = gr_state.s.write_mode == GR_WRITE_XOR;
  const bool x_major = std::llabs(bx - ax) >= std::llabs(by - ay);
  int64_t pa = x_major ? ax : ay, qa = x_major ? ay : ax;  // major, minor of the start
  int64_t pb = x_major ? bx : by, qb = x_major ? by : bx;
  const bool reversed = pa > pb;
  if (reversed) {
    std::swap(pa, pb);
    std::swap(qa, qb);
  }
  const uint64_t n = static_cast<uint64_t>(pb - pa);
  const uint64_t d = static_cast<uint64_t>(qb > qa ? qb - qa : qa - qb);
  const int64_t sign = qb >= qa ? 1 : -1;
  uint64_t ulo = 0, uhi = n;
  // The first step's offset exactly, then an error term: the same pixels as
  // minor_offset gives for every step, without a division per pixel.
  uint64_t offset = 0, remainder = n;
  if (!inside(c, ax, ay) || !inside(c, bx, by)) {
    const int64_t major_lo = x_major ? c.x1 : c.y1, major_hi = x_major ? c.x2 : c.y2;
    const int64_t minor_lo = x_major ? c.y1 : c.x1, minor_hi = x_major ? c.y2 : c.x2;
    // Steps whose major coordinate is inside the clip.
    int64_t jl = std::max<int64_t>(0, major_lo - pa), jh = std::min<int64_t>(static_cast<int64_t>(n), major_hi - pa);
    if (jl > jh) return;
    // Steps whose minor coordinate qa + sign * offset is inside the clip.
    int64_t klo = sign > 0 ? minor_lo - qa : qa - minor_hi;  // wanted offset range
    int64_t khi = sign > 0 ? minor_hi - qa : qa - minor_lo;
    if (khi < 0 || klo > static_cast<int64_t>(d)) return;
    ulo = static_cast<uint64_t>(jl);
    uhi = static_cast<uint64_t>(jh);
    if (n > 0) {
      if (klo > 0) ulo = std::max(ulo, first_at_least(ulo, uhi, static_cast<uint64_t>(klo), d, n));
      if (khi < static_cast<int64_t>(d)) {
        uint64_t past = first_at_least(ulo, uhi, static_cast<uint64_t>(khi) + 1, d, n);
        if (past == 0) return;
        uhi = std::min(uhi, past - 1);
      }
    } else if (klo > 0 || khi < 0) {
      return;
    }
    // No step left on both axes at once: the line passes the clip by.
    if (ulo > uhi) return;
    if (n > 0 && n < (uint64_t(1) << 30)) {  // screen-sized: 64 bits suffice
      const uint64_t numerator = 2 * ulo * d + n;
      offset = numerator / (2 * n);
      remainder = numerator % (2 * n);
    } else if (n > 0) {
      using u128 = unsigned __int128;
      const u128 numerator = u128(2) * ulo * d + n;
      offset = static_cast<uint64_t>(numerator / (2 * n));
      remainder = static_cast<uint64_t>(numerator % (2 * n));
    }
  }
  // The step range was clipped on both axes, so every pixel lies inside.
  const int64_t width = gr_state.s.width;
  const int64_t major0 = pa + static_cast<int64_t>(ulo);
  const int64_t minor0 = qa + sign * static_cast<int64_t>(offset);
  const int64_t index = (x_major ? minor0 : major0) * width + (x_major ? major0 : minor0);
  const uint64_t count = uhi - ulo + 1;
  const bool solid = mask == 0xFFFF;
  if (solid && !xor_mode && x_major && d == 0) {  // a solid row
    std::memset(&gr_state.pixels[index], colour, count);
    return;
  }
  const int64_t major_step = x_major ? 1 : width;
  const int64_t minor_step = (x_major ? width : 1) * sign;
  // With n == 0 the single pixel never steps; an unreachable carry keeps the loop uniform.
  const uint64_t two_n = n ? 2 * n : 1, step_d = n ? 2 * d : 0;
  const uint64_t i0 = reversed ? n - ulo : ulo, di = reversed ? ~uint64_t(0) : 1;
  if (solid && xor_mode)
    walk<true, true>(index, count, major_step, minor_step, remainder, step_d, two_n, colour, mask, i0, di);
  else if (solid)
    walk<false, true>(index, count, major_step, minor_step, remainder, step_d, two_n, colour, mask, i0, di);
  else if (xor_mode)
    walk<true, false>(index, count, major_step, minor_step, remainder, step_d, two_n, colour, mask, i0, di);
  else
    walk<false, false>(index, count, major_step, minor_step, remainder, step_d, two_n, colour, mask, i0, di);
}

// Solid replace-mode rows are one memset each.
void fill_abs(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t colour, bool xor_mode) {
  const Clip& c = gr_state.clip;
  x1 = std::max(x1, c.x1);
  y1 = std::max(y1, c.y1);
  x2 = std::min(x2, c.x2);
  y2 = std::min(y2, c.y2);
  if (x1 > x2) return;
  for (int64_t y = y1; y <= y2; ++y) {
    uint8_t* row = &gr_state.pixels[y * gr_state.s.width];
    if (!xor_mode) {
      std::memset(row + x1, colour, static_cast<size_t>(x2 - x1 + 1));
    } else {
      for (int64_t x = x1; x <= x2; ++x) row[x] ^= colour;
    }
  }
}

const uint8_t* glyph(unsigned char ch) {
  switch (gr_state.s.cell_height) {
    case 16: return console_font_16[ch];
    case 14: return console_font_14[ch];
    default: return console_font_8[ch];
  }
}

bool glyph_is_blank(unsigned char ch) {
  const uint8_t* g = glyph(ch);
  for (int r = 0; r < gr_state.s.cell_height; ++r)
    if (g[r]) return false;
  return true;
}

// An absolute text cell, opaque: glyph in the text colour over colour 0.
void draw_cell(int row, int col, unsigned char ch) {
  GrSettings& s = gr_state.s;
  const uint8_t colour = stored_colour(s.text_colour);
  const uint8_t* g = glyph(ch);
  const int x0 = (col - 1) * 8, y0 = (row - 1) * s.cell_height;
  for (int r = 0; r < s.cell_height; ++r) {
    uint8_t* line = &gr_state.pixels[(y0 + r) * s.width + x0];
    for (int b = 0; b < 8; ++b) line[b] = (g[r] >> (7 - b)) & 1 ? colour : 0;
  }
}

}  // namespace

int gr_set_video_mode(int mode) {
  if (mode == -1) mode = 3;
  int height, cell;
  switch (mode) {
    case 3: height = 400, cell = 16; break;
    case 18: height = 480, cell = 16; break;
    case 16: height = 350, cell = 14; break;
    case 14:
    case 6: height = 200, cell = 8; break;
    default: return 0;
  }
  GrSettings& s = gr_state.s;
  s.mode = mode;
  s.width = GR_MAX_WIDTH;
  s.height = height;
  s.cell_height = cell;
  s.text_rows = height / cell;
  s.two_colour = mode == 6;
  std::memset(gr_state.pixels, 0, sizeof gr_state.pixels);
  s.view_x1 = s.view_y1 = 0;
  s.view_x2 = s.width - 1;
  s.view_y2 = s.height - 1;
  s.origin_x = s.origin_y = 0;
  s.text_top = s.text_left = 1;
  s.text_bottom = s.text_rows;
  s.text_right = GR_TEXT_COLUMNS;
  s.text_row = s.text_col = 1;
  s.write_mode = GR_WRITE_REPLACE;
  s.style = GR_STYLE_SOLID;
  s.current_x = s.current_y = 0;
  update_clip();
  ++gr_state.changes;
  return s.text_rows;
}

void gr_set_viewport(int x1, int y1, int x2, int y2) {
  GrSettings& s = gr_state.s;
  s.view_x1 = x1;
  s.view_y1 = y1;
  s.view_x2 = x2;
  s.view_y2 = y2;
  s.origin_x = x1;
  s.origin_y = y1;
  update_clip();
}

void gr_set_view_origin(int x, int y) {
  gr_state.s.origin_x = x;
  gr_state.s.origin_y = y;
}

// A new window starts writing at its own (1, 1), so nothing written next can
// land at a position meant for the window before.
void gr_set_text_window(int top_row, int left_col, int bottom_row, int right_col) {
  GrSettings& s = gr_state.s;
  s.text_top = top_row;
  s.text_left = left_col;
  s.text_bottom = bottom_row;
  s.text_right = right_col;
  s.text_row = s.text_col = 1;
}

void gr_set_text_position(int row, int col) {
  gr_state.s.text_row = row;
  gr_state.s.text_col = col;
}

void gr_get_text_position(int* row, int* col) {
  if (row) *row = gr_state.s.text_row;
  if (col) *col = gr_state.s.text_col;
}

// Every character, shown or dropped, moves the position one column on, so
// the position always tells how much was written.
void gr_write_text(const char* text) {
  if (!text) return;
  GrSettings& s = gr_state.s;
  const int bottom = std::min(s.text_bottom, s.text_rows);
  const int right = std::min(s.text_right, GR_TEXT_COLUMNS);
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      ++s.text_row;
      s.text_col = 1;
      continue;
    }
    const int64_t row = int64_t(s.text_top) + s.text_row - 1, col = int64_t(s.text_left) + s.text_col - 1;
    if (s.mode != 0 && s.text_row >= 1 && s.text_col >= 1 && row >= 1 && col >= 1 && row <= bottom && col <= right)
      draw_cell(static_cast<int>(row), static_cast<int>(col), static_cast<unsigned char>(*p));
    ++s.text_col;
  }
  ++gr_state.changes;
}

void gr_set_text_colour(int colour) { gr_state.s.text_colour = colour; }
void gr_set_colour(int colour) { gr_state.s.colour = colour; }

// Only replace and XOR exist on this screen; other modes leave it as it was.
void gr_set_write_mode(int mode) {
  if (mode == GR_WRITE_REPLACE || mode == GR_WRITE_XOR) gr_state.s.write_mode = mode;
}

void gr_set_line_style(uint16_t mask) { gr_state.s.style = mask; }

void gr_move_to(int x, int y) {
  gr_state.s.current_x = x;
  gr_state.s.current_y = y;
}

namespace {

// A solid line in replace mode with both ends inside the clip, as
// draw_line_abs walks it, without the clipping; anything else goes there.
inline void line_abs(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  const GrSettings& s = gr_state.s;
  if (s.style != GR_STYLE_SOLID || s.write_mode != GR_WRITE_REPLACE || !inside(gr_state.clip, ax, ay) ||
      !inside(gr_state.clip, bx, by)) {
    draw_line_abs(ax, ay, bx, by, s.style);
    return;
  }
  const int64_t width = s.width;
  const int64_t dx = bx - ax, dy = by - ay;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  int64_t index, n, d, major_step, minor_step;
  if (adx >= ady) {
    const bool reversed = dx < 0;
    index = reversed ? by * width + bx : ay * width + ax;
    n = adx;
    d = ady;
    major_step = 1;
    minor_step = (reversed ? dy <= 0 : dy >= 0) ? width : -width;
  } else {
    const bool reversed = dy < 0;
    index = reversed ? by * width + bx : ay * width + ax;
    n = ady;
    d = adx;
    major_step = width;
    minor_step = (reversed ? dx <= 0 : dx >= 0) ? 1 : -1;
  }
  // The error term of draw_line_abs from the first step: offset 0, remainder n.
  const uint64_t un = static_cast<uint64_t>(n), ud = static_cast<uint64_t>(d);
  walk<false, true>(index, un + 1, major_step, minor_step, un, un ? 2 * ud : 0, un ? 2 * un : 1,
                    stored_colour(s.colour), 0xFFFF, 0, 0);
}

}  // namespace

void gr_line_to(int x, int y) {
  GrSettings& s = gr_state.s;
  line_abs(int64_t(s.current_x) + s.origin_x, int64_t(s.current_y) + s.origin_y, int64_t(x) + s.origin_x,
           int64_t(y) + s.origin_y);
  s.current_x = x;
  s.current_y = y;
  ++gr_state.changes;
}

void gr_line(int x1, int y1, int x2, int y2) {
  GrSettings& s = gr_state.s;
  line_abs(int64_t(x1) + s.origin_x, int64_t(y1) + s.origin_y, int64_t(x2) + s.origin_x, int64_t(y2) + s.origin_y);
  s.current_x = x2;
  s.current_y = y2;
  ++gr_state.changes;
}

namespace {

constexpr int64_t MASK_SIDE = 8;

// The pixels of every line that fits an 8 x 8 mask, by its major length n,
// minor length d, which axis is major and which way the minor goes, placed
// with its smaller corner at the mask's: the offsets of draw_line_abs.
struct LinePatterns {
  uint64_t at[2][2][MASK_SIDE][MASK_SIDE];  // [x major][minor rising][n][d], d <= n
};

constexpr LinePatterns make_line_patterns() {
  LinePatterns p{};
  for (int x_major = 0; x_major < 2; ++x_major)
    for (int rising = 0; rising < 2; ++rising)
      for (int64_t n = 0; n < MASK_SIDE; ++n)
        for (int64_t d = 0; d <= n; ++d) {
          uint64_t mask = 0;
          for (int64_t j = 0; j <= n; ++j) {
            const int64_t offset = n ? (2 * j * d + n) / (2 * n) : 0;
            const int64_t minor = rising ? offset : d - offset;
            const int64_t x = x_major ? j : minor, y = x_major ? minor : j;
            mask |= uint64_t(1) << (y * MASK_SIDE + x);
          }
          p.at[x_major][rising][n][d] = mask;
        }
  return p;
}

constexpr LinePatterns LINE_PATTERNS = make_line_patterns();

// Sets the pixels of a line, relative to the mask's corner, in the mask.
inline void mask_line(int64_t ax, int64_t ay, int64_t bx, int64_t by, uint64_t* mask) {
  const int64_t dx = bx - ax, dy = by - ay;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool x_major = adx >= ady;
  // Walked from the end with the smaller major coordinate; the minor rises
  // along the walk when both differences have the same sign.
  const bool rising = x_major ? (dx >= 0) == (dy >= 0) || dy == 0 : (dy >= 0) == (dx >= 0) || dx == 0;
  const int64_t n = x_major ? adx : ady, d = x_major ? ady : adx;
  const int64_t corner_x = std::min(ax, bx), corner_y = std::min(ay, by);
  *mask |= LINE_PATTERNS.at[x_major][rising][n][d] << (corner_y * MASK_SIDE + corner_x);
}

// Writes the pixels of an 8 x 8 mask with its corner at the absolute (ax,
// ay), in replace mode: a block inside the clip a row at a time, one that
// is not cut to the clip first, whole columns and rows of it at once.
// Each byte of 8 bits as 8 bytes of 0xFF where its bits are set.
struct ByteSpreads {
  uint64_t of[256];
};

constexpr ByteSpreads make_byte_spreads() {
  ByteSpreads t{};
  for (int b = 0; b < 256; ++b)
    for (int k = 0; k < 8; ++k)
      if (b >> k & 1) t.of[b] |= uint64_t(0xFF) << (8 * k);
  return t;
}

constexpr ByteSpreads BYTE_SPREADS = make_byte_spreads();

void put_mask(int64_t ax, int64_t ay, uint64_t mask, uint8_t colour) {
  const Clip& c = gr_state.clip;
  const int64_t width = gr_state.s.width;
  const int64_t corner = ay * width + ax;  // an index, which may lie off the screen; the pixels do not
  if (ax >= c.x1 && ay >= c.y1 && ax + MASK_SIDE - 1 <= c.x2 && ay + MASK_SIDE - 1 <= c.y2) {
    // The whole block lies inside: each row is one 8-byte blend (little-endian
    // byte order puts column k in byte k).
    const uint64_t colours = uint64_t(colour) * 0x0101010101010101ull;
    for (int64_t r = 0; mask; ++r, mask >>= MASK_SIDE) {
      const uint64_t spread = BYTE_SPREADS.of[mask & 0xFF];
      if (!spread) continue;
      uint8_t* row = &gr_state.pixels[corner + r * width];
      uint64_t bytes;
      std::memcpy(&bytes, row, sizeof bytes);
      bytes = (bytes & ~spread) | (colours & spread);
      std::memcpy(row, &bytes, sizeof bytes);
    }
    return;
  }
  // The block's columns and rows inside the clip.
  const int64_t column_lo = std::max<int64_t>(0, c.x1 - ax), column_hi = std::min<int64_t>(MASK_SIDE - 1, c.x2 - ax);
  const int64_t row_lo = std::max<int64_t>(0, c.y1 - ay), row_hi = std::min<int64_t>(MASK_SIDE - 1, c.y2 - ay);
  if (column_lo > column_hi || row_lo > row_hi) return;
  const uint64_t columns = (uint64_t(0xFF) >> (MASK_SIDE - 1 - column_hi)) & (uint64_t(0xFF) << column_lo);
  const uint64_t rows =
      (~uint64_t(0) >> (MASK_SIDE * (MASK_SIDE - 1 - row_hi))) & (~uint64_t(0) << (MASK_SIDE * row_lo));
  for (mask &= rows & (columns * 0x0101010101010101ull); mask; mask &= mask - 1) {
    const int bit = __builtin_ctzll(mask);
    gr_state.pixels[corner + (bit / MASK_SIDE) * width + bit % MASK_SIDE] = colour;
  }
}

}  // namespace

bool gr_line_mask(const int (*ends)[4], int count, int* corner_x, int* corner_y, uint64_t* mask) {
  if (count <= 0) return false;
  int x0 = ends[0][0], y0 = ends[0][1], x1 = x0, y1 = y0;
  for (int i = 0; i < count; ++i) {
    const int* e = ends[i];
    x0 = std::min(x0, std::min(e[0], e[2]));
    x1 = std::max(x1, std::max(e[0], e[2]));
    y0 = std::min(y0, std::min(e[1], e[3]));
    y1 = std::max(y1, std::max(e[1], e[3]));
  }
  if (int64_t(x1) - x0 >= MASK_SIDE || int64_t(y1) - y0 >= MASK_SIDE) return false;
  uint64_t m = 0;
  for (int i = 0; i < count; ++i) {
    const int* e = ends[i];
    mask_line(e[0] - x0, e[1] - y0, e[2] - x0, e[3] - y0, &m);
  }
  *corner_x = x0;
  *corner_y = y0;
  *mask = m;
  return true;
}

bool gr_line_mask_drawable() {
  const GrSettings& s = gr_state.s;
  return s.mode != 0 && s.write_mode == GR_WRITE_REPLACE && s.style == GR_STYLE_SOLID;
}

void gr_put_line_mask(int x, int y, uint64_t mask, int end_x, int end_y) {
  GrSettings& s = gr_state.s;
  put_mask(int64_t(x) + s.origin_x, int64_t(y) + s.origin_y, mask, stored_colour(s.colour));
  s.current_x = end_x;
  s.current_y = end_y;
  ++gr_state.changes;
}

void gr_line_batch(const int (*ends)[4], int count) {
  if (count <= 0) return;
  // In replace mode with a solid style the lines' order does not matter and
  // a pixel set twice is set once: small batches are gathered in a mask.
  int x0, y0;
  uint64_t mask;
  if (gr_line_mask_drawable() && gr_line_mask(ends, count, &x0, &y0, &mask)) {
    gr_put_line_mask(x0, y0, mask, ends[count - 1][2], ends[count - 1][3]);
    return;
  }
  for (int i = 0; i < count; ++i) {
    gr_move_to(ends[i][0], ends[i][1]);
    gr_line_to(ends[i][2], ends[i][3]);
  }
}

void gr_set_pixel(int x, int y) {
  GrSettings& s = gr_state.s;
  const int64_t ax = int64_t(x) + s.origin_x, ay = int64_t(y) + s.origin_y;
  if (s.mode != 0 && inside(gr_state.clip, ax, ay)) put(ax, ay, stored_colour(s.colour), s.write_mode == GR_WRITE_XOR);
  ++gr_state.changes;
}

// The outline sets each border pixel once (corners included), so XOR twice restores.
void gr_rectangle(int fill, int x1, int y1, int x2, int y2) {
  GrSettings& s = gr_state.s;
  ++gr_state.changes;
  if (s.mode == 0) return;
  int64_t ax1 = int64_t(std::min(x1, x2)) + s.origin_x, ax2 = int64_t(std::max(x1, x2)) + s.origin_x;
  int64_t ay1 = int64_t(std::min(y1, y2)) + s.origin_y, ay2 = int64_t(std::max(y1, y2)) + s.origin_y;
  const uint8_t colour = stored_colour(s.colour);
  const bool xor_mode = s.write_mode == GR_WRITE_XOR;
  if (fill != GR_FILL_OUTLINE || ax2 - ax1 < 2 || ay2 - ay1 < 2) {
    fill_abs(ax1, ay1, ax2, ay2, colour, xor_mode);
    return;
  }
  fill_abs(ax1, ay1, ax2, ay1, colour, xor_mode);
  fill_abs(ax1, ay2, ax2, ay2, colour, xor_mode);
  fill_abs(ax1, ay1 + 1, ax1, ay2 - 1, colour, xor_mode);
  fill_abs(ax2, ay1 + 1, ax2, ay2 - 1, colour, xor_mode);
}

bool gr_target(GrTarget* t) {
  const GrSettings& s = gr_state.s;
  const Clip& c = gr_state.clip;
  *t = GrTarget{gr_state.pixels, s.width, c.x1, c.y1, c.x2, c.y2, s.origin_x, s.origin_y, stored_colour(s.colour),
                s.write_mode == GR_WRITE_XOR};
  return s.mode != 0;
}

void gr_note_change() { ++gr_state.changes; }

void gr_put_mask(const GrTarget& t, int64_t x, int64_t y, uint64_t mask) {
  if (!t.xor_mode) {
    put_mask(x, y, mask, t.colour);
    return;
  }
  for (; mask; mask &= mask - 1) {
    const int bit = __builtin_ctzll(mask);
    const int64_t px = x + bit % MASK_SIDE, py = y + bit / MASK_SIDE;
    if (inside(gr_state.clip, px, py)) gr_put(t, px, py);
  }
}

void gr_put_pen_mask(int64_t x, int64_t y, uint64_t mask) {
  const GrSettings& s = gr_state.s;
  if (s.mode == 0) return;
  ++gr_state.changes;
  if (s.write_mode != GR_WRITE_XOR) {
    put_mask(x + s.origin_x, y + s.origin_y, mask, stored_colour(s.colour));
    return;
  }
  GrTarget t;
  gr_target(&t);
  gr_put_mask(t, x + t.origin_x, y + t.origin_y, mask);
}

void gr_put_row(const GrTarget& t, int64_t y, int64_t x1, int64_t x2) {
  uint8_t* row = &t.pixels[y * t.width];
  if (!t.xor_mode) {
    std::memset(row + x1, t.colour, static_cast<size_t>(x2 - x1 + 1));
    return;
  }
  for (int64_t x = x1; x <= x2; ++x) row[x] ^= t.colour;
}

GrScreen gr_screen() {
  const GrSettings& s = gr_state.s;
  return GrScreen{s.mode, s.width, s.height, s.cell_height, s.text_rows, gr_state.pixels};
}

int gr_get_pixel_abs(int x, int y) {
  const GrSettings& s = gr_state.s;
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return -1;
  return gr_state.pixels[y * s.width + x];
}

const uint8_t (*gr_palette())[3] {
  static const uint8_t palette[16][3] = {
      {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
      {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
      {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};
  return palette;
}

int gr_get_colour() { return gr_state.s.colour; }
int gr_get_text_colour() { return gr_state.s.text_colour; }
int gr_get_write_mode() { return gr_state.s.write_mode; }
uint16_t gr_get_line_style() { return gr_state.s.style; }

void gr_get_viewport(int* x1, int* y1, int* x2, int* y2) {
  const GrSettings& s = gr_state.s;
  if (x1) *x1 = s.view_x1;
  if (y1) *y1 = s.view_y1;
  if (x2) *x2 = s.view_x2;
  if (y2) *y2 = s.view_y2;
}

void gr_get_view_origin(int* x, int* y) {
  if (x) *x = gr_state.s.origin_x;
  if (y) *y = gr_state.s.origin_y;
}

void gr_get_text_window(int* top_row, int* left_col, int* bottom_row, int* right_col) {
  const GrSettings& s = gr_state.s;
  if (top_row) *top_row = s.text_top;
  if (left_col) *left_col = s.text_left;
  if (bottom_row) *bottom_row = s.text_bottom;
  if (right_col) *right_col = s.text_right;
}

// Letters and Latin-1 first, so a glyph shared with a control code reads as
// the printable one; a cell of more than one colour is no character.
int gr_read_cell(int row, int col, int* colour) {
  const GrSettings& s = gr_state.s;
  if (colour) *colour = 0;
  if (s.mode == 0 || row < 1 || col < 1 || row > s.text_rows || col > GR_TEXT_COLUMNS) return -1;
  uint8_t bits[16] = {};
  int seen = 0;
  for (int r = 0; r < s.cell_height; ++r) {
    const uint8_t* line = &gr_state.pixels[((row - 1) * s.cell_height + r) * s.width + (col - 1) * 8];
    for (int b = 0; b < 8; ++b) {
      if (!line[b]) continue;
      if (seen && line[b] != seen) return -1;
      seen = line[b];
      bits[r] |= static_cast<uint8_t>(0x80 >> b);
    }
  }
  if (colour) *colour = seen;
  if (!seen) return ' ';
  static const int ranges[4][2] = {{33, 126}, {161, 255}, {127, 160}, {1, 31}};
  for (const auto& range : ranges)
    for (int ch = range[0]; ch <= range[1]; ++ch)
      if (!glyph_is_blank(static_cast<unsigned char>(ch)) &&
          std::memcmp(glyph(static_cast<unsigned char>(ch)), bits, s.cell_height) == 0)
        return ch;
  return -1;
}

uint32_t gr_change_count() { return gr_state.changes; }

void gr_reset() {
  gr_state.s = GrSettings{};
  update_clip();
  std::memset(gr_state.pixels, 0, sizeof gr_state.pixels);
  ++gr_state.changes;  // keeps growing, so a window never misses a frame
}
