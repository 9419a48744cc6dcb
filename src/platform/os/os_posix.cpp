// Starting another program on a POSIX system: the process is replaced, or
// run to its end.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <string>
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
  if (posix_spawn(&pid, path, nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
