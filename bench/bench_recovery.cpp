// The recovery file on the full benchmark schematic: what a command's user
// waits for with the file kept after every change against without it, and
// what the writing the user does not wait for costs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/recovery.h"
#include "app/undo_history.h"
#include "full_drawing.h"
#include "full_drawing_file.h"
#include "formats/schematic_file.h"
#include "platform/kit/mplus.h"
#include "platform/os/os.h"
#include "store/store.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/new_diagram.h"
#include "view/view.h"

namespace {

namespace fs = std::filesystem;

// The full drawing in the store and this run's recovery file in a folder of
// its own, as at the menu bar after start-up.
struct Editor {
  fs::path previous, dir;
  bool ready = false;

  explicit Editor(benchmark::State& state) {
    std::string file, why;
    if (!full_drawing_from_script(&file, &why)) {
      state.SkipWithError("the full drawing's script is missing (set VELMORA_FULL_DRAWING_SCRIPT)");
      return;
    }
    previous = fs::current_path();
    dir = fs::temp_directory_path() / ("velmora-recovery-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    std::strncpy(start_dir, dir.c_str(), DIR_CAPACITY - 1);
    free_all_records();
    set_up_bench_screen();
    recovery_start();
    if (!parse_schematic(file.data(), file.size())) {
      state.SkipWithError("the full drawing could not be read");
      return;
    }
    undo_clear();
    undo_mark_saved();
    ready = true;
  }
  ~Editor() {
    recovery_end();
    undo_clear();
    free_all_records();
    clear_drawing();
    mplus_reset();
    if (!dir.empty()) {
      fs::current_path(previous);
      fs::remove_all(dir);
    }
  }
};

// One command from the menu bar that changes one component: the state
// remembered before it, the change, the drawing window regenerated, and
// (recovery:1) the state after it told to the changed-mark and the recovery
// file, as the command loop does before it waits for the next choice.
// Between commands the writer finishes, as it does while a user moves on to
// the next command (seconds, not milliseconds).
void BM_CommandWaitRecovery(benchmark::State& state) {
  Editor editor(state);
  if (!editor.ready) return;
  const bool recovery = state.range(0) != 0;
  int k = 0;
  for (auto _ : state) {
    undo_remember("Place Component");
    drawing_store.slots[1 + (k++ * 37) % 299].x1 += 0.5f;
    regenerate(screen_layout.drawing_window);
    if (recovery) {
      UndoState after;
      undo_current_state(&after);
      recovery_keep(after);
    }
    state.PauseTiming();
    recovery_wait();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CommandWaitRecovery)->Arg(0)->Arg(1)->ArgName("recovery")->Unit(benchmark::kMillisecond);

// The step of recovery:1 alone: the state after the command taken (which the
// next command's remembering then takes instead of its own) and the
// recovery file's blocks brought up to date.
void BM_RecoveryStepAfterCommand(benchmark::State& state) {
  Editor editor(state);
  if (!editor.ready) return;
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    recovery_wait();
    undo_remember("Place Component");
    drawing_store.slots[1 + (k++ * 37) % 299].x1 += 0.5f;
    state.ResumeTiming();
    UndoState after;
    undo_current_state(&after);
    recovery_keep(after);
  }
}
BENCHMARK(BM_RecoveryStepAfterCommand)->Unit(benchmark::kMillisecond);

// What the background writer does after such a command, which nobody waits
// for: the file put together from its blocks, written, flushed, renamed.
void BM_RecoveryFileWrite(benchmark::State& state) {
  Editor editor(state);
  if (!editor.ready) return;
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    undo_remember("Place Component");
    drawing_store.slots[1 + (k++ * 37) % 299].x1 += 0.5f;
    UndoState after;
    undo_current_state(&after);
    state.ResumeTiming();
    recovery_keep(after);
    recovery_wait();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(fs::file_size(full_drawing_path())));
}
BENCHMARK(BM_RecoveryFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
