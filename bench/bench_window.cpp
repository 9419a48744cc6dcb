// The real window under an X server of its own: how long start-up takes to
// the first shown frame, and how much processor time an idle editor uses
// while it waits in a pick.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& extra_env) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_words(extra_env);
  for (char** e = environ; *e; ++e) env_words.emplace_back(*e);
  std::vector<char*> env;
  for (std::string& e : env_words) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, words[0].c_str(), &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// One X server for all the window benchmarks, on a display it picks itself.
const std::string& x_display() {
  static std::string display = [] {
    char path[] = "/tmp/velmora-bench-display-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return std::string();
    std::string fd_text = std::to_string(fd);
    pid_t server = spawn({"Xvfb", "-displayfd", fd_text, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {});
    if (server < 0) return std::string();
    std::string number;
    for (int i = 0; i < 100 && number.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::ifstream in(path);
      std::getline(in, number);
    }
    unlink(path);
    close(fd);
    static pid_t kept = server;
    atexit([] { kill(kept, SIGTERM); });
    return number.empty() ? std::string() : ":" + number;
  }();
  return display;
}

long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close_paren = text.rfind(')');
  if (close_paren == std::string::npos) return -1;
  std::istringstream fields(text.substr(close_paren + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  long utime = 0, stime = 0;
  fields >> utime >> stime;
  return utime + stime;
}

int run(const std::string& command) { return system(command.c_str()); }

void BM_StartupToFirstFrame(benchmark::State& state) {
  const std::string& display = x_display();
  if (display.empty()) {
    state.SkipWithError("no X server (Xvfb) could be started");
    return;
  }
  for (auto _ : state) {
    pid_t pid = spawn({VELMORA_BINARY}, {"DISPLAY=" + display, "VELMORA_EXIT_AFTER_FIRST_FRAME=1"});
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the editor did not show a frame");
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_IdleEditorInAPickCpuPercent(benchmark::State& state) {
  const std::string& display = x_display();
  if (display.empty()) {
    state.SkipWithError("no X server (Xvfb) could be started");
    return;
  }
  for (auto _ : state) {
    pid_t pid = spawn({VELMORA_BINARY}, {"DISPLAY=" + display});
    std::string x = "DISPLAY=" + display + " xdotool ";
    run(x + "search --sync --onlyvisible --name '^Velmora$' > /dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Past the title screen, then Entities > Draw > Line: the crosshair pick waits.
    run(x + "key space");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run(x + "key alt+e Right Return");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    long before = cpu_ticks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    long after = cpu_ticks(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    double seconds = static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
    state.counters["cpu_percent"] = seconds / 10.0 * 100.0;
  }
}
BENCHMARK(BM_IdleEditorInAPickCpuPercent)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
