/*
 * Produces the benchmark's schematic file by running an external script, and measures the peak
 * memory of other programs. Both jobs go through spawn_and_wait, which counts only a normal exit
 * with status 0 as success. The script's result, good or bad, is kept in one object for the whole
 * process, so later calls answer from memory.
 */
#include "full_drawing_file.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// tried records that the attempt was made, ok that it gave a non-empty file; why holds the reason
// when it did not.
struct FullDrawing {
  bool tried = false, ok = false;
  std::string contents, why, path;
};

FullDrawing& drawing() {
  static FullDrawing d;
  return d;
}

}  // namespace

namespace {

// Starts the program with its output to output_path and in folder dir when
// given, and waits; true when it exits 0.
bool spawn_and_wait(const char* const argv[], const char* output_path, const char* dir) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in the order added, so a relative output path is opened before
  // the folder changes.
  if (output_path) posix_spawn_file_actions_addopen(&actions, 1, output_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (dir) posix_spawn_file_actions_addchdir_np(&actions, dir);
  pid_t pid;
  // posix_spawn does not search PATH, so argv[0] must be a path to the program.
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  // A signal can interrupt the wait while the child still runs; only then is it repeated.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool run_program(const char* const argv[], const char* output_path) {
  return spawn_and_wait(argv, output_path, nullptr);
}

// A forked child counts its parent's resident pages in its own peak, and
// this process holds the full drawing; so the program runs under
// /usr/bin/time, small and started afresh, which reports its child's peak.
long program_peak_kib(const std::vector<std::string>& words, const char* dir) {
  const std::string report =
      (std::filesystem::temp_directory_path() / ("velmora-bench-peak-" + std::to_string(getpid()))).string();
  // The figure goes to its own file, apart from what the measured program prints. The array only
  // points into report and words, which both outlive the call.
  std::vector<const char*> argv = {"/usr/bin/time", "-f", "%M", "-o", report.c_str()};
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  long kib = -1;
  if (spawn_and_wait(argv.data(), nullptr, dir)) std::ifstream(report) >> kib;
  std::filesystem::remove(report);
  return kib;
}

bool full_drawing_from_script(std::string* contents, std::string* why) {
  FullDrawing& d = drawing();
  if (!d.tried) {
    // Set before the attempt, so a failure is remembered too and the script is not run again.
    d.tried = true;
    const std::string script = VELMORA_FULL_DRAWING_SCRIPT;
    if (!std::filesystem::exists(script)) {
      d.why = "no full drawing: " + script + " is absent (set VELMORA_FULL_DRAWING_SCRIPT)";
    } else {
      const std::string dir = (std::filesystem::temp_directory_path() / "velmora-bench").string();
      std::filesystem::create_directories(dir);
      d.path = dir + "/FULL.SCH";
      const char* argv[] = {VELMORA_BENCH_PYTHON, script.c_str(), d.path.c_str(), nullptr};
      if (!run_program(argv)) {
        d.why = "the full drawing's script failed: " + script;
      } else {
        std::ifstream in(d.path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        d.contents = buffer.str();
        // An empty file counts as a failure even though the script exited 0.
        d.ok = !d.contents.empty();
        if (!d.ok) d.why = "the full drawing's script wrote nothing";
      }
    }
  }
  if (!d.ok) {
    if (why) *why = d.why;
    return false;
  }
  if (contents) *contents = d.contents;
  return true;
}

const std::string& full_drawing_path() { return drawing().path; }
