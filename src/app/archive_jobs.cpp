/*
 * Runs up to jobs.parallel conversions at once, each in a forked process whose output comes back
 * through a pipe. run_archive_jobs starts jobs, drains their pipes, reaps the processes or ends
 * them at the timeout, and hands finished ones to read_outcome. The text mixes plain messages with
 * lines led by ARCHIVE_MARK that tell where an output begins and ends; the outcome is built from
 * both. A job is over when its process is reaped and its pipe has reached its end. Its outcome is
 * read before clear_stage, as the parts list may lie in the staging folder.
 */
#include "app/archive_jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/archive_drawing.h"
#include "platform/os/os.h"

namespace {

// An interrupt (Ctrl+C, a hang-up, a termination) asked for meanwhile: the
// drawings' processes, each in a group of its own, do not get the
// terminal's signals, so they are ended here before the program ends.
volatile sig_atomic_t interrupted = 0;

// Little else is allowed in a signal handler; run_archive_jobs acts on the number and raises the
// same signal again.
void note_interrupt(int signal) { interrupted = signal; }

// One started drawing. ended means waitpid has taken the process and status holds its result; open
// means the pipe may still bring text. A program started by the process can keep the pipe open
// after it has ended.
struct Running {
  size_t index;
  pid_t pid;
  int fd;
  std::string stage;
  std::string text;
  double started;
  bool open = true, ended = false, killed = false;
  int status = 0;
};

// The search goes on after the inserted text, so a replacement that contains from does not loop:
// "a" to "aa" turns "aba" into "aabaa". An empty from changes nothing.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

int output_index(const std::string& word) {
  for (int i = 0; i < ARCHIVE_OUTPUT_COUNT; ++i)
    if (word == ARCHIVE_OUTPUTS[i].word) return i;
  return -1;
}

std::string joined_messages(const std::vector<std::string>& messages) {
  std::string out;
  for (const std::string& m : messages) out += (out.empty() ? "" : "; ") + m;
  return out;
}

// Walks the text with current as the output being made and messages as what it has said so far. At
// its end line the messages become warnings if it was made, or the reason if it failed.
void read_outcome(const ArchiveJobs& jobs, const ArchiveDrawing& d, const Running& r, ArchiveOutcome* outcome) {
  std::string current;
  std::vector<std::string> messages;
  std::string error;
  bool parts_made = false;
  auto add_warning = [&](const std::string& w) {
    for (const std::string& have : outcome->warnings)
      if (have == w) return;
    outcome->warnings.push_back(w);
  };
  for (const std::string& w : d.warnings) add_warning(w);
  size_t start = 0;
  while (start < r.text.size()) {
    size_t end = r.text.find('\n', start);
    if (end == std::string::npos) end = r.text.size();
    std::string line = r.text.substr(start, end - start);
    start = end + 1;
    // Messages name the folder the conversion read from: the drawing's own.
    line = replaced(line, r.stage + "/defiles", d.defiles);
    line = replaced(line, r.stage + "/" + archive_base_name(d.source), d.source);
    // After the mark come a verb, a word and a value: "end W 0" gives verb "end", args "W 0", word
    // "W" and value "0". What is missing becomes empty.
    if (!line.empty() && line[0] == ARCHIVE_MARK) {
      const std::string rest = line.substr(1);
      const size_t blank = rest.find(' ');
      const std::string verb = rest.substr(0, blank);
      const std::string args = blank == std::string::npos ? "" : rest.substr(blank + 1);
      const std::string word = args.substr(0, args.find(' '));
      const std::string value = args.find(' ') == std::string::npos ? "" : args.substr(args.find(' ') + 1);
      if (verb == "begin") {
        current = word;
        messages.clear();
      } else if (verb == "refuse") {
        error = args;
      } else if (verb == "crash" && current != ARCHIVE_PARTS_WORD) {
        // A crash replaces an earlier error; the end line that follows sets one just when there is
        // none, so the signal stays the reason.
        const int signal = atoi(value.c_str());
        error = "the " + word + " conversion crashed (signal " + value + ", " + strsignal(signal) + ")";
      } else if (verb == "end") {
        const bool ok = value == "0";
        if (word == ARCHIVE_PARTS_WORD) {
          // A parts list that fails does not fail the drawing; it just leaves no components to
          // read from the staging folder.
          parts_made = ok;
        } else if (ok) {
          outcome->made |= 1u << output_index(word);
          for (const std::string& m : messages) add_warning(m);
        } else if (error.empty()) {
          error = word + ": " + (messages.empty() ? "the conversion failed" : joined_messages(messages));
        }
        messages.clear();
        current.clear();
      }
      continue;
    }
    if (line.empty()) continue;
    // The program's name goes first, so that "velmora: warning: x" is seen as a warning and kept
    // as "x".
    if (line.compare(0, 9, "velmora: ") == 0) line.erase(0, 9);
    if (current == ARCHIVE_PARTS_WORD) continue;
    if (line.compare(0, 9, "warning: ") == 0)
      add_warning(line.substr(9));
    else
      messages.push_back(line);
  }
  // Tested before the signal, as the kill at the timeout would otherwise be told as a crash.
  if (r.killed) {
    char seconds[32];
    snprintf(seconds, sizeof seconds, "%g", jobs.timeout);
    error = std::string("ended after ") + seconds + " s" + (current.empty() ? "" : " while making the " + current) +
            ": the conversion did not finish";
  } else if (error.empty() && WIFSIGNALED(r.status)) {
    error = std::string("the conversion crashed (signal ") + std::to_string(WTERMSIG(r.status)) + ", " +
            strsignal(WTERMSIG(r.status)) + ")";
  } else if (error.empty() && !current.empty()) {
    error = "the conversion ended while making the " + current;
  }
  outcome->error = error;
  outcome->status = error.empty() ? ArchiveStatus::converted : ArchiveStatus::failed;
  // The components come from the bill of materials if that output was asked for, otherwise from
  // the staged parts list. An empty path means the one needed was not made.
  const std::string bill =
      (jobs.outputs >> ARCHIVE_BOM & 1)
          ? (outcome->made >> ARCHIVE_BOM & 1 ? jobs.outdir + "/" + archive_output_path(d, ARCHIVE_BOM) : "")
          : (parts_made ? r.stage + "/parts.csv" : "");
  std::string csv;
  if (!bill.empty() && os_read_file(bill.c_str(), &csv)) parse_bill_of_materials(csv, &outcome->components);
}

// Takes away what the drawing's process put into its staging folder, and the folder.
void clear_stage(const ArchiveDrawing& d, const std::string& stage) {
  // unlink takes away a link and not its target, and rmdir leaves a folder that still holds
  // something else.
  unlink((stage + "/" + archive_base_name(d.source)).c_str());
  unlink((stage + "/defiles").c_str());
  unlink((stage + "/parts.csv").c_str());
  rmdir(stage.c_str());
}

bool start_job(const ArchiveJobs& jobs, const ArchiveDrawing& d, size_t index, const std::vector<Running>& running,
               Running* job) {
  job->index = index;
  job->stage = jobs.work + "/" + std::to_string(index);
  job->started = archive_clock();
  if (mkdir(job->stage.c_str(), 0700) != 0 && errno != EEXIST) return false;
  int fds[2];
  // The copies that dup2 makes on 1 and 2 lose the close-on-exec flag, so programs run by the
  // conversion still write into the pipe.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  // Text still in the buffers would be copied by the fork and could come out twice.
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    // Done here and in the parent, since either may run first and kill(-pid) needs the group to
    // exist.
    setpgid(0, 0);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
    for (const Running& other : running) close(other.fd);
    close(fds[0]);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[1]);
    const int none = open("/dev/null", O_RDONLY);
    if (none >= 0) dup2(none, 0);
    convert_drawing(jobs, d, job->stage);
  }
  setpgid(pid, pid);
  // As long as this process held a write end, read would not report the end of the text.
  close(fds[1]);
  // The pipe is read until it is empty for now; a blocking read would hold up the other drawings.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  job->pid = pid;
  job->fd = fds[0];
  return true;
}

}  // namespace

