/*
 * Converts folders of schematics into the chosen outputs, redoing only what changed. The arguments
 * give the sources and the output folder; the drawings found are stamped and compared with the
 * previous report.json, and those that differ or lack an output go to the job runner. Results are
 * kept by index, with drawings and outcomes running in parallel, and refused drawings are added at
 * the end as failures. The new report and the index page are written last, from the whole run, so
 * the next run can compare against them.
 */
#include "app/archive_convert.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/archive.h"
#include "app/archive_changes.h"
#include "app/archive_find.h"
#include "app/archive_index.h"
#include "app/archive_jobs.h"
#include "app/archive_progress.h"
#include "app/archive_report.h"
#include "platform/os/os.h"

namespace {

constexpr const char* USAGE = "velmora convert [-j N] [--to LIST] [--library DIR] [--force] [--quiet] SOURCE... OUTDIR";
constexpr double DEFAULT_TIMEOUT = 60;

struct Options {
  // 0 means that -j was not given; run_archive_convert then takes the number of cores.
  int parallel = 0;
  unsigned outputs = ALL_ARCHIVE_OUTPUTS;
  std::string library;
  bool force = false, quiet = false;
  // The sources in the order given, then the output folder as the last one.
  std::vector<std::string> names;
};

// Returns the exit status for bad usage, so that a caller can report and return in one statement.
int usage_error(const std::string& message) {
  fprintf(stderr, "velmora convert: %s\nusage: %s\n", message.c_str(), USAGE);
  return 2;
}

// Turns a list into a set of bits: "pdf,bom" sets bits 0 and 5, which is 33. A repeated word
// changes nothing. On an unknown word, bad holds that word and the set is left incomplete, so it
// must not be used.
bool parse_outputs(const std::string& list, unsigned* outputs, std::string* bad) {
  *outputs = 0;
  size_t start = 0;
  // The test is <= so that an empty last item is seen: in "pdf," start becomes 4, equal to the
  // size, and the empty word is refused. After a proper last word start is size + 1, which ends
  // the loop.
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string word = list.substr(start, end - start);
    int found = -1;
    for (int i = 0; i < ARCHIVE_OUTPUT_COUNT; ++i)
      if (word == ARCHIVE_OUTPUTS[i].word) found = i;
    if (found < 0) {
      *bad = word;
      return false;
    }
    *outputs |= 1u << found;
    start = end + 1;
  }
  return *outputs != 0;
}

// Returns 0 when the arguments are usable, -1 when the help was asked for,
// else the exit status.
int parse(int argc, char** argv, Options* o) {
  bool ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string attached;  // -j4, --to=pdf, --library=DIR
    bool has_attached = false;
    // Splits -j4 into the option and its value. With a dash in third place, as in -j-2, the
    // argument stays whole and ends up as an unknown option.
    if (!ended && arg.size() > 2 && arg.compare(0, 2, "-j") == 0 && arg[2] != '-') {
      attached = arg.substr(2);
      arg = "-j";
      has_attached = true;
    } else if (!ended && (arg.compare(0, 5, "--to=") == 0 || arg.compare(0, 10, "--library=") == 0)) {
      // The cut is at the first =, so a folder name may contain one: --library=a=b gives "a=b".
      attached = arg.substr(arg.find('=') + 1);
      arg.erase(arg.find('='));
      has_attached = true;
    }
    // Everything after "--" is a name, even with a leading dash; so are a lone "-" and an empty
    // argument.
    if (ended || arg.empty() || arg[0] != '-' || arg == "-") {
      o->names.push_back(arg);
    } else if (arg == "--") {
      ended = true;
    } else if (arg == "--help" || arg == "-h") {
      printf("usage: %s\n", USAGE);
      return -1;
    } else if (arg == "--force") {
      o->force = true;
    } else if (arg == "--quiet" || arg == "-q") {
      o->quiet = true;
    } else if (arg == "-j" || arg == "--to" || arg == "--library") {
      if (!has_attached && i + 1 >= argc) return usage_error(arg + " needs a value");
      // A separate value is the next argument whatever it looks like, and ++i keeps the loop from
      // reading it again as an option or a name.
      const std::string value = has_attached ? attached : argv[++i];
      if (arg == "-j") {
        char* end = nullptr;
        const long n = strtol(value.c_str(), &end, 10);
        // *end refuses trailing characters, as in "4x". A number too large for long comes back
        // from strtol as its limit, so the range check refuses it too.
        if (value.empty() || *end || n < 1 || n > 1024)
          return usage_error("-j takes a number of drawings at once, from 1, not '" + value + "'");
        o->parallel = static_cast<int>(n);
      } else if (arg == "--to") {
        std::string bad;
        if (!parse_outputs(value, &o->outputs, &bad))
          return usage_error("--to takes some of pdf,svg,png,dxf,netlist,bom,kicad, not '" + bad + "'");
      } else {
        o->library = value;
      }
    } else {
      return usage_error("unknown option '" + arg + "'");
    }
  }
  if (o->names.size() < 2)
    return usage_error(o->names.empty() ? "needs the sources and the output folder"
                                        : "needs the output folder after the sources");
  return 0;
}

