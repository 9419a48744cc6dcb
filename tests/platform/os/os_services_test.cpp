// Operating-system services: paths, terminal text, letter case, files and
// device errors, free space, temporary names, starting another program.
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/os.h"

namespace {

int handler_calls = 0;
int handler_error = 0;
void count_handler(int error) {
  ++handler_calls;
  handler_error = error;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Each test in a fresh directory of its own, as the program runs in one.
// A size limit on the files this process writes, which stops a write part
// way as a full disk does; the old limit comes back when it goes.
struct FileSizeLimit {
  rlimit old_limit{};
  bool set = false;
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = bytes;
    set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    if (!set) signal(SIGXFSZ, SIG_DFL);
  }
  ~FileSizeLimit() { lift(); }
  void lift() {
    if (!set) return;
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, SIG_DFL);
    set = false;
  }
};

class Os : public ::testing::Test {
 protected:
  std::filesystem::path old_dir, dir;
  void SetUp() override {
    old_dir = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora_os_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    std::filesystem::current_path(dir);
    handler_calls = 0;
    os_set_device_error_handler(count_handler);
  }
  void TearDown() override {
    os_set_device_error_handler(nullptr);
    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(dir);
  }
  std::set<std::string> names_here() {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
  }
};

TEST_F(Os, NamesAreFoundWhateverTheirLetterCase) {
  std::filesystem::create_directory("DEFILES");
  put("DEFILES/Chip.DEF", "16");
  put("same.txt", "lower");
  put("SAME.TXT", "upper");
  struct Case {
    const char* given;
    const char* resolved;
  } cases[] = {
      {"DEFILES/Chip.DEF", "DEFILES/Chip.DEF"},
      {"defiles/chip.def", "DEFILES/Chip.DEF"},  // the directory too
      {"defiles", "DEFILES"},
      {"SAME.TXT", "SAME.TXT"},  // an exact name wins over another case
      {"same.txt", "same.txt"},
      {"defiles/new.dia", "DEFILES/new.dia"},  // nothing matches: the name as given
      {"missing/x.sch", "missing/x.sch"},
  };
  for (const Case& c : cases) EXPECT_EQ(os_resolve_name(c.given), c.resolved) << c.given;

  std::string contents;
  EXPECT_TRUE(os_read_file("defiles/CHIP.def", &contents));
  EXPECT_EQ(contents, "16");
  EXPECT_TRUE(os_can_open_for_reading("Defiles/chip.def"));
  EXPECT_FALSE(os_can_open_for_reading("defiles"));  // a directory is no file
  EXPECT_FALSE(os_can_open_for_reading("nothing.sch"));
  EXPECT_TRUE(os_change_dir("defiles"));
  EXPECT_TRUE(os_change_dir(".."));
  EXPECT_EQ(std::filesystem::current_path(), dir);
  EXPECT_EQ(handler_calls, 0);  // names that cannot be opened are no device errors
}

// One file however its name is spelt: letter case, a path through the
// folder, a link; two files of the same contents are two.
TEST_F(Os, TheSameFileIsKnownUnderEveryName) {
  std::filesystem::create_directory("DIAGRAMS");
  put("DIAGRAMS/Amp.SCH", "x");
  put("copy.sch", "x");
  std::filesystem::create_symlink("DIAGRAMS/Amp.SCH", "link.sch");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"DIAGRAMS/Amp.SCH", "DIAGRAMS/Amp.SCH", true}, {"DIAGRAMS/Amp.SCH", "diagrams/amp.sch", true},
      {"DIAGRAMS/Amp.SCH", "./DIAGRAMS/../DIAGRAMS/Amp.SCH", true}, {"link.sch", "diagrams/AMP.SCH", true},
      {"copy.sch", "DIAGRAMS/Amp.SCH", false}, {"copy.sch", "missing.sch", false}, {"missing.sch", "missing.sch", false},
  };
  for (const Case& c : cases) EXPECT_EQ(os_same_file(c.a, c.b), c.same) << c.a << " and " << c.b;
}

