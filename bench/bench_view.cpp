// Regeneration of a full drawing on the 640 x 480 screen; the aim is well
// under 5 ms a redraw.
#include <benchmark/benchmark.h>

#include "full_drawing.h"
#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/new_diagram.h"
#include "view/view.h"

namespace {

// Runs twice, as grid:0 with snap_value 0 and grid:1 with 0.1. The screen and the drawing are set
// up before the loop, so the time covers only the redraws.
void BM_RegenerateFullDrawing(benchmark::State& state) {
  set_up_bench_screen();
  build_full_drawing();
  snap_value = state.range(0) ? 0.1f : 0.0f;
  for (auto _ : state) {
    regenerate(screen_layout.drawing_window);
    // Reading a pixel of the result keeps the compiler from treating the redraw as work nobody
    // uses.
    benchmark::DoNotOptimize(gr_screen().pixels[0]);
  }
  // The store and the drawing are global to the process, so they are emptied for the benchmarks
  // that run after this one.
  free_all_records();
  clear_drawing();
}
BENCHMARK(BM_RegenerateFullDrawing)->Arg(0)->Arg(1)->ArgName("grid")->Unit(benchmark::kMillisecond);

}  // namespace


// --- The full drawing from its script, against cairo drawing the same
// primitives at the same pixels without antialiasing.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "full_drawing_file.h"
#include "formats/schematic_file.h"
#include "ratios.h"
#include "view/stroke_font.h"