// The affinity mask comes first because it counts only the cores this process may run on, which
// can be fewer than the machine has. If neither call gives a count, one drawing is converted at a
// time.
int cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

// mkdir -p, one folder at a time.
bool make_folders(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    // Set for the case where something other than a folder has this name, so that the caller's
    // strerror gives that reason; stat itself succeeded and left none.
    errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
  }
  const size_t cut = path.rfind('/');
  // Parents are made first: for /a/b/c the calls go down to /a, then make /a, /a/b and /a/b/c. cut
  // > 0 stops the recursion at the root.
  if (cut != std::string::npos && cut > 0 && !make_folders(path.substr(0, cut))) return false;
  // EEXIST counts as success, since another process may have made the folder after the stat above.
  return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

// The output folder must lie outside every source folder, and no source inside it.
int check_outdir(const std::string& outdir, const std::vector<std::string>& sources) {
  for (const std::string& source : sources) {
    struct stat st;
    // Only folders are compared; a source that is a single file may lie beside or above the
    // outputs. Nothing is created until every source has passed.
    if (stat(source.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    const std::string folder = archive_absolute(source);
    if (archive_inside(outdir, folder)) {
      fprintf(stderr,
              "velmora convert: the output folder %s lies inside the source %s; nothing is written into a source\n",
              outdir.c_str(), source.c_str());
      return 2;
    }
    if (archive_inside(folder, outdir)) {
      fprintf(stderr,
              "velmora convert: the source %s lies inside the output folder %s; give an output folder beside it\n",
              source.c_str(), outdir.c_str());
      return 2;
    }
  }
  if (!make_folders(outdir)) {
    fprintf(stderr, "velmora convert: cannot make the output folder %s: %s\n", outdir.c_str(), strerror(errno));
    return 2;
  }
  // Adding files to a folder takes both write and search permission, and a folder that was there
  // before may lack either.
  if (access(outdir.c_str(), W_OK | X_OK) != 0) {
    fprintf(stderr, "velmora convert: cannot write into the output folder %s: %s\n", outdir.c_str(), strerror(errno));
    return 2;
  }
  return 0;
}

bool write_whole(const std::string& path, const std::string& contents) {
  if (os_write_file_replacing(path.c_str(), contents)) return true;
  fprintf(stderr, "velmora convert: cannot write %s: %s\n", path.c_str(), strerror(errno));
  return false;
}

}  // namespace

void write_archive_usage(FILE* out, const char* prefix) { fprintf(out, "%s%s\n", prefix, USAGE); }

// Returns 0 when all went well, 1 when no drawing was found, a drawing failed or a problem counts
// as a failure, and 2 for bad usage, an unusable output or working folder, or a report or index
// that could not be written.
int run_archive_convert(int argc, char** argv) {
  Options options;
  // parse gives -1 after printing the help, which is a success for the shell.
  if (int status = parse(argc, argv, &options)) return status < 0 ? 0 : status;
  const double started = archive_clock();
  ArchiveRun run;
  run.sources.assign(options.names.begin(), options.names.end() - 1);
  run.outputs = options.outputs;
  run.outdir = options.names.back();
  while (run.outdir.size() > 1 && run.outdir.back() == '/') run.outdir.pop_back();
  // The absolute path serves the work; run.outdir stays as typed, for the closing message.
  const std::string outdir = archive_absolute(run.outdir);

  ArchiveFound found;
  std::string error;
  if (!find_archive_drawings(run.sources, options.library, &found, &error)) return usage_error(error);
  for (const ArchiveProblem& p : found.problems) fprintf(stderr, "velmora convert: %s\n", p.message.c_str());
  // Refused drawings alone are enough to go on, so that the report and the index can show why they
  // failed.
  if (found.drawings.empty() && found.refused.empty()) {
    fprintf(stderr, "velmora convert: no drawings (*.sch) were found; nothing was written\n");
    return 1;
  }
  // Comes after the search, so a run that finds no drawings does not create the output folder.
  if (int status = check_outdir(outdir, run.sources)) return status;

  // Earlier outcomes by the drawing's output path. It stays empty under --force or without a
  // readable report, and then every drawing is converted.
  std::map<std::string, ArchiveOutcome> previous;
  std::string report_text;
  if (!options.force && os_read_file((outdir + "/report.json").c_str(), &report_text))
    read_archive_report(report_text, &previous);

  run.drawings = found.drawings;
  run.outcomes.resize(run.drawings.size());
  run.problems = found.problems;
  std::vector<size_t> todo;
  std::map<std::string, std::string> folder_stamps;
  for (size_t k = 0; k < run.drawings.size(); ++k) {
    const ArchiveDrawing& d = run.drawings[k];
    const std::string stamp = archive_stamp(d, options.outputs, &folder_stamps);
    auto before = previous.find(d.output);
    // The stamp covers what goes in and the second check what came out: if someone deletes one
    // PDF, the stamp still matches but the drawing is converted again.
    if (before != previous.end() && before->second.stamp == stamp &&
        archive_outputs_present(outdir, d, options.outputs)) {
      run.outcomes[k] = before->second;
    } else {
      run.outcomes[k].stamp = stamp;
      todo.push_back(k);
    }
  }
  for (const auto& [d, reason] : found.refused) {
    run.drawings.push_back(d);
    ArchiveOutcome o;
    o.error = reason;
    run.outcomes.push_back(o);
  }

  ArchiveJobs jobs;
  jobs.outdir = outdir;
  jobs.outputs = options.outputs;
  jobs.parallel = options.parallel ? options.parallel : cores();
  // A value that is not a positive number, such as "abc" or "0", gives 60; without the variable
  // the jobs keep their own default.
  if (const char* timeout = getenv("VELMORA_CONVERT_TIMEOUT"))
    jobs.timeout = atof(timeout) > 0 ? atof(timeout) : DEFAULT_TIMEOUT;
  std::error_code no_temporary;
  std::string work = (std::filesystem::temp_directory_path(no_temporary) / "velmora-convert-XXXXXX").string();
  // Without a temporary folder, the staging goes into OUTDIR, which is ours.
  if (no_temporary) work = outdir + "/.velmora-convert-XXXXXX";
  if (!todo.empty()) {
    // mkdtemp writes the chosen name over the Xs in work, so jobs.work can only be set afterwards.
    // With nothing to convert it stays empty, and no folder is made or removed.
    if (!mkdtemp(work.data())) {
      fprintf(stderr, "velmora convert: cannot make a working folder %s: %s\n", work.c_str(), strerror(errno));
      return 2;
    }
    jobs.work = work;
  }

  ArchiveProgress progress;
  progress_start(&progress, static_cast<int>(todo.size()), options.quiet);
  run_archive_jobs(
      jobs, run.drawings, todo, &run.outcomes,
      [&](size_t k) { progress_drawing(&progress, run.drawings[k].source, run.outcomes[k].error); },
      [&]() { progress_tick(&progress); });
  progress_end(&progress);
  // rmdir removes the folder only if it is empty.
  if (!jobs.work.empty()) rmdir(jobs.work.c_str());
  run.seconds = archive_clock() - started;

  // The index is written only once the report has been, as && stops at the first failure.
  const bool written = write_whole(outdir + "/report.json", format_archive_report(run)) &&
                       write_whole(outdir + "/index.html", format_archive_index(run));
  // Indexed by ArchiveStatus in its declared order: converted, unchanged, failed.
  int counts[3] = {0, 0, 0};
  size_t warnings = 0;
  for (const ArchiveOutcome& o : run.outcomes) {
    ++counts[static_cast<int>(o.status)];
    warnings += o.warnings.size();
  }
  // Drawings refused before converting were not told about while it ran.
  if (!options.quiet)
    for (size_t k = found.drawings.size(); k < run.drawings.size(); ++k)
      fprintf(stdout, "failed: %s: %s\n", run.drawings[k].source.c_str(), run.outcomes[k].error.c_str());
  bool failure = counts[2] > 0;
  for (const ArchiveProblem& p : run.problems) failure = failure || p.failure;
  printf(
      "velmora convert: %zu drawings: %d converted, %d unchanged, %d failed, %zu warnings, in %.1f s; the index is "
      "%s/index.html\n",
      run.drawings.size(), counts[0], counts[1], counts[2], warnings, run.seconds, run.outdir.c_str());
  fflush(stdout);
  // A failed write outranks failed drawings, so the status is 2 even when both happened.
  if (!written) return 2;
  return failure ? 1 : 0;
}