// A file is read whole: in one go by its size, and what tells no size (a
// kernel file, a pipe) in pieces, however long; an empty file is empty.
TEST_F(Os, ReadsWholeFilesWhateverTheirSize) {
  const size_t sizes[] = {0, 1, 65535, 65536, 65537, 300001};
  for (size_t size : sizes) {
    std::string written(size, '\0');
    for (size_t i = 0; i < size; ++i) written[i] = static_cast<char>(i * 131 + i / 251);
    put("READ.BIN", written);
    std::string contents = "left over";
    ASSERT_TRUE(os_read_file("READ.BIN", &contents)) << size;
    EXPECT_TRUE(contents == written) << size;
  }
  std::string status;
  ASSERT_TRUE(os_read_file("/proc/self/status", &status));
  EXPECT_NE(status.find("Name:"), std::string::npos);
  EXPECT_EQ(status.back(), '\n');
}

// What is not a regular file would block a reader (a FIFO nobody writes)
// or never end (a device); such a file, and one larger than a reader may
// take, is refused at once by every way of reading, with the reason.
TEST_F(Os, OnlyRegularFilesOfABoundedSizeAreRead) {
  ASSERT_EQ(mkfifo("PIPE", 0600), 0);
  std::filesystem::create_symlink("/dev/zero", "ZERO.DEF");
  std::filesystem::create_directory("FOLDER");
  put("HUGE.PLT", "");
  ASSERT_EQ(truncate("HUGE.PLT", static_cast<off_t>(OS_READ_FILE_LIMIT + 1)), 0);  // sparse: nothing written
  put("EDGE.SCH", "the drawing");
  struct RefusalCase {
    const char* path;
    int error;
    const char* text;
  };
  const RefusalCase cases[] = {
      {"pipe", OS_NOT_REGULAR_FILE, "not a regular file"},  // found in any letter case, as ever
      {"ZERO.DEF", OS_NOT_REGULAR_FILE, "not a regular file"},
      {"/dev/null", OS_NOT_REGULAR_FILE, "not a regular file"},
      {"FOLDER", EISDIR, "Is a directory"},
      {"HUGE.PLT", EFBIG, "File too large"},
      {"MISSING", ENOENT, "No such file or directory"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.path);
    std::string contents = "left over";
    errno = 0;
    EXPECT_FALSE(os_read_file(c.path, &contents));
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(contents, "");
    errno = 0;
    EXPECT_FALSE(os_can_open_for_reading(c.path));
    EXPECT_EQ(errno, c.error);
    errno = 0;
    const int fd = os_open_for_reading(c.path);
    if (c.error == EFBIG) {
      EXPECT_GE(fd, 0);  // a reader in pieces takes any size
      close(fd);
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, c.error);
    }
    EXPECT_STREQ(os_error_text(c.error), c.text);
  }
  EXPECT_EQ(handler_calls, 0);  // no device error: the medium is fine
  // A lock file that is a FIFO is taken or not at once, never waited on.
  OsFileLock lock;
  EXPECT_NE(os_lock_existing_file("PIPE", &lock), OS_LOCK_MISSING);
  os_unlock_file(&lock);
  // A regular file, through a link too, reads as ever, and its descriptor
  // blocks as a file's does.
  std::filesystem::create_symlink("EDGE.SCH", "LINK.SCH");
  std::string contents;
  ASSERT_TRUE(os_read_file("link.sch", &contents));
  EXPECT_EQ(contents, "the drawing");
  EXPECT_TRUE(os_can_open_for_reading("LINK.SCH"));
  const int fd = os_open_for_reading("edge.sch");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  close(fd);
}

// A file the user names to be read to its end (a script) may be a pipe:
// it is read as its writer writes it; a directory is still refused.
TEST_F(Os, AStreamIsReadThroughAPipeToItsEnd) {
  ASSERT_EQ(mkfifo("SCRIPT", 0600), 0);
  std::thread writer([] {
    const int fd = open("SCRIPT", O_WRONLY);
    const std::string text = "key Esc\n";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  });
  std::string contents;
  EXPECT_TRUE(os_read_stream("SCRIPT", &contents));
  writer.join();
  EXPECT_EQ(contents, "key Esc\nkey Esc\nkey Esc\n");
  std::filesystem::create_directory("FOLDER");
  errno = 0;
  EXPECT_FALSE(os_read_stream("FOLDER", &contents));
  EXPECT_EQ(errno, EISDIR);
  put("PLAIN.TXT", "plain");
  ASSERT_TRUE(os_read_stream("plain.txt", &contents));
  EXPECT_EQ(contents, "plain");
}

