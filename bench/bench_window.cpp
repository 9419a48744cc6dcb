// The real window under an X server of its own: how long start-up takes to
// the first shown frame (beside the least SDL2 program that shows one frame
// through the window surface), the peak memory of an editor holding the full
// drawing, the cost of one update of a large window, and how much processor
// time an idle editor uses while it waits in a pick.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "full_drawing_file.h"
#include "platform/backend.h"
#include "platform/screen/gr.h"
#include "platform/sdl/picture_scale.h"
#include "platform/window_backend.h"

extern char** environ;

namespace {

// Starts a program without a shell, its output dropped, in dir when given.
pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& extra_env,
            const char* dir = nullptr) {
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
  if (dir) posix_spawn_file_actions_addchdir_np(&actions, dir);
  pid_t pid = -1;
  if (posix_spawnp(&pid, words[0].c_str(), &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// One X server per screen size for the window benchmarks, on a display it
// picks itself. The editor's window is the largest whole multiple of
// 640 x 480 that fits in nine tenths of the screen: 640 x 480 on 1024 x 768.
const std::string& x_display(const std::string& geometry = "1024x768x24") {
  static std::map<std::string, std::string> displays;
  auto known = displays.find(geometry);
  if (known != displays.end()) return known->second;
  std::string& display = displays[geometry];
  char path[] = "/tmp/velmora-bench-display-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return display;
  std::string fd_text = std::to_string(fd);
  pid_t server = spawn({"Xvfb", "-displayfd", fd_text, "-screen", "0", geometry, "-nolisten", "tcp"}, {});
  if (server < 0) return display;
  std::string number;
  for (int i = 0; i < 100 && number.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(path);
    std::getline(in, number);
  }
  unlink(path);
  close(fd);
  static std::vector<pid_t> servers;
  if (servers.empty()) atexit([] {
      for (pid_t p : servers) kill(p, SIGTERM);
    });
  servers.push_back(server);
  display = number.empty() ? std::string() : ":" + number;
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

// Where the editors of these figures run: the editor makes its working
// folders and its lock where it starts, which must not be the checkout.
const char* scratch_folder() {
  static std::string folder = [] {
    char name[] = "/tmp/velmora-bench-XXXXXX";
    std::string made = mkdtemp(name) ? name : "";
    if (!made.empty()) atexit([] { std::filesystem::remove_all(scratch_folder()); });
    return made;
  }();
  return folder.empty() ? nullptr : folder.c_str();
}

// Milliseconds from launch to the end of a program that exits once its
// first frame is shown; negative when it failed.
double first_frame_ms(const std::vector<std::string>& command, const std::string& display) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = spawn(command, {"DISPLAY=" + display, "VELMORA_EXIT_AFTER_FIRST_FRAME=1"}, scratch_folder());
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  const std::string& display = x_display();
  if (display.empty()) {
    state.SkipWithError("no X server (Xvfb) could be started");
    return;
  }
  for (auto _ : state) {
    if (first_frame_ms({VELMORA_BINARY}, display) < 0) state.SkipWithError("the editor did not show a frame");
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The editor and the minimal window-surface program started in turn, so
// that both meet the same machine; the figures are medians.
void BM_FirstFrameAgainstWindowSurfacePeer(benchmark::State& state) {
  const std::string& display = x_display();
  if (display.empty()) {
    state.SkipWithError("no X server (Xvfb) could be started");
    return;
  }
  std::vector<double> editor, peer;
  for (auto _ : state) {
    double e = first_frame_ms({VELMORA_BINARY}, display);
    double p = first_frame_ms({VELMORA_WINDOW_PEER}, display);
    if (e < 0 || p < 0) {
      state.SkipWithError("a program did not show its frame");
      return;
    }
    editor.push_back(e);
    peer.push_back(p);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["editor_ms"] = median(editor);
  state.counters["peer_ms"] = median(peer);
  state.counters["ratio"] = median(editor) / median(peer);
}
BENCHMARK(BM_FirstFrameAgainstWindowSurfacePeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Peak resident memory (kB) of a process so far.
long peak_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The editor in its window with the full drawing loaded from the command
// line and shown, past the title screen.
void BM_PeakMemoryHoldingFullDrawing(benchmark::State& state) {
  const std::string& display = x_display();
  if (display.empty()) {
    state.SkipWithError("no X server (Xvfb) could be started");
    return;
  }
  char dir[] = "/tmp/velmora-bench-full-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::string why;
  if (!full_drawing_from_script(nullptr, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  // A folder of its own: the editor makes its working folders where it runs.
  std::filesystem::copy_file(full_drawing_path(), std::string(dir) + "/FULL.SCH");
  std::string x = "DISPLAY=" + display + " xdotool ";
  for (auto _ : state) {
    pid_t pid = spawn({VELMORA_BINARY, "FULL.SCH"}, {"DISPLAY=" + display}, dir);
    run(x + "search --sync --onlyvisible --pid " + std::to_string(pid) + " > /dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    run(x + "key space");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    long kb = peak_kb(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    state.counters["peak_MB"] = static_cast<double>(kb) * 1024.0 / 1e6;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PeakMemoryHoldingFullDrawing)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The scaling alone, 640 x 480 to whole multiples and to a laptop's 4:3 fit.
void BM_ScalePicture(benchmark::State& state) {
  int out_w = static_cast<int>(state.range(0)), out_h = out_w * 3 / 4;
  std::vector<uint8_t> pixels(640 * 480);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = 0x010101u * static_cast<uint32_t>(i * 16);
  std::vector<uint32_t> out(static_cast<size_t>(out_w) * out_h);
  PictureScaler scaler;
  scaler_prepare(&scaler, 640, 480, out_w, out_h);
  for (auto _ : state) {
    scaler_run(&scaler, pixels.data(), colours, out.data(), out_w);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * out_w * out_h);
}
BENCHMARK(BM_ScalePicture)->Arg(1024)->Arg(1366)->Arg(1920)->Unit(benchmark::kMillisecond);

// One whole update of a 1920 x 1440 window: the framebuffer through the
// palette, scaled three times, into the window's pixels and onto the X
// server. The window takes that size on a 2400 x 1800 screen.
void BM_FullWindowUpdate1920x1440(benchmark::State& state) {
  const std::string& display = x_display("2400x1800x24");
  if (display.empty()) {
    state.SkipWithError("no X server (Xvfb) could be started");
    return;
  }
  setenv("DISPLAY", display.c_str(), 1);
  gr_reset();
  gr_set_video_mode(18);
  GrScreen screen = gr_screen();
  for (int i = 0; i < screen.width * screen.height; ++i) screen.pixels[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
  std::string error;
  std::unique_ptr<Backend> window = make_window_backend(false, &error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  window->present();
  for (auto _ : state) window->present();
  state.SetItemsProcessed(state.iterations() * 1920 * 1440);
  window.reset();
  gr_reset();
}
BENCHMARK(BM_FullWindowUpdate1920x1440)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleEditorInAPickCpuPercent(benchmark::State& state) {
  const std::string& display = x_display();
  if (display.empty()) {
    state.SkipWithError("no X server (Xvfb) could be started");
    return;
  }
  for (auto _ : state) {
    pid_t pid = spawn({VELMORA_BINARY}, {"DISPLAY=" + display}, scratch_folder());
    std::string x = "DISPLAY=" + display + " xdotool ";
    run(x + "search --sync --onlyvisible --pid " + std::to_string(pid) + " > /dev/null");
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
