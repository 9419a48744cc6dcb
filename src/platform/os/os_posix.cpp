// What a POSIX system does its own way: starting another program (the
// process is replaced, or run to its end), locks, and background work on a
// thread.
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/os.h"

extern char** environ;

void os_replace_program(const char* path, const std::vector<std::string>& argv) {
  if (!path) return;
  std::vector<char*> args;
  std::string program = path;
  if (argv.empty()) args.push_back(program.data());
  std::vector<std::string> copies = argv;
  for (std::string& a : copies) args.push_back(a.data());
  args.push_back(nullptr);
  execv(path, args.data());
}

int os_run_program(const char* path, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  std::vector<std::string> copies = argv;
  for (std::string& a : copies) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  if (int error = posix_spawn(&pid, path, nullptr, nullptr, args.data(), environ)) {
    errno = error;
    return -2;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// --- Locks that the system lets go however their owner ends.

// The lock is taken on a file of a passing name first and the file then
// linked to its own name, so that nobody ever finds it there unlocked.
bool os_lock_new_file(const char* path, OsFileLock* lock) {
  *lock = OsFileLock{};
  std::string dir, base;
  os_split_path(path, &dir, &base);
  std::string temp = dir + "." + base + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  fchmod(fd, 0600);
  bool ok = flock(fd, LOCK_EX | LOCK_NB) == 0 && link(name.data(), path) == 0;
  unlink(name.data());
  if (!ok) {
    close(fd);
    return false;
  }
  lock->fd = fd;
  return true;
}

OsLockResult os_lock_existing_file(const char* path, OsFileLock* lock) {
  *lock = OsFileLock{};
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);  // a FIFO there must not hold us
  if (fd < 0) return errno == ENOENT ? OS_LOCK_MISSING : OS_LOCK_HELD_ELSEWHERE;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return OS_LOCK_HELD_ELSEWHERE;
  }
  lock->fd = fd;
  return OS_LOCK_TAKEN;
}

void os_unlock_file(OsFileLock* lock) {
  if (lock->fd >= 0) close(lock->fd);
  *lock = OsFileLock{};
}

// --- The background writer: one thread, made at the first job and never
// taken down (it may still wait for work at exit, so its state is never
// freed either).

namespace {

struct Background {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> jobs;
  bool running = false;  // a job has been taken and not finished
  bool started = false;
};

Background& background() {
  static Background* state = new Background;
  return *state;
}

void background_thread() {
  // On a machine short of cores the user's own thread comes first.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
  Background& b = background();
  std::unique_lock<std::mutex> hold(b.mutex);
  for (;;) {
    b.changed.wait(hold, [&] { return !b.jobs.empty(); });
    std::function<void()> job = std::move(b.jobs.front());
    b.jobs.pop_front();
    b.running = true;
    hold.unlock();
    job();
    hold.lock();
    b.running = false;
    b.changed.notify_all();
  }
}

}  // namespace

void os_background(std::function<void()> job) {
  Background& b = background();
  std::lock_guard<std::mutex> hold(b.mutex);
  b.jobs.push_back(std::move(job));
  if (!b.started) {
    b.started = true;
    std::thread(background_thread).detach();
  }
  b.changed.notify_all();
}

void os_background_wait() {
  Background& b = background();
  std::unique_lock<std::mutex> hold(b.mutex);
  b.changed.wait(hold, [&] { return b.jobs.empty() && !b.running; });
}

void os_background_run_pending() {}