TEST_F(Os, ListsOnlyFilesSortedByName) {
  put("b.def", "");
  put("A.DEF", "");
  put("a.dia", "");
  std::filesystem::create_directory("sub.def");
  EXPECT_EQ(os_list_files(), (std::vector<std::string>{"A.DEF", "a.dia", "b.def"}));
}

TEST_F(Os, ListsTheFilesOfAnotherFolder) {
  std::filesystem::create_directories("lib/sub");
  put("lib/RES.DIA", "");
  put("lib/CAP.DIA", "");
  put("HERE.SCH", "");
  EXPECT_EQ(os_list_files_in("lib"), (std::vector<std::string>{"CAP.DIA", "RES.DIA"}));
  EXPECT_EQ(os_list_files_in("missing"), std::vector<std::string>{});
}

// A starter file copied into the user's folder: written whole when the name
// is free, and never over a file of that name in any letter case.
TEST_F(Os, ANewFileIsWrittenOnlyWhereNoneIsAndWholeOrNotAtAll) {
  EXPECT_EQ(os_write_new_file("RES.DIA", "starter"), 1);
  EXPECT_EQ(slurp("RES.DIA"), "starter");
  EXPECT_EQ(os_write_new_file("RES.DIA", "another"), 0);
  EXPECT_EQ(slurp("RES.DIA"), "starter");
  put("cap.dia", "the user's");
  EXPECT_EQ(os_write_new_file("CAP.DIA", "starter"), 0);
  EXPECT_EQ(slurp("cap.dia"), "the user's");

  FileSizeLimit limit(4096);
  ASSERT_TRUE(limit.set);
  const int written = os_write_new_file("BIG.DEF", std::string(10000, 'y'));
  limit.lift();
  EXPECT_EQ(written, -1);
  EXPECT_EQ(os_write_new_file("nowhere/X.DEF", "x"), -1);
  EXPECT_EQ(names_here(), (std::set<std::string>{"RES.DIA", "cap.dia"}));
}

