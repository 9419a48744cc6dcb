// Writing a set of files all or none.
#include "platform/os/os_file_set.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/os/os.h"

namespace {

bool is_link(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool is_present(const std::string& path) {
  struct stat st;
  return lstat(os_resolve_name(path.c_str()).c_str(), &st) == 0;
}

// The first folder on the way to relative (the set's folder itself not
// counted) that is a symbolic link, as the letter-case rule finds it; "" when
// none is. With `whole`, relative is a folder itself, else a file's path.
std::string linked_folder_on(const std::string& folder, const std::string& relative, bool whole) {
  size_t from = 0;
  for (;;) {
    const size_t slash = relative.find(OS_SEPARATOR, from);
    if (slash == std::string::npos && !whole) return "";
    const std::string path = os_resolve_name(os_path_in(folder, relative.substr(0, slash)).c_str());
    if (is_link(path)) return path;
    if (slash == std::string::npos) return "";
    from = slash + 1;
  }
}

}  // namespace

bool os_write_file_set(const OsFileSet& set, OsFileSetFailure* failure) {
  *failure = OsFileSetFailure{};
  auto fail = [&](OsFileSetStep step, const std::string& path, int error) {
    failure->step = step;
    failure->path = path;
    failure->error = error;
    return false;
  };
  // Before anything is made: no link may stand for a folder of the set.
  for (const std::string& f : set.folders) {
    const std::string link = linked_folder_on(set.folder, f, true);
    if (!link.empty()) return fail(OsFileSetStep::LINKED_FOLDER, link, ELOOP);
  }
  for (const OsFileToWrite& f : set.files) {
    const std::string link = linked_folder_on(set.folder, f.path, false);
    if (!link.empty()) return fail(OsFileSetStep::LINKED_FOLDER, link, ELOOP);
  }

  // Folders made here are taken away again when the set is not written.
  std::vector<std::string> made;
  auto undo_folders = [&]() {
    for (auto dir = made.rbegin(); dir != made.rend(); ++dir) os_remove_dir(dir->c_str());
  };
  auto make_folder = [&](const std::string& dir) {
    if (os_make_dir(dir.c_str())) {
      made.push_back(dir);
      return true;
    }
    if (errno == EEXIST) return true;
    fail(OsFileSetStep::MAKE_FOLDER, dir, errno);
    undo_folders();
    return false;
  };
  if (!make_folder(set.folder)) return false;
  for (const std::string& f : set.folders)
    if (!make_folder(os_path_in(set.folder, f))) return false;

  std::vector<OsReplacingFile> files(set.files.size());
  std::vector<unsigned char> kept(set.files.size(), 0);
  bool ok = true;
  for (size_t i = 0; ok && i < set.files.size(); ++i) {
    const std::string path = os_path_in(set.folder, set.files[i].path);
    const std::string& contents = set.files[i].contents;
    if (set.files[i].kept_when_present && is_present(path)) {
      kept[i] = 1;
      continue;
    }
    if (!os_replacing_open(path.c_str(), &files[i]) ||
        !os_replacing_write(&files[i], contents.data(), contents.size()) || !os_replacing_close(&files[i])) {
      ok = fail(OsFileSetStep::WRITE_FILE, path, files[i].error ? files[i].error : errno);
    }
  }
  // Every file is whole on the medium; only now do they take their names.
  for (size_t i = 0; ok && i < files.size(); ++i) {
    if (kept[i]) continue;
    if (!os_replacing_commit(&files[i])) {
      ok = fail(OsFileSetStep::COMMIT_FILE, os_path_in(set.folder, set.files[i].path), errno);
      break;
    }
    ++failure->committed;
  }
  if (!ok) {
    for (OsReplacingFile& f : files) os_replacing_abandon(&f);
    undo_folders();
  }
  return ok;
}
