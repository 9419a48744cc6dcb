// velmora convert on an archive of 1,000 drawings of the example's size (25
// folders of 40, each with its definition files), on one core and on all,
// and run again unchanged; beside the single conversions of the same
// drawings, one program run for each output, one after another.
// VELMORA_BENCH_ARCHIVE_DRAWINGS sets another number of drawings.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "full_drawing_file.h"
#include "ratios.h"

namespace fs = std::filesystem;

namespace {

// Drawing i goes into folder i / 40, so number 85 becomes f2/D85.
constexpr int FOLDER_SIZE = 40;

// Text that does not start with a positive number counts as unset and gives 1000. The variable is
// read afresh on each call, while the archive is built once, so it must keep its value through the
// run or the rates would no longer match the drawings made.
int drawing_count() {
  const char* n = getenv("VELMORA_BENCH_ARCHIVE_DRAWINGS");
  return n && atoi(n) > 0 ? atoi(n) : 1000;
}

// Counts the processors this process may be scheduled on, which under taskset or a container's CPU
// set can be fewer than the machine has. If the mask cannot be read, the answer is 1.
int cores() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// The archive, made once a run and taken away at its end.
struct Archive {
  // An empty root means the temporary directory was never made; the destructor relies on this.
  std::string root, source;
  std::vector<std::string> drawings;  // relative to source, without the extension
  Archive() {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and it holds
    // the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "velmora-bench-archive-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    root = pattern;
    source = root + "/archive";
    const std::string library = std::string(VELMORA_SOURCE_DIR) + "/library";
    for (int i = 0; i < drawing_count(); ++i) {
      const std::string folder = "f" + std::to_string(i / FOLDER_SIZE);
      // The first drawing of each folder (0, 40, 80 and so on) makes the folder, which must exist
      // before the definition files and the drawings are copied in.
      if (i % FOLDER_SIZE == 0) fs::create_directories(source + "/" + folder);
      if (i % FOLDER_SIZE == 0)
        fs::copy(library + "/defiles", source + "/" + folder + "/defiles", fs::copy_options::recursive);
      const std::string name = folder + "/D" + std::to_string(i);
      fs::copy_file(library + "/EXAMPLE.SCH", source + "/" + name + ".SCH");
      drawings.push_back(name);
    }
  }
  ~Archive() {
    if (!root.empty()) fs::remove_all(root);
  }
};

// Built at the first call and removed at normal program exit. Each benchmark calls this before its
// timing loop, so the copying is not measured.
Archive& archive() {
  static Archive a;
  return a;
}

bool convert(const std::string& jobs, const std::string& out) {
  const char* argv[] = {VELMORA_BINARY,           "convert",   "--quiet", "-j", jobs.c_str(),
                        archive().source.c_str(), out.c_str(), nullptr};
  return run_program(argv, "/dev/null");
}

// The old output is removed with the clock stopped, so each timed conversion starts without
// results it could reuse.
void convert_afresh(benchmark::State& state, int jobs) {
  const std::string out = archive().root + "/out-" + std::to_string(jobs);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
    if (!convert(std::to_string(jobs), out)) state.SkipWithError("velmora convert failed");
  }
  // kIsRate divides the total by the elapsed time: 1000 drawings in one iteration of 20 s show as
  // 50 drawings/s.
  state.counters["drawings/s"] =
      benchmark::Counter(static_cast<double>(drawing_count()) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ArchiveConvertOneCore(benchmark::State& state) { convert_afresh(state, 1); }
// The work happens in a child process, so wall time is measured rather than this process's own CPU
// time.
BENCHMARK(BM_ArchiveConvertOneCore)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ArchiveConvertAllCores(benchmark::State& state) {
  state.counters["cores"] = cores();
  convert_afresh(state, cores());
}
BENCHMARK(BM_ArchiveConvertAllCores)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ArchiveSecondRun(benchmark::State& state) {
  const std::string out = archive().root + "/out-again";
  // The library may call this function several times while it settles the iteration count. The
  // first call fills the folder untimed; later ones find the report and go straight to the loop,
  // which leaves the output in place.
  if (!fs::exists(out + "/report.json") && !convert(std::to_string(cores()), out))
    state.SkipWithError("velmora convert failed");
  for (auto _ : state)
    if (!convert(std::to_string(cores()), out)) state.SkipWithError("velmora convert failed");
}
BENCHMARK(BM_ArchiveSecondRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SingleConversionsOfTheArchive(benchmark::State& state) {
  const std::string out = archive().root + "/single";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    for (const std::string& d : archive().drawings) fs::create_directories(out + "/" + d);
    state.ResumeTiming();
    for (const std::string& d : archive().drawings) {
      // For f1/D41 the outputs go to single/f1/D41/D41.pdf, D41.svg and so on, in a folder made
      // before the clock resumed.
      const std::string in = archive().source + "/" + d + ".SCH",
                        to = out + "/" + d + "/" + fs::path(d).filename().string();
      const std::string outputs[][2] = {{"print", to + ".pdf"},
                                        {"print", to + ".svg"},
                                        {"render", to + ".png"},
                                        {"export-dxf", to + ".dxf"},
                                        {"export-netlist", to + ".nlt"},
                                        {"export-bom", to + ".csv"},
                                        {"export-kicad", out + "/" + d + "/kicad"}};
      for (const auto& o : outputs) {
        const char* argv[] = {VELMORA_BINARY, o[0].c_str(), in.c_str(), o[1].c_str(), nullptr};
        if (!run_program(argv, "/dev/null")) state.SkipWithError("a single conversion failed");
      }
    }
  }
  state.counters["drawings/s"] =
      benchmark::Counter(static_cast<double>(drawing_count()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SingleConversionsOfTheArchive)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The names must match the registered ones in full, suffixes included: changing Iterations or
// UseRealTime on a benchmark above changes its name here too. The && chain stops at the first call
// that returns false, leaving later ratios unregistered.
const bool ratios_registered =
    bench_ratio({"convert: all cores against one", "BM_ArchiveConvertAllCores/iterations:1/real_time",
                 "BM_ArchiveConvertOneCore/iterations:1/real_time", true, 4.0}) &&
    bench_ratio({"convert: an unchanged second run against the first", "BM_ArchiveSecondRun/real_time",
                 "BM_ArchiveConvertAllCores/iterations:1/real_time", true, 10.0}) &&
    bench_ratio({"convert on one core against the single conversions",
                 "BM_ArchiveConvertOneCore/iterations:1/real_time",
                 "BM_SingleConversionsOfTheArchive/iterations:1/real_time", true, 1.0});

}  // namespace