TEST_F(Os, ReplacingWriteGivesTheExactBytesAndLeavesNoTemporaryFile) {
  put("OLD.SCH", "old contents");
  chmod("OLD.SCH", 0640);
  std::string text = "1\r\n2.000  3.000\r\n";
  text += std::string(200000, 'x');
  ASSERT_TRUE(os_write_file_replacing("old.sch", text));  // replaces the file in its own case
  EXPECT_EQ(slurp("OLD.SCH"), text);
  struct stat st;
  ASSERT_EQ(stat("OLD.SCH", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_TRUE(os_write_file_replacing("NEW.DXF", ""));
  EXPECT_EQ(names_here(), (std::set<std::string>{"NEW.DXF", "OLD.SCH"}));
}

TEST_F(Os, AFailedReplacingWriteKeepsTheOldFile) {
  put("KEEP.SCH", "the drawing");
  // A write cut short part way: the size limit stops it like a full disk.
  FileSizeLimit limit(4096);
  ASSERT_TRUE(limit.set);
  const bool written = os_write_file_replacing("KEEP.SCH", std::string(10000, 'y'));
  limit.lift();
  EXPECT_FALSE(written);
  EXPECT_EQ(slurp("KEEP.SCH"), "the drawing");
  EXPECT_EQ(names_here(), (std::set<std::string>{"KEEP.SCH"}));

  // A directory that does not exist: a failure, but no device error.
  EXPECT_FALSE(os_write_file_replacing("nowhere/KEEP.SCH", "x"));
  EXPECT_FALSE(os_write_file_replacing("", "x"));
  EXPECT_EQ(handler_calls, 0);
}

// The pieces of a replacing write reach the file only at the commit, all of
// them; a failure part way, or giving up, leaves the old file and no
// temporary one.
TEST_F(Os, AReplacingWriteInPiecesIsWholeOrNothing) {
  put("BIG.DXF", "old");
  OsReplacingFile file;
  ASSERT_TRUE(os_replacing_open("BIG.DXF", &file));
  std::string all;
  for (int i = 0; i < 50; ++i) {
    const std::string piece(1000 + i, static_cast<char>('a' + i % 26));
    ASSERT_TRUE(os_replacing_write(&file, piece.data(), piece.size()));
    all += piece;
    ASSERT_EQ(slurp("BIG.DXF"), "old");  // nothing shows before the commit
  }
  ASSERT_TRUE(os_replacing_commit(&file));
  EXPECT_EQ(slurp("BIG.DXF"), all);
  EXPECT_EQ(names_here(), (std::set<std::string>{"BIG.DXF"}));

  ASSERT_TRUE(os_replacing_open("BIG.DXF", &file));
  ASSERT_TRUE(os_replacing_write(&file, "new", 3));
  os_replacing_abandon(&file);
  EXPECT_EQ(slurp("BIG.DXF"), all);
  EXPECT_EQ(names_here(), (std::set<std::string>{"BIG.DXF"}));

  FileSizeLimit limit(4096);
  ASSERT_TRUE(limit.set);
  ASSERT_TRUE(os_replacing_open("BIG.DXF", &file));
  const std::string piece(3000, 'z');
  const bool first = os_replacing_write(&file, piece.data(), piece.size());
  const bool second = os_replacing_write(&file, piece.data(), piece.size());  // past the limit
  const bool third = os_replacing_write(&file, "z", 1);                      // keeps failing
  const bool committed = os_replacing_commit(&file);
  limit.lift();
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_FALSE(third);
  EXPECT_FALSE(committed);
  EXPECT_EQ(slurp("BIG.DXF"), all);
  EXPECT_EQ(names_here(), (std::set<std::string>{"BIG.DXF"}));
  EXPECT_FALSE(os_replacing_open("nowhere/BIG.DXF", &file));
}

// A save killed while it writes (here by the size limit's signal, which
// ends the process part way through the write) leaves the old file whole;
// the temporary file it leaves is taken away by the next save of that name,
// and nothing else that only looks alike.
TEST_F(Os, ASaveKilledWhileWritingKeepsTheOldFileAndTheNextSaveClearsUp) {
  put("KEEP.SCH", "the drawing");
  put(".OTHER.SCH.abc123", "another file's");
  put(".KEEP.SCH.old", "not one of ours");
  std::filesystem::create_directory(".KEEP.SCH.dir123");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    rlimit small = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &small);
    os_write_file_replacing("KEEP.SCH", std::string(10000, 'y'));
    _exit(0);  // not reached: the signal ends the save
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(slurp("KEEP.SCH"), "the drawing");
  std::set<std::string> left = names_here();
  ASSERT_EQ(left.size(), 5u) << ::testing::PrintToString(left);  // the killed save's temporary file is there
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(os_write_file_replacing("keep.sch", "saved again"));
    EXPECT_EQ(slurp("KEEP.SCH"), "saved again");
    EXPECT_EQ(names_here(),
              (std::set<std::string>{"KEEP.SCH", ".OTHER.SCH.abc123", ".KEEP.SCH.old", ".KEEP.SCH.dir123"}));
  }
}

TEST_F(Os, AFullDeviceCallsTheHandlerAndFails) {
  EXPECT_FALSE(os_write_in_place("/dev/full", "some bytes"));
  EXPECT_EQ(handler_calls, 1);
  EXPECT_EQ(handler_error, ENOSPC);  // the handler is told why
  os_set_device_error_handler(nullptr);
  EXPECT_FALSE(os_write_in_place("/dev/full", "some bytes"));  // no handler: still a failure
  EXPECT_EQ(handler_calls, 1);
  EXPECT_TRUE(os_write_in_place("/dev/null", "some bytes"));
}

// A full disk, and a used-up quota, are said as such; other failures in
// the system's words.
TEST_F(Os, AFullDiskIsSaidToBeFull) {
  EXPECT_FALSE(os_write_in_place("/dev/full", "some bytes"));
  EXPECT_EQ(errno, ENOSPC);
  for (int error : {ENOSPC, EDQUOT}) {
    EXPECT_TRUE(os_disk_is_full(error));
    EXPECT_STREQ(os_error_text(error), "the disk is full");
  }
  for (int error : {EROFS, EACCES, EIO}) {
    EXPECT_FALSE(os_disk_is_full(error));
    EXPECT_STREQ(os_error_text(error), strerror(error));
  }
}

