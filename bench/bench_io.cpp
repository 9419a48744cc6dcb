// Writing and reading the schematic file of a full drawing, and its DXF
// export. The reader is meant to take at least 100 MB/s from memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "full_drawing.h"
#include "formats/dxf_export.h"
#include "formats/schematic_file.h"
#include "platform/os/os.h"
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

// --- The full drawing from its script: parse against a bare from_chars loop
// over the same bytes, loading from the file against parsing from memory,
// and the DXF export against ezdxf writing the same entities.

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>

#include "full_drawing_file.h"
#include "ratios.h"

namespace {

bool full_file(benchmark::State& state, std::string* file) {
  std::string why;
  if (full_drawing_from_script(file, &why)) return true;
  state.SkipWithError(why.c_str());
  return false;
}

void clear_store() {
  free_all_records();
  clear_drawing();
}

void BM_ParseFullDrawingFile(benchmark::State& state) {
  std::string file;
  if (!full_file(state, &file)) return;
  screen_layout_for_mode(18, &screen_layout);
  for (auto _ : state) {
    state.PauseTiming();
    clear_store();
    state.ResumeTiming();
    benchmark::DoNotOptimize(parse_schematic(file.data(), file.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
  clear_store();
}
BENCHMARK(BM_ParseFullDrawingFile)->Unit(benchmark::kMillisecond);

// Every blank-separated word of the file through std::from_chars as a
// float: the least a reader of these numbers can do.
void BM_FromCharsLoopPeer(benchmark::State& state) {
  std::string file;
  if (!full_file(state, &file)) return;
  for (auto _ : state) {
    const char* p = file.data();
    const char* end = p + file.size();
    float sum = 0;
    while (p < end) {
      while (p < end && (*p == ' ' || *p == '\r' || *p == '\n' || *p == '\t')) ++p;
      float value = 0;
      auto result = std::from_chars(p, end, value);
      if (result.ptr != p) {
        sum += value;
        p = result.ptr;
      }
      while (p < end && !(*p == ' ' || *p == '\r' || *p == '\n' || *p == '\t')) ++p;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_FromCharsLoopPeer)->Unit(benchmark::kMillisecond);

// Load Diagram's work: the file read, then parsed.
void BM_LoadFullDrawingFromFile(benchmark::State& state) {
  std::string file;
  if (!full_file(state, &file)) return;
  screen_layout_for_mode(18, &screen_layout);
  const std::string path = full_drawing_path();
  for (auto _ : state) {
    state.PauseTiming();
    clear_store();
    state.ResumeTiming();
    std::string contents;
    os_read_file(path.c_str(), &contents);
    benchmark::DoNotOptimize(parse_schematic(contents.data(), contents.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
  clear_store();
}
BENCHMARK(BM_LoadFullDrawingFromFile)->Unit(benchmark::kMillisecond);

std::string dxf_path() { return (std::filesystem::temp_directory_path() / "velmora-bench" / "FULL.DXF").string(); }

void BM_DxfExportFullDrawingFile(benchmark::State& state) {
  std::string file;
  if (!full_file(state, &file)) return;
  screen_layout_for_mode(18, &screen_layout);
  clear_store();
  parse_schematic(file.data(), file.size());
  const std::string path = dxf_path();
  for (auto _ : state) benchmark::DoNotOptimize(write_dxf_file(path.c_str()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
  clear_store();
}
BENCHMARK(BM_DxfExportFullDrawingFile)->Unit(benchmark::kMillisecond);

// ezdxf building a document of the same entities and saving it, timed by
// the script itself around the writing alone.
void BM_EzdxfFullDrawingPeer(benchmark::State& state) {
  std::string file;
  if (!full_file(state, &file)) return;
  const std::string script = std::string(VELMORA_BENCH_SCRIPTS) + "/ezdxf_peer.py";
  const std::string exported = dxf_path(), out = dxf_path() + ".EZDXF", report = dxf_path() + ".TIME";
  if (!std::filesystem::exists(exported)) {
    state.SkipWithError("the DXF export benchmark runs first");
    return;
  }
  for (auto _ : state) {
    const char* argv[] = {VELMORA_BENCH_PYTHON, script.c_str(), exported.c_str(), out.c_str(), nullptr};
    if (!run_program(argv, report.c_str())) {
      state.SkipWithError("ezdxf could not write the entities (python3-ezdxf missing?)");
      return;
    }
    std::ifstream in(report);
    double seconds = 0;
    in >> seconds;
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_EzdxfFullDrawingPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The program's own peak memory for a DXF export of the full drawing, less
// that for a netlist export of it (same reading, small output): what the
// DXF writing itself holds, against the DXF's size.
void BM_DxfExportMemory(benchmark::State& state) {
  std::string file;
  if (!full_file(state, &file)) return;
  const std::string input = full_drawing_path(), dxf = dxf_path() + ".CLI", netlist = dxf_path() + ".NLT";
  long dxf_kib = 0, netlist_kib = 0;
  for (auto _ : state) {
    dxf_kib = program_peak_kib({VELMORA_BINARY, "export-dxf", input, dxf});
    netlist_kib = program_peak_kib({VELMORA_BINARY, "export-netlist", input, netlist});
  }
  if (dxf_kib < 0 || netlist_kib < 0) {
    state.SkipWithError("the program's exports failed");
    return;
  }
  const double dxf_mib = static_cast<double>(std::filesystem::file_size(dxf)) / (1 << 20);
  state.counters["dxf_MiB"] = dxf_mib;
  state.counters["export_peak_MiB"] = dxf_kib / 1024.0;
  state.counters["writing_MiB"] = (dxf_kib - netlist_kib) / 1024.0;
  state.counters["writing_per_dxf"] = (dxf_kib - netlist_kib) / 1024.0 / dxf_mib;
}
BENCHMARK(BM_DxfExportMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

const bool parse_ratio = bench_ratio({"schematic parse against a bare from_chars loop (speed)",
                                      "BM_ParseFullDrawingFile", "BM_FromCharsLoopPeer", true, 0.75});
const bool load_ratio = bench_ratio({"loading from the file against parsing from memory",
                                     "BM_LoadFullDrawingFromFile", "BM_ParseFullDrawingFile", false, 1.1});
const bool dxf_ratio = bench_ratio({"DXF export against ezdxf writing the same entities",
                                    "BM_DxfExportFullDrawingFile", "BM_EzdxfFullDrawingPeer/iterations:1/manual_time",
                                    true, 100});

}  // namespace

// --- The KiCad export of the full drawing against its netlist export, in
// the same run: each from the drawing in the store to its files on disk
// (the KiCad one reading its definition file as well, and writing five
// files, each flushed to the medium, against one).

#include "formats/kicad_export.h"
#include "formats/netlist_export.h"

namespace {

std::string kicad_bench_dir() { return (std::filesystem::temp_directory_path() / "velmora-bench" / "kicad").string(); }

// The full drawing in the store, with the starter library's definition
// files beside it; false (the benchmark skipped) without the drawing.
bool full_drawing_in_store(benchmark::State& state) {
  std::string file;
  if (!full_file(state, &file)) return false;
  screen_layout_for_mode(18, &screen_layout);
  clear_store();
  parse_schematic(file.data(), file.size());
  const std::filesystem::path defiles = std::filesystem::path(kicad_bench_dir()) / "defiles";
  std::filesystem::create_directories(defiles);
  std::filesystem::copy(std::string(VELMORA_SOURCE_DIR) + "/library/defiles", defiles,
                        std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  return true;
}

void BM_KicadExportFullDrawing(benchmark::State& state) {
  if (!full_drawing_in_store(state)) return;
  const std::string dir = kicad_bench_dir();
  size_t bytes = 0;
  for (auto _ : state) {
    KicadProject project;
    std::vector<std::string> warnings;
    std::string error;
    build_kicad_project(design_from_store(), "FULL", "FULL.SCH", dir + "/defiles", &project, &warnings);
    // The drawing's random wires touch everywhere: the mended places are
    // warnings, part of the work measured.
    if (!write_kicad_project(dir + "/FULL", project, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    bytes = 0;
    for (const KicadFile& f : project.files) bytes += f.contents.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  clear_store();
}
BENCHMARK(BM_KicadExportFullDrawing)->Unit(benchmark::kMillisecond);

void BM_NetlistExportFullDrawing(benchmark::State& state) {
  if (!full_drawing_in_store(state)) return;
  const std::string path = kicad_bench_dir() + "/FULL.nlt";
  for (auto _ : state) benchmark::DoNotOptimize(os_write_file_replacing(path.c_str(), format_netlist(design_from_store())));
  clear_store();
}
BENCHMARK(BM_NetlistExportFullDrawing)->Unit(benchmark::kMillisecond);

// The same without the file system: the files' contents made in memory.
void BM_KicadProjectInMemory(benchmark::State& state) {
  if (!full_drawing_in_store(state)) return;
  const std::string dir = kicad_bench_dir();
  for (auto _ : state) {
    KicadProject project;
    std::vector<std::string> warnings;
    build_kicad_project(design_from_store(), "FULL", "FULL.SCH", dir + "/defiles", &project, &warnings);
    benchmark::DoNotOptimize(project);
  }
  clear_store();
}
BENCHMARK(BM_KicadProjectInMemory)->Unit(benchmark::kMillisecond);

void BM_NetlistInMemory(benchmark::State& state) {
  if (!full_drawing_in_store(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(format_netlist(design_from_store()));
  clear_store();
}
BENCHMARK(BM_NetlistInMemory)->Unit(benchmark::kMillisecond);

// The two as a user runs them: the program started on the schematic file,
// reading it, writing the files and ending. The mended places' warnings go
// nowhere, as a user's terminal would only show them.
bool run_quietly(const std::vector<std::string>& words, const std::string& dir) {
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (rc != 0) return false;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void conversion_command(benchmark::State& state, const char* word, const char* output) {
  std::string file;
  if (!full_drawing_in_store(state) || !full_file(state, &file)) return;
  clear_store();
  const std::string dir = kicad_bench_dir();
  if (!os_write_file_replacing((dir + "/FULL.SCH").c_str(), file)) {
    state.SkipWithError("the full drawing could not be written");
    return;
  }
  for (auto _ : state)
    if (!run_quietly({VELMORA_BINARY, word, "FULL.SCH", output}, dir)) {
      state.SkipWithError("the conversion failed");
      break;
    }
}

void BM_KicadExportCommand(benchmark::State& state) { conversion_command(state, "export-kicad", "FULLCMD"); }
BENCHMARK(BM_KicadExportCommand)->Unit(benchmark::kMillisecond);
void BM_NetlistExportCommand(benchmark::State& state) { conversion_command(state, "export-netlist", "FULLCMD.NLT"); }
BENCHMARK(BM_NetlistExportCommand)->Unit(benchmark::kMillisecond);

const bool kicad_command_ratio = bench_ratio({"velmora export-kicad against velmora export-netlist, each run whole",
                                              "BM_KicadExportCommand", "BM_NetlistExportCommand", false, 10});

const bool kicad_memory_ratio = bench_ratio({"KiCad project with its schematic against the netlist, made in memory",
                                             "BM_KicadProjectInMemory", "BM_NetlistInMemory", false, 10});
const bool kicad_ratio = bench_ratio({"KiCad export with its schematic against the netlist export of the same drawing",
                                      "BM_KicadExportFullDrawing", "BM_NetlistExportFullDrawing", false, 10});

}  // namespace