namespace {

// Makes the store hold the script's drawing, for the editor's benchmark and the cairo one alike.
// The script runs first, so its failure leaves the store as it was. On false the benchmark is
// already marked as skipped with the reason, and the caller must return without timing.
bool load_full_drawing_file(benchmark::State& state) {
  std::string file, why;
  if (!full_drawing_from_script(&file, &why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  set_up_bench_screen();
  free_all_records();
  clear_drawing();
  if (!parse_schematic(file.data(), file.size())) {
    state.SkipWithError("the full drawing did not load whole");
    return false;
  }
  return true;
}

void BM_RegenerateFullDrawingFile(benchmark::State& state) {
  if (!load_full_drawing_file(state)) return;
  for (auto _ : state) {
    regenerate(screen_layout.drawing_window);
    benchmark::DoNotOptimize(gr_screen().pixels[0]);
  }
  free_all_records();
  clear_drawing();
}
BENCHMARK(BM_RegenerateFullDrawingFile)->Unit(benchmark::kMillisecond);

// The drawing area's pixels, as regenerate computes them, drawn by cairo:
// a stroke per line (texts as their font strokes), a fill per dot, a stroke
// per arc or circle, one pixel wide, on a surface of the screen's size.
struct CairoPeer {
  // The surface holds the pixels and cr draws on them; BM_CairoFullDrawingPeer makes and releases
  // both.
  cairo_surface_t* surface;
  cairo_t* cr;
  double left, top;  // the drawing area's corner on the screen
};

void cairo_line(CairoPeer& p, float x1, float y1, float x2, float y2, int16_t flags) {
  // Cairo's whole coordinates lie on the edges between pixels, so the half moves each point to a
  // pixel's centre. At pixel 10 a one-wide vertical stroke is centred on 10.5 and covers 10 to 11,
  // just that column.
  const double ax = p.left + world_to_pixel_x(x1) + 0.5, ay = p.top + world_to_pixel_y(y1) + 0.5;
  const double bx = p.left + world_to_pixel_x(x2) + 0.5, by = p.top + world_to_pixel_y(y2) + 0.5;
  // Pass 0 tests DOT_AT_START at the first point, pass 1 DOT_AT_END at the second. Each fill also
  // clears the path, so the line below starts afresh.
  for (int end = 0; end < 2; ++end) {
    if (!(flags & (end ? DOT_AT_END : DOT_AT_START))) continue;
    cairo_arc(p.cr, end ? bx : ax, end ? by : ay, 2.0, 0, 2 * M_PI);
    cairo_fill(p.cr);
  }
  cairo_move_to(p.cr, ax, ay);
  cairo_line_to(p.cr, bx, by);
  cairo_stroke(p.cr);
}

void cairo_draw_drawing(CairoPeer& p) {
  cairo_set_source_rgb(p.cr, 0.33, 0.33, 0.33);
  cairo_paint(p.cr);
  cairo_set_source_rgb(p.cr, 0, 0.66, 0.66);
  const ViewWindow& v = view_window;
  // Slot 0 is drawn too, so the loop visits component_count + 1 slots. A slot's entities are
  // stored relative to its x1, y1, which is why ox and oy are added throughout.
  for (int s = 0; s <= drawing_store.component_count; ++s) {
    const ComponentSlot& slot = drawing_store.slots[s];
    const float ox = slot.x1, oy = slot.y1;
    for (const TextEntity* t = slot.texts.head; t; t = t->next) {
      for (int i = 0; t->text[i]; ++i) {
        const float offset = static_cast<float>(i) * t->size;
        // Characters advance by the text's size, along x for orientation 1 and along y otherwise.
        // With size 0.1 the third character (i = 2) lies 0.2 from the text's start.
        const float x = ox + t->x + (t->orientation == 1 ? offset : 0), y = oy + t->y + (t->orientation == 1 ? 0 : offset);
        WorldStroke strokes[CHAR_STROKES_MAX];
        // The cast keeps character codes above 127 from turning negative where char is signed.
        const int n = char_strokes(static_cast<unsigned char>(t->text[i]), t->size, x, y, strokes);
        for (int k = 0; k < n; ++k) cairo_line(p, strokes[k].x1, strokes[k].y1, strokes[k].x2, strokes[k].y2, 0);
      }
    }
    for (const ArcEntity* a = slot.arcs.head; a; a = a->next) {
      const double cx = p.left + (ox + a->cx - v.origin_x) * v.scale_x, cy = p.top + (oy + a->cy - v.origin_y) * v.scale_y;
      // The radius takes the x scale alone, so an arc stays circular even where the two scales
      // differ.
      const double r = a->radius * v.scale_x;
      // Equal start and end points mean a whole circle. It needs its own branch, because both
      // angles would come out equal and cairo would draw an arc of no length.
      if (a->start_x == a->end_x && a->start_y == a->end_y) {
        cairo_new_sub_path(p.cr);
        cairo_arc(p.cr, cx, cy, r, 0, 2 * M_PI);
      } else {
        cairo_new_sub_path(p.cr);
        // The negative arc runs through decreasing angles, which is anticlockwise on a screen
        // whose y grows downwards. A start right of the centre (angle 0) and an end above it
        // (-pi/2) give the upper right quarter.
        cairo_arc_negative(p.cr, cx, cy, r, std::atan2(a->start_y - a->cy, a->start_x - a->cx),
                           std::atan2(a->end_y - a->cy, a->end_x - a->cx));
      }
      cairo_stroke(p.cr);
    }
    for (const LineEntity* l = slot.lines.head; l; l = l->next)
      cairo_line(p, ox + l->x1, oy + l->y1, ox + l->x2, oy + l->y2, l->flags);
  }
  // Connections count from 1, unlike the slots above, and their wires hold drawing coordinates
  // with no offset to add.
  for (int c = 1; c <= drawing_store.connection_count; ++c)
    for (const LineEntity* w = drawing_store.connections[c].wires.head; w; w = w->next)
      cairo_line(p, w->x1, w->y1, w->x2, w->y2, w->flags);
}

void BM_CairoFullDrawingPeer(benchmark::State& state) {
  if (!load_full_drawing_file(state)) return;
  CairoPeer p;
  p.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 480);
  p.cr = cairo_create(p.surface);
  cairo_set_antialias(p.cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(p.cr, 1.0);
  int x1, y1, x2, y2;
  // The viewport is read after load_full_drawing_file, which sets up the screen it belongs to.
  gr_get_viewport(&x1, &y1, &x2, &y2);
  p.left = x1;
  p.top = y1;
  // The viewport's corners are inclusive, hence the + 1: columns 10 to 19 are 10 wide. The clip
  // keeps strokes off the rest of the surface.
  cairo_rectangle(p.cr, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
  cairo_clip(p.cr);
  for (auto _ : state) {
    cairo_draw_drawing(p);
    // Cairo may hold drawing back; the flush completes it within the timed loop, before the pixels
    // are read.
    cairo_surface_flush(p.surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(p.surface)[0]);
  }
  cairo_destroy(p.cr);
  cairo_surface_destroy(p.surface);
  free_all_records();
  clear_drawing();
}
BENCHMARK(BM_CairoFullDrawingPeer)->Unit(benchmark::kMillisecond);

// The constant exists so that its initialiser registers the pair before main runs. With faster set
// and a goal of 30, cairo's time over ours must reach 30, as 6 ms against 0.2 ms does.
const bool regenerate_ratio = bench_ratio({"regenerate the full drawing against cairo (same primitives)",
                                           "BM_RegenerateFullDrawingFile", "BM_CairoFullDrawingPeer", true, 30});

}  // namespace
