/*
 * Turns the source arguments into one list of drawings to convert, with the problems met and the
 * drawings refused. find_archive_drawings settles the library's definition files first, then takes
 * the sources in order: a folder is searched recursively by walk_folder, a file goes straight to
 * add_drawing. A Walk carries what one source's search shares, and all of them add to the same
 * ArchiveFound. check_names has to run last, over the whole list, because drawings from different
 * sources can claim the same output place.
 */
#include "app/archive_find.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/os.h"

namespace {

// An empty result stands for a path that does not resolve, and the callers test for that.
std::string resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool is_schematic_name(const std::string& name) {
  // More than four characters are required, so a file called just ".sch" does not count as a
  // drawing.
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".sch") == 0;
}

// The file name without its extension, as the single conversions name their outputs.
std::string name_of(const std::string& file_name) { return os_base_name_without_extension(file_name); }

// stat follows links, so a link to a folder counts as a folder here.
bool is_folder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder's entries, sorted; false with errno when it cannot be read.
bool entries_of(const std::string& folder, std::vector<std::string>* names) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
  // the two apart.
  errno = 0;
  while (struct dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names->push_back(entry->d_name);
  }
  // Kept across closedir, which may set errno itself, because the caller builds its message from
  // errno.
  const int error = errno;
  closedir(dir);
  errno = error;
  // The order readdir gives is arbitrary. Sorting makes runs repeatable, and it also settles which
  // of two clashing drawings check_names keeps.
  std::sort(names->begin(), names->end());
  return error == 0;
}

// The folder's definition files' folder (defiles in any letter case, the
// exact name first, as the single conversions look for it), or "".
std::string defiles_in(const std::string& folder, const std::vector<std::string>& names) {
  if (is_folder(os_path_in(folder, "defiles"))) return os_path_in(folder, "defiles");
  // With several spellings present the first in byte order wins: "DEFILES" comes before "Defiles".
  for (const std::string& name : names)
    if (strcasecmp(name.c_str(), "defiles") == 0 && is_folder(os_path_in(folder, name))) return os_path_in(folder, name);
  return "";
}

// Paths are walked as the source was given (relative ones stay relative),
// so that messages name them as the user does.
struct Walk {
  std::string root;   // the source folder, resolved
  std::string given;  // the source as given
  // The fallback for drawings with no definition files of their own or in a parent folder; empty
  // without a library.
  std::string library_defiles;
  // Device and inode identify a folder whatever path led to it. The set starts with the source
  // folder itself, so a link back up to it ends there instead of recursing without end.
  std::set<std::pair<dev_t, ino_t>> visited;
  ArchiveFound* found;
};

// path is where the drawing is read from, while folder is relative to the source and decides where
// its outputs go. A file named directly as a source has an empty folder.
void add_drawing(Walk* walk, const std::string& path, const std::string& folder, const std::string& file_name,
                 const std::string& defiles) {
  ArchiveDrawing d;
  d.source = path;
  d.folder = folder;
  d.name = name_of(file_name);
  d.defiles = defiles.empty() ? walk->library_defiles : defiles;
  d.output = os_path_in(folder, d.name);
  walk->found->drawings.push_back(d);
}

