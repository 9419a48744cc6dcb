// Files that are no regular files, files too large to read, and a disk that
// is full: every reader refuses at once with the file and the reason, and
// a failed write says why.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/headless/headless.h"
#include "platform/os/os.h"
#include "platform/window_backend.h"
#include "support/scenario.h"

namespace {

namespace fs = std::filesystem;

// One resistor whose pin layout is AXIAL2.DEF.
const char* const ONE_RESISTOR =
    "0.000  0.000  8.089  6.063\r\n0.000\r\n1\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n"
    "0.000  0.000  0.000  0.000\r\n0\r\n0\r\n0\r\n"
    "Load\r\nR1\r\nAXIAL2.DEF\r\n2  1\r\n1.000  1.000  2.000  1.500\r\n0\r\n0\r\n0\r\n0\r\n";

// A definition file that is a device or a FIFO, and a project file that is
// a FIFO, leave the export to end at once: the component goes without a
// footprint, with a warning naming the file, and the rest of the project
// is written (a project file that cannot be read is left as it is).
TEST(SpecialFiles, TheKicadExportReadsNoDeviceAndWaitsOnNoFifo) {
  struct ExportCase {
    const char* what;
    void (*make)(const TempDir& dir);
    const char* warning;  // besides the footprint's
  };
  const ExportCase cases[] = {
      {"definition file linked to /dev/zero",
       [](const TempDir& dir) { fs::create_symlink("/dev/zero", dir.file("defiles/AXIAL2.DEF")); }, ""},
      {"definition file a FIFO", [](const TempDir& dir) { mkfifo(dir.file("defiles/AXIAL2.DEF").c_str(), 0600); },
       ""},
      {"project file a FIFO",
       [](const TempDir& dir) {
         fs::create_symlink("/dev/zero", dir.file("defiles/AXIAL2.DEF"));
         fs::create_directory(dir.file("board"));
         mkfifo(dir.file("board/in.kicad_pro").c_str(), 0600);
       },
       "the project file board/in.kicad_pro cannot be read (not a regular file)"},
  };
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir.file("defiles"));
    fs::create_directory(dir.file("diagrams"));
    write_file(dir.file("in.sch"), ONE_RESISTOR);
    c.make(dir);
    std::string output;
    EXPECT_EQ(run_command_line(dir.path(), "export-kicad in.sch board", &output), 0) << output;
    EXPECT_NE(output.find("R1 has no footprint: its definition file ./defiles/AXIAL2.DEF cannot be read (not a regular file)"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(c.warning), std::string::npos) << output;
    EXPECT_NE(read_file(dir.file("board/in.net")), "");
    EXPECT_TRUE(fs::exists(dir.file("board/in.kicad_pro")));
  }
}

// The schematic a conversion or the editor is given: refused at once,
// named, with the reason.
TEST(SpecialFiles, ASchematicThatIsNoRegularFileOrTooLargeIsRefusedWithTheReason) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("pipe.sch").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.file("zero.sch"));
  write_file(dir.file("huge.sch"), "");
  fs::resize_file(dir.file("huge.sch"), OS_READ_FILE_LIMIT + 1);  // sparse: nothing written
  struct RefusalCase {
    const char* name;
    const char* reason;
  };
  const RefusalCase cases[] = {
      {"pipe.sch", "not a regular file"},
      {"zero.sch", "not a regular file"},
      {"huge.sch", "File too large"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string output;
    EXPECT_EQ(run_command_line(dir.path(), std::string("export-dxf ") + c.name + " out.dxf", &output), 1);
    EXPECT_EQ(output, std::string("velmora: cannot open ") + c.name + ": " + c.reason + "\n");
    EXPECT_FALSE(file_exists(dir.file("out.dxf")));
    // The editor starts with a new drawing instead.
    EXPECT_EQ(run_velmora(dir.path(), "key Space\n", {c.name}, &output), 0);
    EXPECT_NE(output.find(std::string("velmora: cannot open ") + c.name + ": " + c.reason +
                          "; the editor starts with a new drawing"),
              std::string::npos)
        << output;
  }
}

