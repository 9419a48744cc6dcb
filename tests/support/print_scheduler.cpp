/*
 * Builds a private CUPS installation in a temporary folder, starts it as a child process and
 * drives it through the command-line tools. The constructor does the work in order: folders and
 * fixed settings first, then up to three rounds of choosing a port, writing the port's settings,
 * forking and polling until both addresses accept a connection. pid_ carries the outcome: it stays
 * -1 unless a round succeeds, and both the destructor and running() go by it. After that,
 * add_queue() goes through admin(), and a printed job comes back as a file that wait_for_job()
 * polls for.
 */
#include "support/print_scheduler.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Hands each job to a file in the folder its device names, with the job's
// title beside it; the file appears whole, under its final name.
const char* const BACKEND =
    "#!/bin/sh\n"
    "if [ $# -eq 0 ]; then echo 'file tofile \"Unknown\" \"Jobs to files\"'; exit 0; fi\n"
    "dir=${DEVICE_URI#tofile:}\n"
    "printf '%s' \"$3\" > \"$dir/$1.title\"\n"
    "cat ${6:+\"$6\"} > \"$dir/$1.tmp\" && mv \"$dir/$1.tmp\" \"$dir/$1.pdf\"\n";

// A printer that takes PDF as it is, on US Letter with no margins, so that
// the page it is given is the page it writes.
const char* const PRINTER_DESCRIPTION =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TOFILE.PPD\"\n*Manufacturer: \"Velmora\"\n"
    "*Product: \"(Test printer)\"\n*ModelName: \"Test printer\"\n*ShortNickName: \"Test printer\"\n"
    "*NickName: \"Test printer, PDF to a file\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
    "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
    "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
    "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
    "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: Letter\n"
    "*PageSize Letter/US Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: Letter\n"
    "*PageRegion Letter/US Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageRegion\n*DefaultImageableArea: Letter\n*ImageableArea Letter/US Letter: \"0 0 612 792\"\n"
    "*DefaultPaperDimension: Letter\n*PaperDimension Letter/US Letter: \"612 792\"\n";

// The system's helper programs, where the scheduler's package puts them.
constexpr const char* SYSTEM_SERVER_BIN = "/usr/lib/cups";