// defiles is passed by value: a folder that has its own replaces it for itself and its subfolders,
// and its siblings still get the parent's.
void walk_folder(Walk* walk, const std::string& path, const std::string& folder, std::string defiles) {
  std::vector<std::string> names;
  // An unreadable folder is recorded as a failure and only this branch is given up; the caller
  // goes on with the next entry.
  if (!entries_of(path, &names)) {
    walk->found->problems.push_back(
        {"cannot read the folder " + path + ": " + strerror(errno) + "; the drawings in it were not converted", true});
    return;
  }
  const std::string own = defiles_in(path, names);
  if (!own.empty()) defiles = own;
  for (const std::string& name : names) {
    const std::string entry = os_path_in(path, name);
    struct stat link_st, st;
    if (lstat(entry.c_str(), &link_st) != 0) continue;
    // lstat describes the link itself and the stat further down what it leads to. Both are needed,
    // since a link must pass the checks here before its target is treated as a folder or a file.
    if (S_ISLNK(link_st.st_mode)) {
      const std::string target = resolved(entry);
      if (target.empty()) {
        // Other dead links are passed over silently, as they would not have been drawings.
        if (is_schematic_name(name))
          walk->found->problems.push_back({"the link " + entry + " leads nowhere; it was not converted", false});
        continue;
      }
      // Both sides are resolved, so a link that climbs out through ".." is caught too. The report
      // is made whatever the link's name, since a folder behind it could hold drawings.
      if (!archive_inside(target, walk->root)) {
        walk->found->problems.push_back({"the link " + entry + " leads out of the source " + walk->given + " (to " +
                                             target + "); it was not followed",
                                         false});
        continue;
      }
    }
    if (stat(entry.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // A folder reached twice (through a link inside the source) is searched once.
      if (!walk->visited.insert({st.st_dev, st.st_ino}).second) continue;
      walk_folder(walk, entry, os_path_in(folder, name), defiles);
    } else if (S_ISREG(st.st_mode) && is_schematic_name(name)) {
      add_drawing(walk, entry, folder, name, defiles);
    } else if (is_schematic_name(name)) {
      // A pipe or a device would hang or never end a reader.
      walk->found->problems.push_back(
          {entry + " is not a regular file (a pipe, a device or a socket); it was not converted", false});
    }
  }
}

// Refuses names that would lead out of the output folder and outputs that
// another drawing's take; warns of names other tools refuse.
void check_names(ArchiveFound* found) {
  // Maps each output place to the source of the drawing that took it first.
  std::map<std::string, std::string> taken;
  std::vector<ArchiveDrawing> kept;
  for (ArchiveDrawing& d : found->drawings) {
    if (d.name == "." || d.name == "..") {
      found->refused.push_back({d, "its name " + d.name + " would lead out of its output folder"});
      continue;
    }
    // emplace leaves an existing entry alone, so place then points to the earlier drawing. With
    // x.SCH and x.sch in one folder both outputs are x; x.SCH sorts first and is kept, and x.sch
    // is refused.
    auto [place, fresh] = taken.emplace(d.output, d.source);
    if (!fresh) {
      found->refused.push_back(
          {d, "its outputs would go to " + d.output + ", where those of " + place->second + " go"});
      continue;
    }
    // Folder names are checked as well as the drawing's own: "a/b/x" is tested as "a", "b" and
    // "x". A fault here only warns, and the drawing is still kept.
    std::string rest = d.output;
    for (size_t start = 0; start <= rest.size();) {
      size_t end = rest.find('/', start);
      if (end == std::string::npos) end = rest.size();
      const std::string part = rest.substr(start, end - start);
      const std::string fault = archive_name_fault(part);
      if (!fault.empty()) d.warnings.push_back("the name " + part + " " + fault);
      start = end + 1;
    }
    kept.push_back(d);
  }
  found->drawings = kept;
}

bool valid_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    // The leading bits give the sequence's length: 0xC3 >> 5 is 6, so two bytes. A continuation
    // byte in the lead position matches none of the patterns and gives 0.
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > s.size()) return false;
    for (int k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += length;
  }
  return true;
}

}  // namespace

// Returns the first fault found, worded to follow "the name X" in a warning. Control characters
// are tested before strchr, which would otherwise match a zero byte against the end of its list.
std::string archive_name_fault(const std::string& name) {
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "holds a control character, which Windows and KiCad do not take in file names";
    if (strchr("<>:\"\\|?*", c)) {
      return std::string("holds '") + static_cast<char>(c) + "', which Windows and KiCad do not take in file names";
    }
  }
  if (!valid_utf8(name)) return "is not UTF-8, which KiCad and web browsers need";
  if (!name.empty() && (name.back() == ' ' || name.back() == '.'))
    return "ends in a blank or a dot, which Windows drops from file names";
  // Windows ignores what follows the first dot in a device name, so "con.v2" is tested as "con".
  std::string stem = name.substr(0, name.find('.'));
  static const char* const RESERVED[] = {"CON", "PRN", "AUX", "NUL"};
  bool reserved = false;
  for (const char* r : RESERVED) reserved = reserved || strcasecmp(stem.c_str(), r) == 0;
  // Exactly four characters with a final digit from 1 to 9: COM1 is reserved, while COM0 and COM10
  // pass.
  if (stem.size() == 4 && (strncasecmp(stem.c_str(), "COM", 3) == 0 || strncasecmp(stem.c_str(), "LPT", 3) == 0) &&
      stem[3] >= '1' && stem[3] <= '9')
    reserved = true;
  if (reserved) return "is a device name on Windows, which cannot be a file there";
  return "";
}

