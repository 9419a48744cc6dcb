// What the browser build does its own way: locks, background work, and
// starting another program. A page runs no other
// program: its print program is its own, so naming the companion print
// program (argv: its name, the plot file, the schematic) hands the run over
// to the page, which prints and starts the editor again, and this does not
// return. Any other program cannot be started: it returns, as a failed
// start does.
#include <emscripten.h>

#include <cstring>
#include <deque>

#include "platform/os/os.h"

namespace {

constexpr const char* COMPANION_PROGRAM = "zorvel";

// Throws out of the program to the page, which prints and restarts it.
EM_JS(void, page_hand_over, (const char* plot, const char* schematic), {
  Module.velmoraPage.handOver(UTF8ToString(plot), UTF8ToString(schematic));
});

EM_JS(int, page_keeps_folder, (), { return Module.velmoraPage.keepsFolder() ? 1 : 0; });

}  // namespace

void os_replace_program(const char* path, const std::vector<std::string>& argv) {
  if (!path || argv.size() < 2) return;
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  if (std::strcmp(name, COMPANION_PROGRAM) != 0) return;
  page_hand_over(argv[1].c_str(), argv.size() > 2 ? argv[2].c_str() : "");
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