double archive_clock() {
  timespec t;
  // Monotonic, so that setting the system's clock neither ends a drawing early nor lets it run on.
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

std::string archive_output_path(const ArchiveDrawing& drawing, int i) {
  return drawing.output + "/" + (i == ARCHIVE_KICAD ? std::string("kicad") : drawing.name + ARCHIVE_OUTPUTS[i].file);
}

void run_archive_jobs(const ArchiveJobs& jobs, const std::vector<ArchiveDrawing>& drawings,
                      const std::vector<size_t>& todo, std::vector<ArchiveOutcome>* outcomes,
                      const std::function<void(size_t)>& done, const std::function<void()>& tick) {
  std::vector<Running> running;
  size_t next = 0;
  struct sigaction on_interrupt {
  }, before[3];
  on_interrupt.sa_handler = note_interrupt;
  const int signals[3] = {SIGINT, SIGTERM, SIGHUP};
  for (int i = 0; i < 3; ++i) {
    sigaction(signals[i], &on_interrupt, &before[i]);
    // A signal ignored by whoever started the program stays ignored.
    if (before[i].sa_handler == SIG_IGN) sigaction(signals[i], &before[i], nullptr);
  }
  while (next < todo.size() || !running.empty()) {
    if (interrupted) {
      for (Running& r : running) {
        // The group first, for programs the conversion started; then the process itself, waited
        // for so that its staging folder is no longer in use.
        kill(-r.pid, SIGKILL);
        if (!r.ended) {
          kill(r.pid, SIGKILL);
          while (waitpid(r.pid, &r.status, 0) < 0 && errno == EINTR) {
          }
        }
        close(r.fd);
        clear_stage(drawings[r.index], r.stage);
      }
      rmdir(jobs.work.c_str());
      // The former handlers are back before the signal is raised again, so it acts as if it had
      // not been caught.
      for (int i = 0; i < 3; ++i) sigaction(signals[i], &before[i], nullptr);
      raise(interrupted);
      return;
    }
    while (next < todo.size() && static_cast<int>(running.size()) < jobs.parallel) {
      const size_t index = todo[next++];
      Running job;
      if (start_job(jobs, drawings[index], index, running, &job)) {
        running.push_back(job);
      } else {
        ArchiveOutcome& o = (*outcomes)[index];
        o.status = ArchiveStatus::failed;
        o.error = std::string("cannot start its conversion: ") + strerror(errno);
        done(index);
      }
    }
    // A pipe at its end would make poll return at once, again and again, so it is left out.
    std::vector<pollfd> fds;
    for (const Running& r : running)
      if (r.open) fds.push_back({r.fd, POLLIN, 0});
    // Waits 100 ms at most: timeouts, ended processes and tick() need their turn even when no
    // drawing says anything.
    poll(fds.data(), fds.size(), 100);
    const double now = archive_clock();
    for (Running& r : running) {
      char buffer[8192];
      while (r.open) {
        const ssize_t n = read(r.fd, buffer, sizeof buffer);
        if (n > 0) {
          // What a conversion says is kept to a sensible length.
          if (r.text.size() < (1u << 20)) r.text.append(buffer, n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          r.open = false;
        } else {
          break;
        }
      }
      if (!r.ended && waitpid(r.pid, &r.status, WNOHANG) == r.pid) r.ended = true;
      if (!r.killed && now - r.started > jobs.timeout) {
        // The whole group: the print program too, when it is the one that hangs.
        kill(-r.pid, SIGKILL);
        // Once reaped, the process number may belong to another process, so it is not signalled.
        if (!r.ended) kill(r.pid, SIGKILL);
        r.killed = true;
      }
    }
    for (size_t k = 0; k < running.size();) {
      Running& r = running[k];
      if (r.ended && !r.open) {
        close(r.fd);
        ArchiveOutcome& o = (*outcomes)[r.index];
        o.seconds = now - r.started;
        read_outcome(jobs, drawings[r.index], r, &o);
        clear_stage(drawings[r.index], r.stage);
        done(r.index);
        // The next job moves into place k, so k stays.
        running.erase(running.begin() + k);
      } else {
        ++k;
      }
    }
    tick();
  }
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &before[i], nullptr);
}
