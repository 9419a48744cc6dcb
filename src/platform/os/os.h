// Operating-system services: directories, file search, files with device
// error reporting, free space, temporary names, starting another program.
// Paths use the host's separator.
#pragma once
#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

constexpr char OS_SEPARATOR = '/';

// Paths taken apart and put together, by the host's separator; the only
// place that knows how.
// dir keeps its separator ("a/b/" and "c", "/" and "c"); "" when the path has none.
void os_split_path(const std::string& path, std::string* dir, std::string* base);
// dir and name joined by one separator (name alone for an empty dir).
std::string os_path_in(const std::string& dir, const std::string& name);
// The folder holding path: "." for a bare name, "/" for one in the root.
std::string os_folder_of(const std::string& path);
// The last part of path, after its last separator.
std::string os_base_name(const std::string& path);
// The same without its extension (from its last '.', unless that begins it).
std::string os_base_name_without_extension(const std::string& path);

// Text for the terminal: control bytes (C0, DEL, and the C1 controls as
// UTF-8 writes them) as \xNN, so that a name holding an escape sequence is
// shown, never obeyed.
std::string os_terminal_text(const std::string& text);
// One message to standard error: the formatted text made terminal text,
// then a line end. Every message the programs print goes through it.
void os_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool os_current_dir(char* buffer, size_t size);
bool os_change_dir(const char* path);
bool os_make_dir(const char* path);

// The names of the files (not directories) in the current directory, in a
// stable order (sorted by name).
std::vector<std::string> os_list_files();
// The same for another directory.
std::vector<std::string> os_list_files_in(const char* dir);

// Letter case: a name that does not exist as written is looked up in its
// directory without regard to case. Returns the name to use (the existing
// one, or the name as given when nothing matches).
std::string os_resolve_name(const char* path);

// A failed call leaves its reason in errno.
//
// Device errors: an I/O failure of the medium (no space, read-only file
// system, I/O error, quota) while a file is written, read or closed calls the
// installed handler with its errno, then the operation returns as failed.
using DeviceErrorHandler = void (*)(int error);
void os_set_device_error_handler(DeviceErrorHandler handler);
void os_report_device_error(int error);  // calls the handler, if any
// Tests: makes every write of a file's bytes fail with this errno, as a
// full disk (ENOSPC) or a used-up quota (EDQUOT) would (0: write again).
void os_force_write_error(int error);

// Reading: a file is opened without waiting and refused unless it is a
// regular file (a FIFO or a device would block or never end): a directory
// with EISDIR, anything else with OS_NOT_REGULAR_FILE; a regular file
// larger than OS_READ_FILE_LIMIT with EFBIG.
//
// OS_NOT_REGULAR_FILE is a system code that reading never gives otherwise,
// so that a caller that words errno itself still says something near;
// os_error_text words it exactly.
constexpr int OS_NOT_REGULAR_FILE = EMEDIUMTYPE;
// Far more than any drawing, symbol or plot file holds.
constexpr unsigned long long OS_READ_FILE_LIMIT = 256ull << 20;
// The reason for a failure as a message says it: the system's words, but
// "not a regular file" and, for ENOSPC and EDQUOT, "the disk is full".
const char* os_error_text(int error);
bool os_disk_is_full(int error);  // ENOSPC or EDQUOT