std::string archive_absolute(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[PATH_MAX];
    absolute = os_path_in(getcwd(cwd, sizeof cwd) ? cwd : ".", path);
  }
  // The longest beginning that exists, resolved, then the rest.
  std::string head = absolute, tail;
  // Each round moves the last part of head to tail until head exists. For /data/out/new/x with
  // only /data/out present, head ends as /data/out and tail as "new/x".
  while (true) {
    std::string real = resolved(head);
    if (!real.empty()) {
      std::string out = real;
      size_t start = 0;
      while (start < tail.size()) {
        size_t end = tail.find('/', start);
        if (end == std::string::npos) end = tail.size();
        const std::string part = tail.substr(start, end - start);
        // Nothing in the tail could be resolved, so ".." is worked out on the text:
        // /data/none/../y becomes /data/y.
        if (part == "..") {
          out = os_folder_of(out);
        } else if (!part.empty() && part != ".") {
          out = os_path_in(out, part);
        }
        start = end + 1;
      }
      return out;
    }
    const size_t cut = head.find_last_of('/');
    // Only one part below the root is left and it does not resolve, so the path is returned as it
    // stands.
    if (cut == std::string::npos || cut == 0) return absolute;
    tail = head.substr(cut + 1) + (tail.empty() ? "" : "/" + tail);
    head = head.substr(0, cut);
  }
}

// A comparison of text only. The slash after the prefix matters: /a/bc begins with /a/b but does
// not lie in it. The root is handled apart because its own slash is already the last character.
bool archive_inside(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

bool find_archive_drawings(const std::vector<std::string>& sources, const std::string& library, ArchiveFound* found,
                           std::string* error) {
  std::string library_defiles;
  if (!library.empty()) {
    std::vector<std::string> names;
    if (!is_folder(library) || !entries_of(library, &names)) {
      *error = "the library " + library + " is not a folder that can be read";
      return false;
    }
    library_defiles = defiles_in(library, names);
    // A library given as the definition files' folder itself.
    if (library_defiles.empty()) library_defiles = library;
    library_defiles = resolved(library_defiles);
  }
  // Taken by copy so that trailing slashes can be dropped, "dir/" becoming "dir"; the size test
  // keeps "/" itself.
  for (std::string source : sources) {
    while (source.size() > 1 && source.back() == '/') source.pop_back();
    struct stat st;
    // A bad source ends the whole search, unlike an unreadable folder inside one.
    if (stat(source.c_str(), &st) != 0) {
      *error = "the source " + source + " " + (errno == ENOENT ? "does not exist" : strerror(errno));
      return false;
    }
    // found gathers over all sources, so the number before this one shows whether it added any.
    const size_t before = found->drawings.size();
    if (S_ISDIR(st.st_mode)) {
      const std::string real = resolved(source);
      // visited starts anew for each source, so a folder given twice is searched twice and
      // check_names refuses the repeats.
      Walk walk{real, source, library_defiles, {{st.st_dev, st.st_ino}}, found};
      walk_folder(&walk, source, "", "");
      if (found->drawings.size() == before)
        found->problems.push_back({"the folder " + source + " holds no drawings (*.sch)", false});
    } else if (S_ISREG(st.st_mode)) {
      // The file as named (a link keeps its own name, as a single
      // conversion of it would), in its folder resolved.
      const std::string given = os_base_name(source);
      const std::string folder = os_folder_of(source);
      // The result of entries_of can be ignored: the names serve only to find defiles in another
      // letter case, and defiles_in tests the exact name without them.
      std::vector<std::string> names;
      entries_of(folder, &names);
      // add_drawing reads only library_defiles and found from this Walk. A file named directly is
      // taken whatever its extension, and its parent folders are not searched for definition
      // files.
      Walk walk{resolved(folder), folder, library_defiles, {}, found};
      add_drawing(&walk, os_path_in(folder, given), "", given, defiles_in(folder, names));
    } else {
      *error = "the source " + source + " is neither a file nor a folder";
      return false;
    }
  }
  check_names(found);
  return true;
}
