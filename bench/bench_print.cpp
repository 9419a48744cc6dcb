// The print program's peak memory on large plot files: it reads the
// records in pieces and draws them in batches, so what it holds follows
// the page it makes, not the size of the plot file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "full_drawing_file.h"

namespace {

std::string print_bench_dir() { return (std::filesystem::temp_directory_path() / "velmora-bench" / "print").string(); }

// A plot file of this many records, lines all over the plot area with every
// eighth an arc and every fourth line with an end dot, the same every run.
std::string write_plot_file(long records) {
  const std::string dir = print_bench_dir();
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/PR" + std::to_string(records);
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path + ".part", std::ios::binary);
  unsigned long seed = 12345;
  auto next = [&seed](double range) {
    seed = seed * 6364136223846793005UL + 1442695040888963407UL;
    return static_cast<double>(seed >> 33) / static_cast<double>(1UL << 31) * range;
  };
  char line[200];
  for (long i = 0; i < records; ++i) {
    const double u = next(1190), v = next(1490);
    if (i % 8 == 7) {
      const double r = 1 + next(40);
      std::snprintf(line, sizeof line, "ARC\r\n%5.3f  %5.3f  %5.3f  %5.3f  %5.3f  %5.3f  %5.3f  0\r\n", u + 1, v + 1, r,
                    u + r, v, u, v - r);
    } else {
      std::snprintf(line, sizeof line, "LINE\r\n%5.3f  %5.3f  %5.3f  %5.3f  %d\r\n", u, v, u + next(60) - 30,
                    v + next(60) - 30, i % 4 == 0 ? 2 : 0);
    }
    out << line;
  }
  out.close();
  std::filesystem::rename(path + ".part", path);
  return path;
}

// zorvel --pdf on a plot file of state.range(0) records: its peak resident
// memory against the plot file's size and the page's.
void BM_PrintProgramPeakMemory(benchmark::State& state) {
  const std::string plot = write_plot_file(state.range(0));
  const std::string pdf = plot + ".pdf";
  const std::string zorvel = std::filesystem::path(VELMORA_BINARY).parent_path().string() + "/zorvel";
  long kib = -1;
  for (auto _ : state) kib = program_peak_kib({zorvel, "--pdf", pdf, plot});
  if (kib < 0) {
    state.SkipWithError("the print program failed");
    return;
  }
  const double plot_mib = static_cast<double>(std::filesystem::file_size(plot)) / (1 << 20);
  state.counters["plot_MiB"] = plot_mib;
  state.counters["pdf_MiB"] = static_cast<double>(std::filesystem::file_size(pdf)) / (1 << 20);
  state.counters["peak_MiB"] = kib / 1024.0;
  state.counters["peak_per_plot"] = kib / 1024.0 / plot_mib;
  std::filesystem::remove(pdf);
}
BENCHMARK(BM_PrintProgramPeakMemory)
    ->ArgName("records")
    ->Arg(100000)
    ->Arg(5000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
