#include "platform/sdl/picture_scale.h"

#include <algorithm>
#include <cstring>

bool picture_rect(int screen_w, int area_w, int area_h, bool integer_only, PictureRect* rect) {
  if (screen_w <= 0 || area_w <= 0 || area_h <= 0) return false;
  int pic_w = screen_w, pic_h = screen_w * 3 / 4;
  int w, h;
  int factor = std::min(area_w / pic_w, area_h / pic_h);
  if (integer_only && factor >= 1) {
    w = pic_w * factor;
    h = pic_h * factor;
  } else {
    // The largest 4:3 rectangle: full width, or full height when too tall.
    w = area_w;
    h = static_cast<int>(static_cast<long long>(area_w) * 3 / 4);
    if (h > area_h) {
      h = area_h;
      w = static_cast<int>(static_cast<long long>(area_h) * 4 / 3);
    }
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  *rect = PictureRect{(area_w - w) / 2, (area_h - h) / 2, w, h};
  return true;
}

void area_to_screen(const PictureRect& rect, int screen_w, int screen_h, int ax, int ay, int* x, int* y) {
  // The screen pixel under the area pixel's middle: the one it mostly shows.
  long long px = ax < rect.x ? -1 : (2LL * (ax - rect.x) + 1) * screen_w / (2LL * rect.w);
  long long py = ay < rect.y ? -1 : (2LL * (ay - rect.y) + 1) * screen_h / (2LL * rect.h);
  *x = static_cast<int>(std::clamp(px, 0LL, static_cast<long long>(screen_w - 1)));
  *y = static_cast<int>(std::clamp(py, 0LL, static_cast<long long>(screen_h - 1)));
}

void screen_to_area(const PictureRect& rect, int screen_w, int screen_h, int x, int y, int* ax, int* ay) {
  *ax = rect.x + static_cast<int>((2LL * x + 1) * rect.w / (2LL * screen_w));
  *ay = rect.y + static_cast<int>((2LL * y + 1) * rect.h / (2LL * screen_h));
}

void scale_axis(int source, int output, ScaleAxis* axis) {
  axis->first.assign(output, 0);
  axis->second.assign(output, 0);
  axis->weight.assign(output, 0);
  if (source <= 0 || output <= 0) return;
  // Whole multiple k at least as large as the output, then linear down to
  // it: a blend never spans more than one output pixel.
  long long k = (output + source - 1) / source;
  long long wide = k * source;
  for (int u = 0; u < output; ++u) {
    // Centre of output pixel u in the k-times picture, in 1/256 pixels.
    long long pos = (2LL * u + 1) * wide * 128 / output - 128;
    long long i = pos >= 0 ? pos / 256 : -1;
    long long frac = pos - i * 256;
    long long a = std::clamp(i, 0LL, wide - 1) / k;
    long long b = std::clamp(i + 1, 0LL, wide - 1) / k;
    axis->first[u] = static_cast<uint16_t>(a);
    axis->second[u] = static_cast<uint16_t>(b);
    axis->weight[u] = static_cast<uint16_t>(a == b ? 0 : frac);
  }
}

void scaler_prepare(PictureScaler* scaler, int source_w, int source_h, int out_w, int out_h) {
  if (scaler->source_w == source_w && scaler->source_h == source_h && scaler->out_w == out_w &&
      scaler->out_h == out_h)
    return;
  scaler->source_w = source_w, scaler->source_h = source_h;
  scaler->out_w = out_w, scaler->out_h = out_h;
  scale_axis(source_w, out_w, &scaler->across);
  scale_axis(source_h, out_h, &scaler->down);
  scaler->rows.assign(2 * static_cast<size_t>(std::max(out_w, 0)), 0);
}

namespace {

void scale_row(const PictureScaler& s, const uint8_t* row, const uint32_t colours[16], uint32_t* out) {
  const uint16_t* first = s.across.first.data();
  const uint16_t* second = s.across.second.data();
  const uint16_t* weight = s.across.weight.data();
  for (int u = 0; u < s.out_w; ++u) {
    uint32_t a = colours[row[first[u]] & 15];
    out[u] = weight[u] ? blend_pixels(a, colours[row[second[u]] & 15], weight[u]) : a;
  }
}

// The scaled form of source row r, kept in one of two slots since each
// output row needs two neighbouring source rows.
const uint32_t* scaled_row(PictureScaler* s, const uint8_t* pixels, const uint32_t colours[16], int r) {
  for (int slot = 0; slot < 2; ++slot)
    if (s->cached[slot] == r) return s->rows.data() + static_cast<size_t>(slot) * s->out_w;
  // Rows go downward: the slot of the lower-numbered row is the one to reuse.
  int slot = s->cached[0] < s->cached[1] ? 0 : 1;
  uint32_t* out = s->rows.data() + static_cast<size_t>(slot) * s->out_w;
  scale_row(*s, pixels + static_cast<size_t>(r) * s->source_w, colours, out);
  s->cached[slot] = r;
  return out;
}

}  // namespace

void scaler_run(PictureScaler* s, const uint8_t* pixels, const uint32_t colours[16], uint32_t* out, int pitch) {
  s->cached[0] = s->cached[1] = -1;
  for (int v = 0; v < s->out_h; ++v) {
    uint32_t* dst = out + static_cast<size_t>(v) * pitch;
    const uint32_t* a = scaled_row(s, pixels, colours, s->down.first[v]);
    uint32_t w = s->down.weight[v];
    if (!w) {
      std::memcpy(dst, a, static_cast<size_t>(s->out_w) * 4);
      continue;
    }
    const uint32_t* b = scaled_row(s, pixels, colours, s->down.second[v]);
    for (int u = 0; u < s->out_w; ++u) dst[u] = a[u] == b[u] ? a[u] : blend_pixels(a[u], b[u], w);
  }
}