TEST_F(Os, FreeSpaceOfTheDriveHoldingAPath) {
  EXPECT_GT(os_free_clusters("."), 0);
  EXPECT_GT(os_free_clusters("NOT_YET.SCH"), 0);  // a file still to be written
  EXPECT_EQ(os_free_clusters("/no/such/place/x"), 0);
}

TEST_F(Os, TemporaryNamesAreFreeAndDiffer) {
  put("pra00000", "");  // taken in another letter case
  std::set<std::string> made;
  for (int i = 0; i < 30; ++i) {
    char name[] = "PRXXXXXX";
    ASSERT_TRUE(os_make_temp_name(name));
    std::string n = name;
    ASSERT_EQ(n.size(), 8u);
    EXPECT_EQ(n.substr(0, 2), "PR");
    EXPECT_TRUE(n[2] >= 'A' && n[2] <= 'Z') << n;
    EXPECT_EQ(n.find_first_not_of("0123456789", 3), std::string::npos) << n;
    EXPECT_EQ(os_resolve_name(name), n) << "exists in some case";
    EXPECT_FALSE(std::filesystem::exists(os_resolve_name(name)));
    EXPECT_TRUE(made.insert(n).second) << n;
    if (i % 2) put(n, "");  // names of files made meanwhile are avoided too
  }
  char fixed[] = "pra00000";
  EXPECT_FALSE(os_make_temp_name(fixed));  // no X's and taken
  char free_name[] = "PLOT";
  EXPECT_TRUE(os_make_temp_name(free_name));
}

TEST_F(Os, ReplacingTheProgramPassesItsArguments) {
  struct Case {
    const char* path;
    std::vector<std::string> argv;
    int status;
  } cases[] = {
      {"/bin/sh", {"ZORVEL", "-c", "exit 7"}, 7},
      // The program's own name as given, then the plot file and the schematic.
      {"/bin/sh",
       {"ZORVEL", "-c",
        "test \"$(tr '\\000' ' ' < /proc/$$/cmdline | cut -d' ' -f1)\" = ZORVEL && test \"$0\" = PRA12345 && "
        "test \"$1\" = TEMP1111.SCH",
        "PRA12345", "TEMP1111.SCH"},
       0},
      {"/no/such/program", {"ZORVEL"}, 99},  // returns, and the caller goes on
  };
  for (const Case& c : cases) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      os_replace_program(c.path, c.argv);
      _exit(99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.argv.back();
  }
}

TEST_F(Os, CurrentDirectoryAndTheProgramsOwn) {
  char buffer[512];
  ASSERT_TRUE(os_current_dir(buffer, sizeof buffer));
  EXPECT_EQ(std::filesystem::path(buffer), dir);
  char tiny[4];
  EXPECT_FALSE(os_current_dir(tiny, sizeof tiny));
  EXPECT_TRUE(std::filesystem::exists(os_executable_dir() + "/platform_os_tests"));
  EXPECT_TRUE(os_make_dir("diagrams"));
  EXPECT_FALSE(os_make_dir("diagrams"));
}

}  // namespace