bool os_can_open_for_reading(const char* path);  // with the letter-case rule
// The descriptor of a regular file of any size opened for reading, for a
// reader that takes it in pieces (the rules above but the size's), with the
// letter-case rule; -1 with errno telling why.
int os_open_for_reading(const char* path);
// Whether both names, each with the letter-case rule, lead to one existing
// file (links and other spellings of the path included).
bool os_same_file(const char* a, const char* b);
bool os_read_file(const char* path, std::string* contents);  // with the letter-case rule
// The same for a file the user names to be read to its end whatever it is
// (a script through a pipe, /dev/stdin), but a directory: it waits for a
// pipe's writer as reading a pipe does; bounded like os_read_file.
bool os_read_stream(const char* path, std::string* contents);
// Writes the whole contents to path through a temporary file beside it that
// replaces path only when everything was written and closed. The previous
// file is untouched on failure.
bool os_write_file_replacing(const char* path, const std::string& contents);
// The same for writes made off the user's path: nothing is reported (no
// device error popup), *error gets the failure's errno, and the new file
// gets exactly the given mode.
bool os_write_file_replacing_quietly(const char* path, const std::string& contents, int mode, int* error);
// The same written in pieces, for files too large to hold: the pieces go to
// the temporary file, which replaces path at os_replacing_commit only when
// every piece was written and the file closed. A failed write keeps failing
// until commit, which then reports it and removes the temporary file;
// os_replacing_abandon removes it without replacing anything.
struct OsReplacingFile {
  int fd = -1;
  int error = 0;  // the first failure, 0 while none
  std::string temporary, target, dir;
};
bool os_replacing_open(const char* path, OsReplacingFile* file);
bool os_replacing_write(OsReplacingFile* file, const char* data, size_t size);
// Flushes and closes the temporary file without replacing anything yet, so
// that several files can all be written before any of them replaces its
// target; false (the temporary removed) when anything failed.
bool os_replacing_close(OsReplacingFile* file);
bool os_replacing_commit(OsReplacingFile* file);
void os_replacing_abandon(OsReplacingFile* file);
// Writes the whole contents over an existing file or device in place, with
// the same device-error reporting. For tests, which aim it at a device that
// fails; the program writes its files with os_write_file_replacing.
bool os_write_in_place(const char* path, const std::string& contents);
bool os_remove_file(const char* path);
bool os_remove_dir(const char* path);  // an empty directory
// Writes contents to path only when no file of that name (in any letter
// case) exists, whole or not at all: 1 when written, 0 when one existed
// (it is left untouched), -1 on failure.
int os_write_new_file(const char* path, const std::string& contents);

// A lock held on a file for as long as the program runs, so that another
// program can tell a running owner from a gone one (the system lets the lock
// go however the owner ends). In the browser the page's own hold on the
// working folder stands for every lock: files are locked exactly when the
// page does not keep the folder for this run.
struct OsFileLock {
  int fd = -1;
};
enum OsLockResult { OS_LOCK_TAKEN, OS_LOCK_HELD_ELSEWHERE, OS_LOCK_MISSING };
// Makes path as a new file, locked from its first moment; false when path
// exists already or cannot be made.
bool os_lock_new_file(const char* path, OsFileLock* lock);
// Takes the lock of an existing file without waiting.
OsLockResult os_lock_existing_file(const char* path, OsFileLock* lock);
void os_unlock_file(OsFileLock* lock);

// Work done off the user's path, one job after another in the order given:
// on a thread of its own, or in the browser (which has none) when the
// program next waits for input.
void os_background(std::function<void()> job);
// Returns once every job given so far has run.
void os_background_wait();
// Runs the jobs given so far here and now where there is no thread for them;
// the backends call it before they wait for input.
void os_background_run_pending();

// Free allocation units on the drive (file system) that holds path.
long os_free_clusters(const char* path);
// Tests: makes os_free_clusters answer this number (-1: ask the file system again).
void os_force_free_clusters(long clusters);

// Replaces the X's at the end of a template such as "PRXXXXXX" with a letter
// and digits so that no file of that name (in any letter case) exists in the
// current directory. Returns false when no free name is found.
bool os_make_temp_name(char* name_template);

// The running program's process number (part of names a run makes its own).
long os_process_id();

// Replaces the running program with another. Returns only on failure.
void os_replace_program(const char* path, const std::vector<std::string>& argv);
// Runs another program to its end, with no shell: its exit status; -1 when
// it did not end by itself, -2 with errno telling why when it could not be
// started.
int os_run_program(const char* path, const std::vector<std::string>& argv);
// Directory of the running executable (to find companion programs).
std::string os_executable_dir();
// The user's home directory: $HOME, else the account's; "" when neither is known.
std::string os_home_dir();
