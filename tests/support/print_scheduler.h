// A real CUPS scheduler of the test's own: configuration, socket, spool,
// logs and helper programs in a private folder, listening on a socket file
// and on a loopback port. Its queues hand every job to a file. The
// scheduler is stopped when the object goes; nothing outside its folder
// is touched.
#pragma once
#include <sys/types.h>

#include <string>

#include "support/scenario.h"

// The scheduler's program, or "" when it is not installed.
std::string scheduler_program();

class PrintScheduler {
 public:
  // extra_config: more lines for the scheduler's configuration file.
  explicit PrintScheduler(const std::string& extra_config = "");
  ~PrintScheduler();
  PrintScheduler(const PrintScheduler&) = delete;
  PrintScheduler& operator=(const PrintScheduler&) = delete;

  // Whether it answers; *why says what went wrong when not.
  bool running(std::string* why) const;
  // CUPS_SERVER values for the socket file and for the loopback port.
  std::string socket_address() const { return dir_.file("cups.sock"); }
  std::string tcp_address() const { return "127.0.0.1:" + std::to_string(port_); }

  // Runs one of the scheduler's commands (lpadmin, cupsreject, lpstat, ...)
  // against it; true when it succeeds. *output is what it wrote.
  bool admin(const std::string& command, std::string* output = nullptr) const;
  // A queue whose jobs become files in jobs/, the server's default
  // destination when made_default.
  bool add_queue(const std::string& name, bool made_default) const;

  // The folder the queues' jobs go to: JOB.pdf, and JOB.title with the
  // job's title.
  std::string jobs() const { return dir_.file("jobs"); }
  // Waits (half a minute at most) for the job with this number to be
  // written; its file's path, or "".
  std::string wait_for_job(int job) const;
  // The scheduler's error log.
  std::string log() const { return read_file(dir_.file("log/error_log")); }

 private:
  TempDir dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string why_;
};