namespace {

// Writes off the user's path: the same whole-or-nothing file, the mode
// asked for, and a failure that is told to the caller alone.
TEST_F(Os, AQuietReplacingWriteReportsToTheCallerOnly) {
  int error = -1;
  ASSERT_TRUE(os_write_file_replacing_quietly("KEPT", "drawing", 0600, &error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(slurp("KEPT"), "drawing");
  struct stat st;
  ASSERT_EQ(stat("KEPT", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  FileSizeLimit limit(4096);
  ASSERT_TRUE(limit.set);
  EXPECT_FALSE(os_write_file_replacing_quietly("KEPT", std::string(10000, 'y'), 0600, &error));
  limit.lift();
  EXPECT_NE(error, 0);
  EXPECT_EQ(slurp("KEPT"), "drawing");
  EXPECT_EQ(names_here(), (std::set<std::string>{"KEPT"}));
  EXPECT_EQ(handler_calls, 0);
}

TEST_F(Os, ALockIsHeldUntilItsOwnerEndsHoweverItEnds) {
  OsFileLock mine, other;
  ASSERT_TRUE(os_lock_new_file("A.lock", &mine));
  EXPECT_FALSE(os_lock_new_file("A.lock", &other)) << "a second owner of a new lock";
  EXPECT_EQ(os_lock_existing_file("A.lock", &other), OS_LOCK_HELD_ELSEWHERE);
  EXPECT_EQ(os_lock_existing_file("NONE.lock", &other), OS_LOCK_MISSING);
  os_unlock_file(&mine);
  EXPECT_EQ(os_lock_existing_file("A.lock", &other), OS_LOCK_TAKEN);
  os_unlock_file(&other);
  EXPECT_EQ(names_here(), (std::set<std::string>{"A.lock"})) << "the passing name stayed";

  // An owner killed outright lets its lock go.
  pid_t pid = fork();
  if (pid == 0) {
    OsFileLock held;
    if (!os_lock_new_file("B.lock", &held)) _exit(1);
    for (;;) pause();
  }
  for (int i = 0; i < 200 && !std::filesystem::exists("B.lock"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(os_lock_existing_file("B.lock", &other), OS_LOCK_HELD_ELSEWHERE);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(os_lock_existing_file("B.lock", &other), OS_LOCK_TAKEN);
  os_unlock_file(&other);
}

TEST_F(Os, BackgroundJobsRunInTheirOrderAndAreWaitedFor) {
  std::vector<int> done;  // touched only by the jobs until the wait returns
  for (int i = 0; i < 50; ++i)
    os_background([&done, i] {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      done.push_back(i);
    });
  os_background_wait();
  ASSERT_EQ(done.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(done[static_cast<size_t>(i)], i);
}

struct PathCase {
  const char* path;
  const char* dir;  // as os_split_path gives it, separator kept
  const char* folder;
  const char* base;
  const char* without_extension;
};

TEST(OsPaths, EveryPartOfAPath) {
  const PathCase cases[] = {
      {"AMP.SCH", "", ".", "AMP.SCH", "AMP"},
      {"work/amp.sch", "work/", "work", "amp.sch", "amp"},
      {"/amp.sch", "/", "/", "amp.sch", "amp"},
      {"/home/u/a.b.sch", "/home/u/", "/home/u", "a.b.sch", "a.b"},
      {"work/.hidden", "work/", "work", ".hidden", ".hidden"},  // a leading dot is no extension
      {"work/", "work/", "work", "", ""},
      {"a.dir/plain", "a.dir/", "a.dir", "plain", "plain"},  // a dot in the folder is not the name's
  };
  for (const PathCase& c : cases) {
    std::string dir, base;
    os_split_path(c.path, &dir, &base);
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(base, c.base) << c.path;
    EXPECT_EQ(os_folder_of(c.path), c.folder) << c.path;
    EXPECT_EQ(os_base_name(c.path), c.base) << c.path;
    EXPECT_EQ(os_base_name_without_extension(c.path), c.without_extension) << c.path;
  }
  EXPECT_EQ(os_path_in("defiles", "AXIAL2.DEF"), "defiles/AXIAL2.DEF");
  EXPECT_EQ(os_path_in(os_folder_of("/amp.sch"), "x"), "/x");
  EXPECT_EQ(os_path_in("lib/", "x"), "lib/x");
  EXPECT_EQ(os_path_in("", "x"), "x");
}

TEST(OsTerminalText, ControlBytesAreShownNotObeyed) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"R1 pin 2", "R1 pin 2"},
      {"\x1b[2J", "\\x1b[2J"},                      // clear the screen
      {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},        // a name cannot start a line of its own
      {std::string("x\0y", 3), "x\\x00y"},
      {"del\x7f", "del\\x7f"},
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},           // the C1 control CSI as UTF-8
      {"\xc3\xa9t\xc3\xa9 \xc2\xa0", "\xc3\xa9t\xc3\xa9 \xc2\xa0"},  // letters and a no-break space stay
      {"\xc2", "\xc2"},                             // a cut sequence is not a control
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(os_terminal_text(c.text), c.shown) << c.shown;
}

TEST(OsTerminalText, AMessageIsOneEscapedLine) {
  testing::internal::CaptureStderr();
  os_message("velmora: cannot open %s: %s", "\x1b]0;title\x07.sch", "No such file or directory");
  os_message("%d%%", 100);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "velmora: cannot open \\x1b]0;title\\x07.sch: No such file or directory\n100%\n");
}

}  // namespace
