// Regeneration of a full drawing on the 640 x 480 screen; the aim is well
// under 5 ms a redraw.
#include <benchmark/benchmark.h>

#include "full_drawing.h"
#include "platform/gr.h"
#include "platform/mplus.h"
#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/new_diagram.h"
#include "view/view.h"

namespace {

void BM_RegenerateFullDrawing(benchmark::State& state) {
  set_up_bench_screen();
  build_full_drawing();
  snap_value = state.range(0) ? 0.1f : 0.0f;
  for (auto _ : state) {
    regenerate(screen_layout.drawing_window);
    benchmark::DoNotOptimize(gr_screen().pixels[0]);
  }
  free_all_records();
  clear_drawing();
}
BENCHMARK(BM_RegenerateFullDrawing)->Arg(0)->Arg(1)->ArgName("grid")->Unit(benchmark::kMillisecond);

}  // namespace

