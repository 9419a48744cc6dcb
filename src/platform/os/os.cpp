// Operating-system services on a POSIX system; the browser build shares
// them all but the start of another program (os_posix.cpp or os_web.cpp).
#include "platform/os/os.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

void os_split_path(const std::string& path, std::string* dir, std::string* base) {
  size_t slash = path.rfind(OS_SEPARATOR);
  if (slash == std::string::npos) {
    *dir = "";
    *base = path;
  } else {
    *dir = path.substr(0, slash + 1);  // keeps the separator, so "/" stays the root
    *base = path.substr(slash + 1);
  }
}

std::string os_path_in(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == OS_SEPARATOR ? dir + name : dir + OS_SEPARATOR + name;
}

std::string os_folder_of(const std::string& path) {
  const size_t slash = path.rfind(OS_SEPARATOR);
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string os_base_name(const std::string& path) {
  const size_t slash = path.rfind(OS_SEPARATOR);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string os_base_name_without_extension(const std::string& path) {
  std::string base = os_base_name(path);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base;
}

std::string os_terminal_text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  auto escape = [&out](unsigned char byte) {
    static const char HEX[] = "0123456789abcdef";
    out += "\\x";
    out += HEX[byte >> 4];
    out += HEX[byte & 15];
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7f) {
      escape(byte);
    } else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
      // A C1 control (CSI among them) in UTF-8: some terminals obey it.
      escape(byte);
      escape(next);
      ++i;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

void os_message(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  const std::string line = os_terminal_text(text) + "\n";
  fwrite(line.data(), 1, line.size(), stderr);
}

namespace {

DeviceErrorHandler device_error_handler_installed = nullptr;
std::atomic<int> forced_write_error{0};  // written by tests, read by the background writer too

// Failures of the medium, as opposed to a name that cannot be opened.
bool is_device_errno(int e) { return e == ENOSPC || e == EROFS || e == EIO || e == EDQUOT; }

// A failed call: the handler runs for device errors; the result is false
// either way, and errno tells the reason afterwards.
bool fail_with(int e) {
  if (is_device_errno(e)) os_report_device_error(e);
  errno = e;
  return false;
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names in a directory, sorted, so that a case-insensitive match is
// the same on every run.
std::vector<std::string> directory_names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

bool write_all(int fd, const char* data, size_t size, int* error) {
  if (const int forced = forced_write_error.load()) {
    *error = forced;
    return false;
  }
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    if (n == 0) {
      *error = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Flushes to the medium and closes after a write that went as ok says; the
// descriptor is closed whatever happens.
bool sync_close(int fd, bool ok, int* error) {
  // Devices that cannot be synced say EINVAL; that is no failure of the data.
  if (ok && fsync(fd) != 0 && errno != EINVAL) {
    *error = errno;
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    *error = errno;
    ok = false;
  }
  return ok;
}

// Writes, flushes to the medium and closes; the descriptor is closed whatever happens.
bool write_sync_close(int fd, const std::string& contents, int* error) {
  bool ok = write_all(fd, contents.data(), contents.size(), error);
  return sync_close(fd, ok, error);
}

// Opens a file to read without waiting: a FIFO or a device would block or
// never end, so what the descriptor shows to be anything but a regular file
// is refused (a directory with EISDIR, anything else with
// OS_NOT_REGULAR_FILE), and so is a file larger than a reader may take
// whole when bounded.
int open_regular_for_reading(const std::string& name, bool bounded) {
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  int refused = 0;
  if (fstat(fd, &st) != 0)
    refused = errno;
  else if (S_ISDIR(st.st_mode))
    refused = EISDIR;
  else if (!S_ISREG(st.st_mode))
    refused = OS_NOT_REGULAR_FILE;
  else if (bounded && static_cast<unsigned long long>(st.st_size) > OS_READ_FILE_LIMIT)
    refused = EFBIG;
  if (refused) {
    close(fd);
    errno = refused;
    return -1;
  }
  // Reads of a regular file wait for the medium as usual (the flag means
  // nothing to them; cleared where the system can).
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool os_current_dir(char* buffer, size_t size) {
  if (!buffer || size == 0) return false;
  return getcwd(buffer, size) != nullptr;
}

bool os_change_dir(const char* path) {
  if (!path) return false;
  return chdir(os_resolve_name(path).c_str()) == 0;
}

bool os_make_dir(const char* path) {
  if (!path) return false;
  return mkdir(path, 0777) == 0;
}

std::vector<std::string> os_list_files() { return os_list_files_in(""); }

std::vector<std::string> os_list_files_in(const char* dir) {
  std::string prefix = dir && *dir ? std::string(dir) + OS_SEPARATOR : "";
  std::vector<std::string> files;
  for (const std::string& name : directory_names(dir ? dir : "")) {
    struct stat st;
    if (stat((prefix + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(name);
  }
  return files;
}

std::string os_resolve_name(const char* path) {
  if (!path || !*path) return path ? path : "";
  std::string given = path;
  if (exists(given)) return given;
  std::string dir, base;
  os_split_path(given, &dir, &base);
  if (!dir.empty() && dir != std::string(1, OS_SEPARATOR)) {
    // The directory may be written in another case too.
    std::string parent = dir.substr(0, dir.size() - 1);
    dir = os_resolve_name(parent.c_str()) + OS_SEPARATOR;
  }
  if (base.empty() || base == "." || base == "..") return dir + base;
  for (const std::string& name : directory_names(dir)) {
    if (strcasecmp(name.c_str(), base.c_str()) == 0) return dir + name;
  }
  return dir + base;
}

void os_set_device_error_handler(DeviceErrorHandler handler) { device_error_handler_installed = handler; }

void os_report_device_error(int error) {
  if (device_error_handler_installed) device_error_handler_installed(error);
}

void os_force_write_error(int error) { forced_write_error = error; }

bool os_can_open_for_reading(const char* path) {
  if (!path) return fail_with(EINVAL);
  int fd = open_regular_for_reading(os_resolve_name(path), true);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool os_same_file(const char* a, const char* b) {
  struct stat first, second;
  return stat(os_resolve_name(a).c_str(), &first) == 0 && stat(os_resolve_name(b).c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

namespace {

// Reads the opened fd to its end and closes it, up to the bound.
bool read_to_end(int fd, std::string* contents) {
  struct stat st;
  size_t done = 0;
  if (fstat(fd, &st) == 0 && st.st_size > 0) contents->resize(static_cast<size_t>(st.st_size));
  char more[65536];
  for (;;) {
    const bool whole = done == contents->size();
    ssize_t n = whole ? read(fd, more, sizeof more) : read(fd, contents->data() + done, contents->size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      close(fd);
      contents->clear();
      return fail_with(e);
    }
    if (n == 0) break;
    if (whole && done + static_cast<size_t>(n) > OS_READ_FILE_LIMIT) {
      close(fd);
      contents->clear();
      return fail_with(EFBIG);
    }
    if (whole) contents->append(more, static_cast<size_t>(n));
    done += static_cast<size_t>(n);
  }
  contents->resize(done);  // a file that shrank meanwhile
  if (close(fd) != 0) {
    int e = errno;
    contents->clear();
    return fail_with(e);
  }
  return true;
}

}  // namespace

// The file is read in one go into a string of its size; one that grew
// meanwhile (or tells no size, as the system's own files) is read on in
// pieces, up to the bound.
bool os_read_file(const char* path, std::string* contents) {
  if (!path || !contents) return fail_with(EINVAL);
  contents->clear();
  int fd = open_regular_for_reading(os_resolve_name(path), true);
  if (fd < 0) return false;
  return read_to_end(fd, contents);
}

bool os_read_stream(const char* path, std::string* contents) {
  if (!path || !contents) return fail_with(EINVAL);
  contents->clear();
  // Waiting for a pipe's writer is what reading a pipe means.
  int fd = open(os_resolve_name(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return fail_with(EISDIR);
  }
  return read_to_end(fd, contents);
}


int os_open_for_reading(const char* path) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  return open_regular_for_reading(os_resolve_name(path), false);
}

const char* os_error_text(int error) {
  switch (error) {
    case OS_NOT_REGULAR_FILE:
      return "not a regular file";
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    default:
      return std::strerror(error);
  }
}

bool os_disk_is_full(int error) { return error == ENOSPC || error == EDQUOT; }

// The temporary files a save of base writes through are ".BASE." and six
// characters of mkstemp's alphabet.
bool is_temporary_of(const std::string& name, const std::string& base) {
  const std::string prefix = "." + base + ".";
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// A save killed while it wrote leaves its temporary file behind; the next
// save of that name takes it away, so they never pile up. Only regular
// files are removed.
void remove_stale_temporaries(const std::string& dir, const std::string& base) {
  for (const std::string& name : directory_names(dir)) {
    if (!is_temporary_of(name, base)) continue;
    struct stat st;
    const std::string path = dir + name;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  }
}

namespace {

// mode < 0 keeps the mode of the file being replaced (a new file gets the
// usual one). A failure is reported only when report says so; its errno
// stays in file->error either way.
bool replacing_open(const char* path, OsReplacingFile* file, bool report, int mode) {
  *file = OsReplacingFile{};
  if (!path || !*path) return fail_with(ENOENT);
  file->target = os_resolve_name(path);
  std::string base;
  os_split_path(file->target, &file->dir, &base);
  if (base.empty() || is_directory(file->target)) return fail_with(EISDIR);
  std::string temp = file->dir + "." + base + ".XXXXXX";
  remove_stale_temporaries(file->dir, base);
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    file->error = errno;
    return report ? fail_with(errno) : false;
  }
  file->fd = fd;
  file->temporary = name.data();
  struct stat st;
  if (mode < 0 && stat(file->target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else if (mode < 0) {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, static_cast<mode_t>(mode));
  return true;
}

bool replacing_failed(OsReplacingFile* file, int e, bool report) {
  os_replacing_abandon(file);
  file->error = e;
  if (report) return fail_with(e);
  errno = e;
  return false;
}

bool replacing_close(OsReplacingFile* file, bool report) {
  if (file->fd < 0) return !file->temporary.empty();
  const int fd = file->fd;
  file->fd = -1;
  int error = file->error;
  if (!sync_close(fd, error == 0, &error)) return replacing_failed(file, error, report);
  return true;
}

bool replacing_commit(OsReplacingFile* file, bool report) {
  if (!replacing_close(file, report)) return false;
  if (rename(file->temporary.c_str(), file->target.c_str()) != 0) return replacing_failed(file, errno, report);
  file->temporary.clear();
  // The rename itself reaches the medium with the directory.
  int dfd = open(file->dir.empty() ? "." : file->dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

}  // namespace

bool os_replacing_open(const char* path, OsReplacingFile* file) { return replacing_open(path, file, true, -1); }

// A device error is reported once, when the file is closed.
bool os_replacing_write(OsReplacingFile* file, const char* data, size_t size) {
  if (file->fd >= 0 && !file->error && write_all(file->fd, data, size, &file->error)) return true;
  errno = file->fd < 0 ? EBADF : file->error;
  return false;
}

void os_replacing_abandon(OsReplacingFile* file) {
  if (file->fd >= 0) close(file->fd);
  if (!file->temporary.empty()) unlink(file->temporary.c_str());
  file->fd = -1;
  file->temporary.clear();
}

bool os_replacing_close(OsReplacingFile* file) { return replacing_close(file, true); }

bool os_replacing_commit(OsReplacingFile* file) { return replacing_commit(file, true); }

bool os_write_file_replacing(const char* path, const std::string& contents) {
  OsReplacingFile file;
  if (!os_replacing_open(path, &file)) return false;
  os_replacing_write(&file, contents.data(), contents.size());
  return os_replacing_commit(&file);
}

bool os_write_file_replacing_quietly(const char* path, const std::string& contents, int mode, int* error) {
  OsReplacingFile file;
  bool ok = replacing_open(path, &file, false, mode);
  if (ok) {
    os_replacing_write(&file, contents.data(), contents.size());
    ok = replacing_commit(&file, false);
  }
  if (error) *error = ok ? 0 : (file.error ? file.error : EINVAL);
  return ok;
}

bool os_write_in_place(const char* path, const std::string& contents) {
  if (!path) return false;
  int fd = open(path, O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail_with(errno);
  int error = 0;
  if (!write_sync_close(fd, contents, &error)) return fail_with(error);
  return true;
}

int os_write_new_file(const char* path, const std::string& contents) {
  OsReplacingFile file;
  if (!os_replacing_open(path, &file)) return -1;
  if (exists(file.target)) {
    os_replacing_abandon(&file);
    return 0;
  }
  const int fd = file.fd;
  file.fd = -1;
  int error = 0;
  if (!write_sync_close(fd, contents, &error)) {
    os_replacing_abandon(&file);
    fail_with(error);
    return -1;
  }
  // A link, unlike a rename, fails when the name was taken meanwhile.
  const int linked = link(file.temporary.c_str(), file.target.c_str()) == 0 ? 1 : errno == EEXIST ? 0 : -1;
  os_replacing_abandon(&file);
  return linked;
}

bool os_remove_file(const char* path) {
  if (!path) return false;
  return unlink(os_resolve_name(path).c_str()) == 0;
}

bool os_remove_dir(const char* path) {
  if (!path) return false;
  return rmdir(path) == 0;
}

namespace {
long forced_free_clusters = -1;
}

void os_force_free_clusters(long clusters) { forced_free_clusters = clusters; }

long os_free_clusters(const char* path) {
  if (forced_free_clusters >= 0) return forced_free_clusters;
  std::string name = os_resolve_name(path ? path : ".");
  struct statvfs vfs;
  if (statvfs(name.c_str(), &vfs) != 0) {
    // A file not written yet: ask about the directory it would go to.
    std::string dir, base;
    os_split_path(name, &dir, &base);
    if (statvfs(dir.empty() ? "." : dir.c_str(), &vfs) != 0) return 0;
  }
  unsigned long long units = vfs.f_bavail;
  return units > static_cast<unsigned long long>(LONG_MAX) ? LONG_MAX : static_cast<long>(units);
}

bool os_make_temp_name(char* name_template) {
  if (!name_template) return false;
  size_t len = std::strlen(name_template);
  size_t xs = 0;
  while (xs < len && name_template[len - 1 - xs] == 'X') ++xs;
  std::set<std::string> taken;
  for (const std::string& n : directory_names("")) {
    std::string lower = n;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    taken.insert(lower);
  }
  auto is_free = [&](const char* candidate) {
    std::string lower = candidate;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return taken.count(lower) == 0;
  };
  if (xs == 0) return is_free(name_template);
  // A letter, then digits: successive calls move on, so two names made
  // before either file exists still differ.
  static unsigned long sequence = 0;
  unsigned long digits_span = 1;
  for (size_t i = 1; i < xs && digits_span < 100000000UL; ++i) digits_span *= 10;
  unsigned long span = 26 * digits_span;
  unsigned long start = (static_cast<unsigned long>(getpid()) + sequence) % span;
  unsigned long tries = std::min(span, 1000000UL);
  std::string candidate(name_template);
  for (unsigned long t = 0; t < tries; ++t) {
    unsigned long value = (start + t) % span;
    size_t first = len - xs;
    candidate[first] = static_cast<char>('A' + value / digits_span);
    unsigned long digits = value % digits_span;
    for (size_t i = len; i-- > first + 1;) {
      candidate[i] = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
    if (is_free(candidate.c_str())) {
      sequence += t + 1;
      std::memcpy(name_template, candidate.data(), len);
      return true;
    }
  }
  return false;
}

long os_process_id() { return static_cast<long>(getpid()); }

std::string os_executable_dir() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  return os_folder_of(std::string(buffer, static_cast<size_t>(n)));
}

std::string os_home_dir() {
  const char* home = getenv("HOME");
  if (home && *home) return home;
  const passwd* account = getpwuid(getuid());
  return account && account->pw_dir ? account->pw_dir : "";
}