// A loopback port free at the moment of asking.
int free_port() {
  // The port in the address stays 0, which asks the kernel to choose a free one; getsockname then
  // reads back the number it chose. The result is 0 when either call fails. The socket is closed
  // before returning so that the scheduler can bind the port itself.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

bool answers_on_socket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // At most one byte less than the array is copied, so the last byte keeps the zero it was
  // initialised with and the path is terminated.
  strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// Connecting proves that something is listening there; the connection is closed at once and no
// request is sent.
bool answers_on_port(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

}  // namespace

// Searches PATH in its own order and then the sbin folders, which an ordinary user's PATH often
// leaves out. An unset PATH counts as an empty list.
std::string scheduler_program() {
  std::vector<std::string> dirs;
  const char* path = getenv("PATH");
  std::stringstream list(path ? path : "");
  for (std::string dir; std::getline(list, dir, ':');) dirs.push_back(dir);
  for (const char* dir : {"/usr/sbin", "/usr/local/sbin", "/sbin"}) dirs.push_back(dir);
  for (const std::string& dir : dirs) {
    const std::string program = dir + "/cupsd";
    // An empty PATH entry, as in "/usr/bin::/bin", would turn into "/cupsd" in the root folder, so
    // it is skipped.
    if (!dir.empty() && access(program.c_str(), X_OK) == 0) return program;
  }
  return "";
}

// Never throws for a scheduler that is not installed or does not start: it records the reason in
// why_ and leaves pid_ at -1, so a test has to ask running() first.
PrintScheduler::PrintScheduler(const std::string& extra_config) {
  const std::string program = scheduler_program();
  if (program.empty()) {
    why_ = "cupsd is not installed";
    return;
  }
  const std::string d = dir_.path();
  // The scheduler runs its filters as an unprivileged user when it runs
  // as root: they must reach the spool through this folder.
  chmod(d.c_str(), 0755);
  // create_directory makes one level only, so a parent has to stand before its children in this
  // list: "bin" before "bin/backend".
  for (const char* sub : {"etc", "bin", "bin/backend", "spool", "spool/tmp", "cache", "state", "log", "jobs"})
    fs::create_directory(dir_.file(sub));
  // The private bin folder links to the system's helpers except the backends, so that bin/backend
  // is a real folder holding just the one written below. With the error argument, a missing system
  // folder gives an empty loop instead of an exception.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(SYSTEM_SERVER_BIN, error))
    if (entry.path().filename() != "backend")
      fs::create_symlink(entry.path(), dir_.file("bin") + "/" + entry.path().filename().string(), error);
  // Only its owner may run it, so the scheduler runs it as that owner.
  write_file(dir_.file("bin/backend/tofile"), BACKEND);
  chmod(dir_.file("bin/backend/tofile").c_str(), 0700);
  write_file(dir_.file("etc/tofile.ppd"), PRINTER_DESCRIPTION);
  // These paths do not depend on the port, so this file is written once, while cupsd.conf is
  // written again in each round.
  write_file(dir_.file("etc/cups-files.conf"),
             "ServerRoot " + d + "/etc\nServerBin " + d + "/bin\nRequestRoot " + d + "/spool\nTempDir " + d +
                 "/spool/tmp\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nAccessLog " + d +
                 "/log/access_log\nErrorLog " + d + "/log/error_log\nPageLog " + d + "/log/page_log\nPrintcap " + d +
                 "/state/printcap\nFileDevice No\n");

  // A port taken between asking and listening makes the scheduler end:
  // then another port.
  for (int attempt = 0; attempt < 3 && pid_ < 0; ++attempt) {
    port_ = free_port();
    write_file(dir_.file("etc/cupsd.conf"),
               "LogLevel debug\nListen " + socket_address() + "\nListen " + tcp_address() +
                   "\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n" +
                   extra_config);
    // The child becomes the scheduler. The -f option keeps it in the foreground, so the pid from
    // fork is the server itself and can be waited for and signalled.
    const pid_t pid = fork();
    if (pid == 0) {
      // Appending keeps the output of earlier rounds, so the failure message built at the end
      // covers all of them.
      const int out = open(dir_.file("log/output").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(out, 1);
      dup2(out, 2);
      const std::string conf = dir_.file("etc/cupsd.conf"), files = dir_.file("etc/cups-files.conf");
      execl(program.c_str(), "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit ends the child without running the exit handlers it
      // inherited from the test program.
      _exit(127);
    }
    // 300 waits of 50 ms give a round about 15 seconds.
    for (int i = 0; i < 300; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;  // ended: try again
      if (answers_on_socket(socket_address()) && answers_on_port(port_)) {
        pid_ = pid;
        break;
      }
      usleep(50000);
    }
    if (pid_ < 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  if (pid_ < 0) why_ = "the scheduler did not start:\n" + read_file(dir_.file("log/output")) + log();
}

// Runs before the members are destroyed, so the scheduler has ended and been reaped by the time
// dir_ removes the folder it writes to. It gets 200 waits of 50 ms, about 10 seconds, to end on
// SIGTERM before SIGKILL.
PrintScheduler::~PrintScheduler() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    usleep(50000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

// why must not be null: it is assigned in either case, and is empty when the scheduler runs.
bool PrintScheduler::running(std::string* why) const {
  *why = why_;
  return pid_ >= 0;
}

bool PrintScheduler::admin(const std::string& command, std::string* output) const {
  // The administration commands live beside the scheduler.
  const std::string bin = fs::path(scheduler_program()).parent_path().string();
  // LPDEST and PRINTER would override the server's default destination, so they are removed. The
  // command is put into the shell line as it stands: the caller quotes its arguments, and it
  // should be one simple command, because env and the redirection apply only to that.
  const std::string line = "env -u LPDEST -u PRINTER CUPS_SERVER='" + socket_address() + "' PATH='" + bin +
                           ":/usr/bin:/bin' " + command + " > '" + dir_.file("log/admin") + "' 2>&1";
  const bool ok = std::system(line.c_str()) == 0;
  // The output file is overwritten by the next call, so it is read here.
  if (output) *output = read_file(dir_.file("log/admin"));
  return ok;
}

// After -p, the -E option enables the queue and lets it accept jobs. The backend strips "tofile:"
// from the device address to find its folder. The default is set only once the queue exists, and a
// failure of either command gives false.
bool PrintScheduler::add_queue(const std::string& name, bool made_default) const {
  return admin("lpadmin -p " + name + " -E -v tofile:" + jobs() + " -P " + dir_.file("etc/tofile.ppd")) &&
         (!made_default || admin("lpadmin -d " + name));
}

// Job 7 is looked for as jobs/7.pdf. The backend writes 7.tmp and renames it when complete, so a
// file found here is never half written. 600 waits of 50 ms make the 30 seconds.
std::string PrintScheduler::wait_for_job(int job) const {
  const std::string path = jobs() + "/" + std::to_string(job) + ".pdf";
  for (int i = 0; i < 600; ++i) {
    if (file_exists(path)) return path;
    usleep(50000);
  }
  return "";
}
