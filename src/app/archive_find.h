// Finding an archive's drawings: every *.sch (any letter case) under the
// sources, links followed only where they stay inside their source, each
// drawing's definition files (its own folder's defiles/, else the nearest
// parent folder's inside its source, else the library's), and where its
// outputs go.
#pragma once
#include <string>
#include <vector>

#include "app/archive.h"

struct ArchiveFound {
  std::vector<ArchiveDrawing> drawings;
  std::vector<ArchiveProblem> problems;
  // Drawings refused before converting (a name that leads out of the output
  // folder, outputs that another drawing's take), with the reason.
  std::vector<std::pair<ArchiveDrawing, std::string>> refused;
};

// The sources as given (files or folders), the library folder ("" for
// none). False, with *error, when a source does not exist or cannot be used.
bool find_archive_drawings(const std::vector<std::string>& sources, const std::string& library, ArchiveFound* found,
                           std::string* error);

// Why a file or folder name would not be taken by another system's tools
// (Windows, KiCad), or "" when it would.
std::string archive_name_fault(const std::string& name);

// The absolute form of a path that need not exist yet: its longest existing
// beginning with links resolved, then the rest as written.
std::string archive_absolute(const std::string& path);
// Whether path is folder or lies inside it (both absolute, resolved).
bool archive_inside(const std::string& path, const std::string& folder);
