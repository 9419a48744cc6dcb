// Starting another program on a POSIX system: the process is replaced.
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/os/os.h"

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
