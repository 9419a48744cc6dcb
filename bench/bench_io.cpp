// Writing and reading the schematic file of a full drawing, and its DXF
// export. The reader is meant to take at least 100 MB/s from memory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "full_drawing.h"
#include "io/dxf_export.h"
#include "io/schematic_file.h"
#include "platform/os.h"
#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/new_diagram.h"

namespace {

std::string full_drawing_file() {
  screen_layout_for_mode(18, &screen_layout);
  clear_drawing();
  build_full_drawing();
  return format_schematic();
}

void BM_FormatSchematic(benchmark::State& state) {
  const std::string file = full_drawing_file();
  for (auto _ : state) benchmark::DoNotOptimize(format_schematic());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
  free_all_records();
}
BENCHMARK(BM_FormatSchematic)->Unit(benchmark::kMillisecond);

void BM_ParseSchematic(benchmark::State& state) {
  const std::string file = full_drawing_file();
  for (auto _ : state) {
    free_all_records();
    clear_drawing();
    benchmark::DoNotOptimize(parse_schematic(file.data(), file.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
  free_all_records();
}
BENCHMARK(BM_ParseSchematic)->Unit(benchmark::kMillisecond);

// Save and load through the file system, as the commands do.
void BM_SaveAndLoadSchematic(benchmark::State& state) {
  const std::string file = full_drawing_file();
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
  char* path = pattern.data();
  int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  for (auto _ : state) {
    os_write_file_replacing(path, format_schematic());
    std::string contents;
    os_read_file(path, &contents);
    free_all_records();
    clear_drawing();
    benchmark::DoNotOptimize(parse_schematic(contents.data(), contents.size()));
  }
  std::remove(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()) * 2);
  free_all_records();
}
BENCHMARK(BM_SaveAndLoadSchematic)->Unit(benchmark::kMillisecond);

// The DXF export of the same drawing, counted in bytes of DXF written.
void BM_FormatDxf(benchmark::State& state) {
  full_drawing_file();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string dxf = format_dxf();
    bytes = dxf.size();
    benchmark::DoNotOptimize(dxf);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  free_all_records();
}
BENCHMARK(BM_FormatDxf)->Unit(benchmark::kMillisecond);

}  // namespace