// A recovery file whose name line names a device: the editor reads no
// device for it and goes on after the question is answered.
TEST(SpecialFiles, ARecoveryFileNamingADeviceIsNoHarm) {
  TempDir dir;
  write_file(dir.file(".velmora-1.recovery"), std::string("Velmora recovery\r\n/dev/zero\r\n") + ONE_RESISTOR);
  std::string output;
  EXPECT_EQ(run_velmora(dir.path(), "key Space\nkey n\nkey Space\nmenu Entities > Draw > Line\nwclick 1 1\nwclick 2 2\n",
                        {}, &output),
            0)
      << output;
  EXPECT_EQ(output.find("bad_alloc"), std::string::npos) << output;
}

// --- A full disk: the popup of a failed write says so, and so does the
// note that changes are no longer kept.

struct ForcedWriteError {
  explicit ForcedWriteError(int error) { os_force_write_error(error); }
  ~ForcedWriteError() { os_force_write_error(0); }
};

TEST(FullDisk, AFailedWriteSaysTheDiskIsFull) {
  struct DiskCase {
    int error;
    const char* popup_line;  // below the popup's two lines; "" when none
    const char* note;
  };
  const DiskCase cases[] = {
      {ENOSPC, "     The disk is full: make room on it first.", "Changes are not being kept: the disk is full"},
      {EDQUOT, "     The disk is full: make room on it first.", "Changes are not being kept: the disk is full"},
      {EIO, "", "Changes are not being kept: the folder cannot be written"},
  };
  const std::string line = "menu Entities > Draw > Line\nwclick 1 1\nwclick 2 2\nkey Esc\n";
  for (const DiskCase& c : cases) {
    SCOPED_TRACE(c.error);
    TempDir dir;
    ForcedWriteError forced(c.error);
    // Printing writes the plot file first: the popup stands there.
    ASSERT_EQ(run_in_process(dir.path(), "key Space\n" + line + "menu File > Print Drawing > Total\n"), 0);
    EXPECT_EQ(screen_text(12, 10, 60), "DEVICE ERROR: Check disk drive or printer and press [SPACE].");
    EXPECT_EQ(screen_text(13, 10, 60), "     You may have to repeat the operation to insure success!");
    if (*c.popup_line)
      EXPECT_EQ(screen_text(14, 10, static_cast<int>(strlen(c.popup_line))), c.popup_line);
    else
      EXPECT_FALSE(screen_contains("The disk is full"));
    // Past the popup and the box: the prompt line says why nothing is kept.
    ASSERT_EQ(run_in_process(dir.path(), "key Space\n" + line + "menu File > Print Drawing > Total\nkey Space\nkey Enter\n"),
              0);
    EXPECT_EQ(screen_text(30, 1, static_cast<int>(strlen(c.note))), c.note);
  }
}

// A conversion run in this process (where writes can be made to fail) with
// the words given, in dir: its status, and what it said on the error output.
int convert_here(const std::string& dir, std::vector<std::string> words, std::string* said) {
  // As a fresh start has it: an editor run before in this process left its
  // popup as the handler, which a conversion never shows.
  os_set_device_error_handler(nullptr);
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  fflush(stderr);
  const int saved = dup(2);
  const int file = open("said.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(file, 2);
  close(file);
  words.insert(words.begin(), "velmora");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  const BackendMakers backends = {make_headless_backend, headless_script_failed, headless_set_world_mapper,
                                  make_window_backend};
  const int status = velmora_main(static_cast<int>(argv.size()), argv.data(), backends);
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  *said = read_file("said.txt");
  fs::current_path(previous);
  return status;
}

// The command line says it too, and the file that was there is kept.
TEST(FullDisk, AConversionSaysTheDiskIsFull) {
  TempDir dir;
  write_file(dir.file("in.sch"), ONE_RESISTOR);
  write_file(dir.file("out.dxf"), "the old export");
  std::string said;
  {
    ForcedWriteError forced(ENOSPC);
    EXPECT_EQ(convert_here(dir.path(), {"export-dxf", "in.sch", "out.dxf"}, &said), 1);
  }
  EXPECT_EQ(said, "velmora: cannot write out.dxf: the disk is full\n");
  EXPECT_EQ(read_file(dir.file("out.dxf")), "the old export");
  EXPECT_EQ(convert_here(dir.path(), {"export-dxf", "in.sch", "out.dxf"}, &said), 0) << said;
  EXPECT_NE(read_file(dir.file("out.dxf")), "the old export");
}

}  // namespace
