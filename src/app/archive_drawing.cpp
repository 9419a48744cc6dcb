#include "app/archive_drawing.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/conversions.h"

namespace {

std::string folder_of(const std::string& path) {
  const size_t cut = path.rfind('/');
  return cut == std::string::npos ? "." : path.substr(0, cut == 0 ? 1 : cut);
}

void mark(const std::string& line) {
  std::string text = ARCHIVE_MARK + line + "\n";
  if (write(2, text.data(), text.size()) < 0) _exit(3);
}

// Makes outdir/relative folder by folder; refuses to go through a link or a file.
bool make_output_folder(const std::string& outdir, const std::string& relative, std::string* error) {
  std::string path = outdir;
  for (size_t start = 0; start <= relative.size();) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    path += "/" + relative.substr(start, end - start);
    start = end + 1;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        *error = "cannot make the folder " + path + ": " + strerror(errno);
        return false;
      }
    } else if (S_ISLNK(st.st_mode)) {
      *error = path + " is a link; nothing was written through it";
      return false;
    } else if (!S_ISDIR(st.st_mode)) {
      *error = path + " is a file where the outputs' folder goes; nothing was written";
      return false;
    }
  }
  return true;
}

// A link among what an output would replace (the output itself, or inside
// the KiCad folder and its footprints' folder): it is never written through.
bool holds_link(const std::string& path, int depth, std::string* found) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    *found = path;
    return true;
  }
  if (!S_ISDIR(st.st_mode) || depth == 0) return false;
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  bool any = false;
  while (struct dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    if ((any = holds_link(path + "/" + entry->d_name, depth - 1, found))) break;
  }
  closedir(dir);
  return any;
}

// Which test fault, if any, a drawing's conversions are to meet: the
// variable VELMORA_CONVERT_FAULT names "crash:NAME" or "hang:NAME". It lets
// the tests give the archive a drawing that crashes or hangs.
void meet_test_fault(const std::string& name) {
  const char* fault = getenv("VELMORA_CONVERT_FAULT");
  if (!fault) return;
  const std::string text = fault;
  if (text == "crash:" + name) {
    // Past any handler a sanitizer installed: the crash as the system deals it.
    signal(SIGSEGV, SIG_DFL);
    raise(SIGSEGV);
  }
  if (text == "hang:" + name)
    for (;;) pause();
}

// One output, made by the single conversion in a process of its own.
bool make_one(const std::string& word, const char* conversion, const std::string& in, const std::string& out,
              const std::string& name) {
  mark("begin " + word);
  fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    meet_test_fault(name);
    std::string a = conversion, b = in, c = out;
    char* argv[] = {a.data(), b.data(), c.data(), nullptr};
    const int status = run_conversion(3, argv);
    fflush(stdout);
    fflush(stderr);
    _exit(status);
  }
  int status = 0;
  if (pid < 0) {
    fprintf(stderr, "velmora: cannot start a process: %s\n", strerror(errno));
    status = 1 << 8;
  } else {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (WIFSIGNALED(status))
    mark("crash " + word + " " + std::to_string(WTERMSIG(status)));
  else
    mark("end " + word + " " + std::to_string(WEXITSTATUS(status)));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string archive_base_name(const std::string& path) {
  const size_t cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

[[noreturn]] void convert_drawing(const ArchiveJobs& jobs, const ArchiveDrawing& d, const std::string& stage) {
  std::string error;
  if (!make_output_folder(jobs.outdir, d.output, &error)) {
    mark("refuse " + error);
    _exit(0);
  }
  for (int i = 0; i < ARCHIVE_OUTPUT_COUNT; ++i) {
    std::string link;
    if ((jobs.outputs >> i & 1) && holds_link(jobs.outdir + "/" + archive_output_path(d, i), 2, &link)) {
      mark("refuse " + link + " is a link; nothing was written through it");
      _exit(0);
    }
  }
  // The definition files are looked for beside the schematic: where they
  // lie elsewhere, the schematic is taken through a link in a folder beside
  // a link to them.
  std::string with_parts = d.source;
  if (!d.defiles.empty() && d.defiles != folder_of(d.source) + "/defiles") {
    with_parts = stage + "/" + archive_base_name(d.source);
    char source[PATH_MAX], defiles[PATH_MAX];
    if (!realpath(d.source.c_str(), source) || !realpath(d.defiles.c_str(), defiles) ||
        symlink(source, with_parts.c_str()) != 0 || symlink(defiles, (stage + "/defiles").c_str()) != 0) {
      mark(std::string("refuse cannot prepare the conversion in ") + stage + ": " + strerror(errno));
      _exit(0);
    }
  }
  for (int i = 0; i < ARCHIVE_OUTPUT_COUNT; ++i) {
    if (!(jobs.outputs >> i & 1)) continue;
    const bool parts = i == ARCHIVE_BOM || i == ARCHIVE_KICAD;
    // After a failure the rest would most often fail alike; the first reason is the one told.
    if (!make_one(ARCHIVE_OUTPUTS[i].word, ARCHIVE_OUTPUTS[i].conversion, parts ? with_parts : d.source,
                  jobs.outdir + "/" + archive_output_path(d, i), d.name))
      _exit(0);
  }
  if (!(jobs.outputs >> ARCHIVE_BOM & 1))
    make_one(ARCHIVE_PARTS_WORD, "export-bom", with_parts, stage + "/parts.csv", d.name);
  fflush(stdout);
  _exit(0);
}
