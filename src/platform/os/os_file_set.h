// A set of files written into a folder all or none: the folders it needs
// made, every file written whole to a temporary beside its name, and only
// when all are whole do they take their names; on a failure the temporaries
// and the folders made for the set are taken away again.
//
// Nothing is written through a symbolic link standing for a folder inside
// the set's folder (such a link could lead anywhere): the set is refused,
// naming it. A file whose name is a link is replaced by the new file, as any
// file is, and what the link pointed to is left alone.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct OsFileToWrite {
  std::string path;  // inside the set's folder; folders in it joined by OS_SEPARATOR
  std::string contents;
  // Written only where nothing of that name (in any letter case) is there yet.
  bool kept_when_present = false;
};
struct OsFileSet {
  std::string folder;                // made if missing
  std::vector<std::string> folders;  // inside it, parents first; made even when no file goes in
  std::vector<OsFileToWrite> files;
};

enum class OsFileSetStep {
  NONE,
  MAKE_FOLDER,    // a folder could not be made: nothing is written
  LINKED_FOLDER,  // a folder inside the set's is a symbolic link: nothing is written
  WRITE_FILE,     // a file could not be written whole: nothing is written
  COMMIT_FILE,    // a file could not take its name: the `committed` before it have theirs
};
struct OsFileSetFailure {
  OsFileSetStep step = OsFileSetStep::NONE;
  std::string path;  // the folder or file, the set's folder before it
  int error = 0;     // errno's reason (ELOOP for a linked folder)
  size_t committed = 0;
};

// True when every file not kept is written; else *failure says where and why.
bool os_write_file_set(const OsFileSet& set, OsFileSetFailure* failure);
