#include "app/workspace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/os/os.h"

#ifndef VELMORA_LIBRARY_FROM_BIN
#define VELMORA_LIBRARY_FROM_BIN "../share/velmora/library"
#endif

namespace {

constexpr const char* WORKSPACE_NAME = "Velmora";
constexpr const char* LIBRARY_FOLDERS[] = {"defiles", "diagrams"};

// One already there is fine; should it be a file, entering or filling it
// fails later in its own words.
bool make_dir_if_missing(const std::string& path, std::string* error) {
  if (os_make_dir(path.c_str()) || errno == EEXIST) return true;
  *error = "cannot make the folder " + path + ": " + os_error_text(errno);
  return false;
}

bool is_schematic_name(const std::string& name) {
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".sch") == 0;
}

// Copies the files of one folder that the target lacks; says which could
// not be copied, and goes on with the rest.
void copy_missing_files(const std::string& from, const std::string& to, bool schematics_only) {
  for (const std::string& name : os_list_files_in(from.c_str())) {
    if (schematics_only && !is_schematic_name(name)) continue;
    const std::string source = os_path_in(from, name), target = os_path_in(to, name);
    std::string contents;
    if (!os_read_file(source.c_str(), &contents) || os_write_new_file(target.c_str(), contents) < 0)
      os_message("velmora: could not copy %s into %s", source.c_str(), to.c_str());
  }
}

}  // namespace

std::string starter_library_dir() {
  const std::string beside = os_executable_dir();
  for (const std::string& candidate : {os_path_in(beside, VELMORA_LIBRARY_FROM_BIN), os_path_in(beside, "library")})
    if (!os_list_files_in(os_path_in(candidate, LIBRARY_FOLDERS[0]).c_str()).empty()) return candidate;
  return "";
}

bool enter_workspace(std::string* error) {
  // VELMORA_WORKSPACE puts it elsewhere (make run keeps one in the checkout).
  const char* chosen = getenv("VELMORA_WORKSPACE");
  const std::string home = os_home_dir();
  if ((!chosen || !*chosen) && home.empty()) {
    *error = "no home folder is known (set HOME) for the workspace";
    return false;
  }
  const std::string workspace = chosen && *chosen ? std::string(chosen) : os_path_in(home, WORKSPACE_NAME);
  if (!make_dir_if_missing(workspace, error)) return false;
  for (const char* folder : LIBRARY_FOLDERS)
    if (!make_dir_if_missing(os_path_in(workspace, folder), error)) return false;

  const std::string library = starter_library_dir();
  if (library.empty()) {
    os_message("velmora: no starter library was found beside the program; %s has none", workspace.c_str());
  } else {
    for (const char* folder : LIBRARY_FOLDERS)
      copy_missing_files(os_path_in(library, folder), os_path_in(workspace, folder), false);
    copy_missing_files(library, workspace, true);  // the example
  }
  if (!os_change_dir(workspace.c_str())) {
    *error = "cannot enter the workspace " + workspace + ": " + os_error_text(errno);
    return false;
  }
  return true;
}
