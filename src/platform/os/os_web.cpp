// What the browser build does its own way: locks, background work, and
// starting another program. A page runs no other program: its print program
// is its own, so naming the companion print program (argv: its name, the
// plot file, the schematic) hands the run over to the page, which prints and
// starts the editor again, and this does not return; its "--svg" page of a
// plot file is written by the page's print program too. Any other program
// cannot be started: it returns, as a failed start does.
#include <emscripten.h>

#include <cerrno>
#include <cstring>
#include <deque>

#include "platform/os/os.h"

namespace {

constexpr const char* COMPANION_PROGRAM = "zorvel";

// Throws out of the program to the page, which prints and restarts it.
EM_JS(void, page_hand_over, (const char* plot, const char* schematic), {
  Module.velmoraPage.handOver(UTF8ToString(plot), UTF8ToString(schematic));
});

// The print program's page of a plot file written as SVG; 0 when written.
EM_JS(int, page_write_svg, (const char* out, const char* plot), {
  return Module._zorvel_web_svg_file(out, plot);
});

EM_JS(int, page_keeps_folder, (), { return Module.velmoraPage.keepsFolder() ? 1 : 0; });

}  // namespace

void os_replace_program(const char* path, const std::vector<std::string>& argv) {
  if (!path || argv.size() < 2) return;
  if (os_base_name(path) != COMPANION_PROGRAM) return;
  page_hand_over(argv[1].c_str(), argv.size() > 2 ? argv[2].c_str() : "");
}

// Only the companion print program's "--svg OUT.svg PLOTFILE" runs, as the
// page's own print program.
int os_run_program(const char* path, const std::vector<std::string>& argv) {
  if (!path || os_base_name(path) != COMPANION_PROGRAM || argv.size() != 4 || argv[1] != "--svg") {
    errno = ENOSYS;  // no other program can be started in a browser
    return -2;
  }
  return page_write_svg(argv[2].c_str(), argv[3].c_str());
}

// --- Locks: the page's own hold on the working folder stands for all of
// them (only one page of the site keeps the folder).

bool os_lock_new_file(const char*, OsFileLock* lock) {
  *lock = OsFileLock{};
  return true;
}

OsLockResult os_lock_existing_file(const char*, OsFileLock* lock) {
  *lock = OsFileLock{};
  return page_keeps_folder() ? OS_LOCK_MISSING : OS_LOCK_HELD_ELSEWHERE;
}

void os_unlock_file(OsFileLock* lock) { *lock = OsFileLock{}; }

// --- Background work: the page has no threads, so jobs wait for the
// program's next wait for input.

namespace {

std::deque<std::function<void()>>& background_jobs() {
  static std::deque<std::function<void()>> jobs;
  return jobs;
}

}  // namespace

void os_background(std::function<void()> job) { background_jobs().push_back(std::move(job)); }

void os_background_wait() { os_background_run_pending(); }

void os_background_run_pending() {
  auto& jobs = background_jobs();
  while (!jobs.empty()) {
    std::function<void()> job = std::move(jobs.front());
    jobs.pop_front();
    job();
  }
}
