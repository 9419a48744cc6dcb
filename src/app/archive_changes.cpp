/*
 * Decides from file metadata, without opening the schematic, whether a drawing's earlier outputs
 * still stand. The state of the schematic and of its definition folder is put into text and hashed
 * into a stamp, which the caller compares with the one kept from the last run. A matching stamp
 * says nothing of the outputs themselves, so a second check looks for them on disk. The caller's
 * map carries folder hashes from one drawing to the next and should live for one run only, since
 * an entry is not refreshed.
 */
#include "app/archive_changes.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/kicad_export.h"

namespace {

// The inode number shows up a file replaced by another of the same size and time. A file that
// cannot be examined reads "missing", so its later appearance changes the stamp.
std::string file_state(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "missing";
  char text[128];
  // Nanoseconds are padded to nine digits: 5 ns past second 12 reads 12.000000005, not 12.5.
  snprintf(text, sizeof text, "%lld %lld.%09ld %llu", static_cast<long long>(st.st_size),
           static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, static_cast<unsigned long long>(st.st_ino));
  return text;
}

std::string folder_state(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (struct dirent* entry = readdir(dir)) names.push_back(entry->d_name);
    closedir(dir);
  }
  // readdir promises no order, and the same folder must give the same text each time.
  std::sort(names.begin(), names.end());
  std::string state = folder + ":" + file_state(folder);
  for (const std::string& name : names) state += "\n" + name + " " + file_state(folder + "/" + name);
  return state;
}

// FNV-1a: the stamp need only tell states apart, not resist forgery.
std::string hashed(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  // Taking the bytes as unsigned keeps those above 127 from being sign-extended into the hash's
  // upper bits.
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  char out[24];
  snprintf(out, sizeof out, "%016" PRIx64, h);
  return out;
}

}  // namespace

std::string archive_stamp(const ArchiveDrawing& drawing, unsigned outputs,
                          std::map<std::string, std::string>* folders) {
  std::string parts;
  if (!drawing.defiles.empty()) {
    // fresh is true only for the first drawing that names this folder; later ones reuse the hash
    // without reading the folder again.
    auto [known, fresh] = folders->emplace(drawing.defiles, std::string());
    if (fresh) known->second = hashed(folder_state(drawing.defiles));
    parts = known->second;
  }
  return hashed(std::string(VELMORA_VERSION) + "\n" + std::to_string(outputs) + "\n" + drawing.source + "\n" +
                file_state(drawing.source) + "\n" + drawing.defiles + "\n" + parts);
}

std::string archive_kicad_name(const ArchiveDrawing& drawing) {
  std::string name, why;
  return kicad_project_name(drawing.name, &name, &why) ? name : "";
}

bool archive_outputs_present(const std::string& outdir, const ArchiveDrawing& drawing, unsigned outputs) {
  for (int i = 0; i < ARCHIVE_OUTPUT_COUNT; ++i) {
    // Bit i stands for ARCHIVE_OUTPUTS[i]: a set of 5 (binary 101) checks the PDF and the PNG and
    // passes over the rest.
    if (!(outputs >> i & 1)) continue;
    std::string path = outdir + "/" + archive_output_path(drawing, i);
    // The KiCad folder is there when its netlist is.
    if (i == ARCHIVE_KICAD) path += "/" + archive_kicad_name(drawing) + ".net";
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
  }
  return true;
}
