// The undo history on the full benchmark schematic: what remembering the
// state before a command costs, what an undo and a redo cost, and how much
// memory a full history takes (the aim: well under 20 MB more).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/undo_history.h"
#include "full_drawing.h"
#include "full_drawing_file.h"
#include "formats/schematic_file.h"
#include "platform/kit/mplus.h"
#include "platform/os/os.h"
#include "store/store.h"
#include "view/new_diagram.h"
#include "view/view.h"

namespace {

// The generator's schematic, made once per run; empty when it cannot be made.
const std::string& full_schematic() {
  static std::string contents;
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::string why;
    if (!full_drawing_from_script(&contents, &why)) contents.clear();
  }
  return contents;
}

// The screen and the full drawing in the store, with an empty history.
bool set_up(benchmark::State& state) {
  const std::string& file = full_schematic();
  if (file.empty()) {
    state.SkipWithError("the full drawing's script is missing (set VELMORA_FULL_DRAWING_SCRIPT)");
    return false;
  }
  free_all_records();
  set_up_bench_screen();
  if (!parse_schematic(file.data(), file.size())) {
    state.SkipWithError("the full drawing could not be read");
    return false;
  }
  undo_clear();
  return true;
}

void tear_down() {
  undo_clear();
  free_all_records();
  clear_drawing();
  mplus_reset();
}

double resident_mb() {
  long pages = 0, resident = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// One call before each command: the whole state serialised and matched
// against the pieces already held.
void BM_UndoRememberBeforeCommand(benchmark::State& state) {
  if (!set_up(state)) return;
  for (auto _ : state) undo_remember("Zoom In");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(full_schematic().size()));
  tear_down();
}
BENCHMARK(BM_UndoRememberBeforeCommand)->Unit(benchmark::kMillisecond);

// Ctrl+Z and Ctrl+Y after a change to one component: the store rebuilt and
// the drawing regenerated each time.
void BM_UndoAndRedo(benchmark::State& state) {
  if (!set_up(state)) return;
  undo_remember("Place Component");
  drawing_store.slots[150].x1 += 1.0f;
  for (auto _ : state) {
    undo_last_change();
    redo_last_change();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2);
  tear_down();
}
BENCHMARK(BM_UndoAndRedo)->Unit(benchmark::kMillisecond);

// A full history of changes, each to another component (arg 0), the view
// (arg 1), or New Diagram and Load of the same drawing in turn (arg 2).
void BM_UndoFullHistoryMemory(benchmark::State& state) {
  for (auto _ : state) {
    if (!set_up(state)) return;
    double before = resident_mb();
    const std::string& file = full_schematic();
    for (int k = 0; k < UNDO_DEPTH + 20; ++k) {
      switch (state.range(0)) {
        case 0:
          undo_remember("Place Component");
          drawing_store.slots[1 + (k * 37) % MAX_COMPONENTS].x1 += 0.5f;
          break;
        case 1:
          undo_remember("Shift Space");
          view_window.origin_x += 0.25f;
          break;
        default:
          undo_remember(k % 2 ? "Load Diagram" : "New Diagram");
          free_all_records();
          clear_drawing();
          if (k % 2) parse_schematic(file.data(), file.size());
          break;
      }
    }
    UndoUsage usage = undo_usage();
    state.counters["changes"] = usage.undo_count;
    state.counters["history_MB"] = static_cast<double>(usage.bytes) / 1e6;
    state.counters["resident_growth_MB"] = resident_mb() - before;
    tear_down();
  }
}
// Peak resident memory of the whole editor, run headless in a fresh folder
// with the full drawing loaded at start-up and the script given; 0 on failure.
double editor_peak_mb(const std::string& script) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velmora-undo-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(full_drawing_path(), dir / "FULL.SCH", std::filesystem::copy_options::overwrite_existing);
  std::ofstream(dir / "script.txt") << script;
  const long kib = program_peak_kib({VELMORA_BINARY, "--script", "script.txt", "FULL.SCH"}, dir.c_str());
  std::filesystem::remove_all(dir);
  return kib > 0 ? static_cast<double>(kib) * 1024.0 / 1e6 : 0.0;
}

// The editor through 110 changes made at the menu bar (view shifts and
// connection deletions in turn, each regenerating the drawing), against the
// same number of Regenerate commands, which leave no history.
void BM_UndoEditorPeakMemory(benchmark::State& state) {
  if (!set_up(state)) return;
  tear_down();
  std::string changes = "key Space\n", plain = "key Space\n";
  for (int k = 0; k < UNDO_DEPTH + 10; ++k) {
    changes += k % 2 ? "menu Nconnections > Make Connection\nkey D\nkey Y\nkey N\n"
                     : "menu Entities > Shift Space\nwclick 10 10\nwclick 10.5 10.5\n";
    plain += "menu Entities > Regenerate\n";
  }
  for (auto _ : state) {
    double with_history = editor_peak_mb(changes), without = editor_peak_mb(plain);
    if (with_history == 0 || without == 0) {
      state.SkipWithError("the editor did not run its script");
      return;
    }
    state.counters["peak_MB"] = with_history;
    state.counters["peak_without_history_MB"] = without;
    state.counters["history_MB"] = with_history - without;
  }
}
BENCHMARK(BM_UndoEditorPeakMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK(BM_UndoFullHistoryMemory)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("kind")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
