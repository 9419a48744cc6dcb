// Printing: the plot file, the saved schematic and the start of the print
// program; and the companion print program's rendering.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/print_scheduler.h"
#include "support/scenario.h"
#include "ui/session.h"

namespace {

namespace fs = std::filesystem;

// The editor itself stands in for the print program in one test: started
// under the name ZORVEL it only records its arguments.
struct StandIn {
  StandIn() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (all.compare(0, 7, std::string("ZORVEL\0", 7)) != 0) return;
    std::ofstream out("zorvel-argv.txt", std::ios::binary);
    out << all;
    out.close();
    _exit(0);
  }
} stand_in;

const char* const SMALL_FILE =
    "0.000  0.000  8.000  6.000\r\n0.000\r\n0\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n"
    "0.000  0.000  0.000  0.000\r\n1\r\n1.000  1.000  3.000  1.000  0\r\n0\r\n1\r\n"
    "4.000  3.000  0.500  1\r\nR1\r\n0\r\n";

std::string zorvel_binary() { return fs::path(VELMORA_BINARY).parent_path().string() + "/zorvel"; }

void make_executable(const std::string& path, const std::string& contents) {
  write_file(path, contents);
  chmod(path.c_str(), 0755);
}

std::string plot_file_in(const std::string& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.size() == 8 && name.compare(0, 2, "PR") == 0) return name;
  }
  return "";
}

TEST(PrintScenario, TotalWritesThePlotSavesAndStartsThePrintProgram) {
  TempDir dir;
  write_file(dir.file("small.sch"), SMALL_FILE);
  make_executable(dir.file("ZORVEL.EXE"), "#!/bin/sh\nprintf '%s\\n' \"$1\" \"$2\" > args.txt\n");
  std::string output;
  ASSERT_EQ(run_velmora(dir.path(), "key Space\nmenu File > Print Drawing > Total\n", {"small.sch"}, &output), 0)
      << output;
  const std::string plot = plot_file_in(dir.path());
  ASSERT_NE(plot, "");
  EXPECT_EQ(plot[2] >= 'A' && plot[2] <= 'Z', true) << plot;
  EXPECT_EQ(read_file(dir.file("args.txt")), plot + "\nsmall.sch\n");
  // Extents (1, 1)-(5, 3.5), "R1" at (4, 3) whole: s = 1190 / 4; the line
  // comes first, then the strokes of "R1".
  const std::string records = read_file(dir.file(plot));
  EXPECT_EQ(records.substr(0, 39), "LINE\r\n0.000  0.000  595.000  0.000  0\r\n");
  EXPECT_GT(records.size(), 39u * 6);
  EXPECT_EQ(records.find("ARC"), std::string::npos);
  // The schematic was saved under its name, over the file it came from.
  EXPECT_EQ(read_file(dir.file("small.sch")), SMALL_FILE);
  EXPECT_FALSE(file_exists(dir.file("SMALL.SCH")) && !fs::equivalent(dir.file("SMALL.SCH"), dir.file("small.sch")));
}

TEST(PrintScenario, ThePrintProgramIsFoundInAnyCaseAndGetsItsName) {
  TempDir dir;
  write_file(dir.file("small.sch"), SMALL_FILE);
  fs::copy_file("/proc/self/exe", dir.file("zorvel.exe"));
  chmod(dir.file("zorvel.exe").c_str(), 0755);
  std::string output;
  ASSERT_EQ(run_velmora(dir.path(), "key Space\nmenu File > Print Drawing > Window\n", {"small.sch"}, &output), 0)
      << output;
  const std::string plot = plot_file_in(dir.path());
  ASSERT_NE(plot, "");
  EXPECT_EQ(read_file(dir.file("zorvel-argv.txt")), std::string("ZORVEL\0", 7) + plot + '\0' + "small.sch" + '\0');
  // Window: the view (0, 0)-(8, 6) gives s = 148.75.
  EXPECT_EQ(read_file(dir.file(plot)).substr(0, 45), "LINE\r\n148.750  148.750  446.250  148.750  0\r\n");
}

// With no print program anywhere, the editor comes back: its screen, the
// drawing as saved, and a message; the plot file is not left behind.
TEST(PrintScenario, WithoutAPrintProgramTheEditorComesBack) {
  TempDir dir;
  fs::create_directory(dir.file("bin"));
  fs::copy_file(VELMORA_BINARY, dir.file("bin/velmora"));
  write_file(dir.file("small.sch"), SMALL_FILE);
  write_file(dir.file("script.txt"), "key Space\nmenu File > Print Drawing > Total\n");
  const std::string command = "cd " + dir.path() + " && bin/velmora --script script.txt --screenshot out.png small.sch" +
                              " > log.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir.file("log.txt"));
  EXPECT_EQ(plot_file_in(dir.path()), "");
  EXPECT_EQ(read_file(dir.file("small.sch")), SMALL_FILE);
  ScreenImage image;
  ASSERT_TRUE(read_png(dir.file("out.png"), &image));
  ASSERT_EQ(image.width, 640);
  EXPECT_EQ(image.at(0, 18), 3);   // the drawing window's frame is back
  EXPECT_EQ(image.at(85, 99), 3);  // and the line at world y = 1 in it
  EXPECT_EQ(image.at(85, 110), 8);
}

// The companion's page, back as pixels: 72 dpi, so a pixel is a point. The
// plot area is 540 points wide from x = 36 and starts at y = 36.
struct Page {
  ScreenImage image;
  bool dark(double u, double v) const {
    const double k = 540.0 / 1190.0;
    int x = static_cast<int>(36 + u * k), y = static_cast<int>(36 + v * k);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (image.at(x + dx, y + dy) == 0) return true;
    return false;
  }
  int dark_in(int x1, int y1, int x2, int y2) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += image.at(x, y) == 0;
    return n;
  }
};

bool render(const std::string& dir, const std::string& records, Page* page) {
  write_file(dir + "/plot", records);
  std::string command = zorvel_binary() + " --pdf " + dir + "/out.pdf " + dir + "/plot";
  if (std::system(command.c_str()) != 0) return false;
  command = "pdftoppm -r 72 -aa no -aaVector no -png -singlefile " + dir + "/out.pdf " + dir + "/page";
  if (std::system(command.c_str()) != 0) return false;
  return read_png(dir + "/page.png", &page->image);
}

TEST(Companion, RendersTheLinesArcsAndDotsOfAPlotFile) {
  TempDir dir;
  Page page;
  // A line with a dot at its end, and a quarter arc counterclockwise from
  // the right of its centre (600, 800) to the top, radius 200.
  ASSERT_TRUE(render(dir.path(),
                     "LINE\r\n100.000  100.000  1000.000  100.000  2\r\n"
                     "ARC\r\n601.000  801.000  200.000  800.000  800.000  600.000  600.000  0\r\n",
                     &page));
  ASSERT_EQ(page.image.width, 612);
  ASSERT_EQ(page.image.height, 792);
  for (double u : {120.0, 500.0, 980.0}) EXPECT_TRUE(page.dark(u, 100)) << u;
  EXPECT_FALSE(page.dark(500, 150));
  // The arc passes 45 degrees up and right of the centre, not down or left.
  EXPECT_TRUE(page.dark(600 + 141.42, 800 - 141.42));
  EXPECT_FALSE(page.dark(600 - 141.42, 800 + 141.42));
  EXPECT_FALSE(page.dark(600 - 200, 800));
  // The filled dot at (1000, 100) is wider than the line.
  const double k = 540.0 / 1190.0;
  int x = static_cast<int>(36 + 1000 * k), y = static_cast<int>(36 + 100 * k);
  EXPECT_GT(page.dark_in(x - 1, y - 2, x + 1, y - 1), 0);
  EXPECT_EQ(page.dark_in(0, 0, 611, 35), 0);  // nothing in the top margin
}

// The drawing's designation "R1" stands at its right edge: the page holds
// it whole. Its cells run to u = 1190 and v = 743.75 of the plot area
// (s = 1190 / 4), the "1" from u = 1041.25.
TEST(Companion, ADesignationAtTheRightEdgeIsPrintedWhole) {
  TempDir dir;
  write_file(dir.file("small.sch"), SMALL_FILE);
  const std::string command = "cd '" + dir.path() + "' && '" + VELMORA_BINARY +
                              "' print small.sch out.pdf && pdftoppm -r 72 -aa no -aaVector no -png -singlefile "
                              "out.pdf page";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Page page;
  ASSERT_TRUE(read_png(dir.file("page.png"), &page.image));
  const double k = 540.0 / 1190.0;
  auto x = [k](double u) { return static_cast<int>(36 + u * k); };
  auto y = [k](double v) { return static_cast<int>(36 + v * k); };
  EXPECT_GT(page.dark_in(x(1041.25), y(595), x(1190), y(743.75)), 20);  // the "1"
  EXPECT_GT(page.dark_in(x(892.5), y(595), x(1041), y(743.75)), 20);    // the "R"
  EXPECT_EQ(page.dark_in(x(1190) + 2, 0, 611, 791), 0);                // nothing past the plot area
  EXPECT_TRUE(page.dark(300, 0));                                        // the line at the top
}

TEST(Companion, ABadPlotFileIsReportedAndLeftInPlace) {
  TempDir dir;
  const std::string bad = "LINE\r\n1.000  2.000  3.000  4.000  0\r\nCIRCLE\r\n1 2 3\r\n";
  write_file(dir.file("PRA00001"), bad);
  const std::string command =
      zorvel_binary() + " --pdf " + dir.file("out.pdf") + " " + dir.file("PRA00001") + " 2> " + dir.file("err.txt");
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_NE(read_file(dir.file("err.txt")).find("line 3: expected LINE or ARC"), std::string::npos)
      << read_file(dir.file("err.txt"));
  EXPECT_EQ(read_file(dir.file("PRA00001")), bad);
}

// Every file the print program reads or writes, when that fails, is named
// with the system's reason.
TEST(Companion, AFileThatCannotBeReadOrWrittenIsNamedWithTheReason) {
  struct MessageCase {
    const char* words;  // after the program's name, in a folder holding the plot file "plot"
    const char* message;
  };
  const std::string long_name(300, 'a');
  const MessageCase cases[] = {
      {"--pdf missing/out.pdf plot", "zorvel: cannot write missing/out.pdf: No such file or directory\n"},
      {"--svg plot/out.svg plot", "zorvel: cannot write plot/out.svg: Not a directory\n"},
      {"--pdf out.pdf nothing", "zorvel: cannot read the plot file nothing: No such file or directory\n"},
      {"--svg out.svg .", "zorvel: cannot read the plot file .: Is a directory\n"},
      // What is no regular file is refused at once: a FIFO nobody writes
      // would hold the program for good, a device never ends.
      {"--pdf out.pdf pipe", "zorvel: cannot read the plot file pipe: not a regular file\n"},
      {"--svg out.svg zero", "zorvel: cannot read the plot file zero: not a regular file\n"},
      // A file of any size is read in pieces: a gigabyte of zeros is judged
      // by its first word.
      {"--pdf out.pdf huge",
       "zorvel: huge is not a plot file that can be printed (line 1: expected LINE or ARC, found "
       "\"????????????????????\"); it is left in place\n"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.words);
    TempDir dir;
    write_file(dir.file("plot"), "LINE\r\n1.000  2.000  3.000  4.000  0\r\n");
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.file("zero"));
    write_file(dir.file("huge"), "");
    fs::resize_file(dir.file("huge"), 1ull << 30);  // sparse: nothing written
    const std::string command = "cd '" + dir.path() + "' && '" + zorvel_binary() + "' " + c.words + " 2> err.txt";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_EQ(read_file(dir.file("err.txt")), c.message);
    EXPECT_FALSE(file_exists(dir.file("out.pdf")) || file_exists(dir.file("out.svg")));
  }
  // Printing proper: a page name the system refuses, and no editor beside
  // the print program to start again.
  TempDir dir;
  fs::copy_file(zorvel_binary(), dir.file("zorvel"));
  write_file(dir.file("PRB00002"), "LINE\r\n1.000  2.000  3.000  4.000  0\r\n");
  const std::string command = "cd '" + dir.path() + "' && CUPS_SERVER=127.0.0.1:1 ./zorvel PRB00002 " + long_name +
                              ".sch 2> err.txt";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_EQ(read_file(dir.file("err.txt")),
            "zorvel: cannot make " + long_name + ".pdf: File name too long; nothing was printed\n"
            "zorvel: cannot start the editor " + dir.path() + "/velmora again: No such file or directory\n");
  EXPECT_TRUE(file_exists(dir.file("PRB00002")));  // kept for another try
}

// Printing proper: the page goes to the spooler when there is one (here
// there is none, so it is kept), the plot file goes, and the editor beside
// the program is started again with the schematic.
TEST(Companion, PrintsDeletesThePlotAndStartsTheEditorAgain) {
  TempDir dir;
  fs::create_directory(dir.file("bin"));
  fs::copy_file(zorvel_binary(), dir.file("bin/zorvel"));
  make_executable(dir.file("bin/velmora"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > restarted.txt\n");
  write_file(dir.file("PRB00002"), "LINE\r\n1.000  2.000  3.000  4.000  0\r\n");
  const std::string command = "cd " + dir.path() + " && PATH=/nonexistent " + dir.file("bin/zorvel") +
                              " PRB00002 small.sch 2> err.txt";
  EXPECT_EQ(std::system(command.c_str()), 0) << read_file(dir.file("err.txt"));
  EXPECT_EQ(read_file(dir.file("restarted.txt")), "small.sch\n");
  EXPECT_FALSE(file_exists(dir.file("PRB00002")));
  // Named after the schematic even though no file of that name was saved.
  EXPECT_TRUE(file_exists(dir.file("small.pdf")));
  EXPECT_FALSE(file_exists(dir.file("PRB00002.pdf")));
  EXPECT_NE(read_file(dir.file("err.txt")).find("kept as " + fs::canonical(dir.path()).string() + "/small.pdf"),
            std::string::npos)
      << read_file(dir.file("err.txt"));
}

// --- Printing proper: the page named after the schematic, no shell and no
// other program, no print server, and what the editor hears afterwards.

// A folder with the print program in bin/ beside a stand-in editor that
// records its arguments and what the print program told it, and in fake/
// programs a shell would find (none of them may run).
struct PrintFolder {
  TempDir dir;
  PrintFolder() {
    fs::create_directory(dir.file("bin"));
    fs::create_directory(dir.file("fake"));
    fs::copy_file(zorvel_binary(), dir.file("bin/zorvel"));
    // The stand-in also notes the signals it was started with ignored.
    make_executable(dir.file("bin/velmora"),
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" > restarted.txt\nprintf '%s' \"$VELMORA_PRINT_RESULT\" > result.txt\n"
                    "printf '%s' \"$VELMORA_INTEGER_SCALE\" > scaling.txt\n"
                    "while read -r key value; do [ \"$key\" = SigIgn: ] && printf '%s' \"$value\" > ignored.txt; done "
                    "< /proc/$$/status\ntrue\n");
    for (const char* program : {"sh", "bash", "lp", "lpr", "lpstat", "cancel"})
      make_executable(dir.file(std::string("fake/") + program), "#!/bin/sh\necho \"$0\" >> \"" + dir.file("ran.txt") + "\"\n");
  }
  // The print program as the editor starts it, with the plot file PRB00002
  // (holding plot);
  // variables such as "LPDEST=NAME" go into its environment.
  std::string plot = "LINE\r\n100.000  100.000  1000.000  100.000  2\r\n";
  int print(const std::string& schematic, const std::string& server, const std::string& variables = "") {
    return std::system(("cd '" + dir.path() + "' && " + command(schematic, server, variables)).c_str());
  }
  std::string command(const std::string& schematic, const std::string& server, const std::string& variables = "") {
    write_file(dir.file("PRB00002"), plot);
    return "env -u LPDEST -u PRINTER " + variables + " CUPS_SERVER='" + server + "' PATH='" + dir.file("fake") +
           "' bin/zorvel PRB00002 '" + schematic + "' 2> err.txt";
  }
  // Whether the editor was started again with SIGPIPE ignored.
  bool editor_ignores_sigpipe() const {
    return (std::stoull(read_file(dir.file("ignored.txt")), nullptr, 16) >> (SIGPIPE - 1)) & 1;
  }
  std::string err() const { return read_file(dir.file("err.txt")); }
  bool is_pdf(const std::string& name) const { return read_file(dir.file(name)).compare(0, 5, "%PDF-") == 0; }
  // A page kept here, by the full path the print program names it with.
  std::string kept(const std::string& name) const { return fs::canonical(dir.path()).string() + "/" + name; }
};

// Its own options answer and end; a mistyped one prints nothing and never
// starts the editor (the stand-in editor would note it in restarted.txt).
TEST(Companion, HelpVersionAndUnknownOptionsStartNothing) {
  struct OptionCase {
    const char* words;
    int status;
    const char* out;  // the start of what it prints on its standard output
    const char* err;  // found in what it prints on its standard error
  };
  const OptionCase cases[] = {
      {"--help", 0, "usage: zorvel PLOTFILE [SCHEMATIC]\n", ""},
      {"-h", 0, "usage: zorvel PLOTFILE [SCHEMATIC]\n", ""},
      {"--version", 0, "zorvel " VELMORA_VERSION "\n", ""},
      {"--pfd out.pdf plot", 2, "", "zorvel: unknown option '--pfd'\nusage: zorvel PLOTFILE [SCHEMATIC]\n"},
      {"", 2, "", "usage: zorvel PLOTFILE [SCHEMATIC]\n"},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.words);
    PrintFolder folder;
    const std::string command = "cd '" + folder.dir.path() + "' && bin/zorvel " + c.words + " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status);
    EXPECT_EQ(read_file(folder.dir.file("out.txt")).compare(0, strlen(c.out), c.out), 0)
        << read_file(folder.dir.file("out.txt"));
    EXPECT_NE(folder.err().find(c.err), std::string::npos) << folder.err();
    EXPECT_FALSE(file_exists(folder.dir.file("restarted.txt")));
  }
}

// A plot file that cannot be read (here a FIFO, which is refused at once)
// prints nothing: the editor comes back and is told why.
TEST(Companion, APlotFileThatCannotBeReadIsSaidToTheEditor) {
  PrintFolder folder;
  write_file(folder.dir.file("small.sch"), SMALL_FILE);
  ASSERT_EQ(mkfifo(folder.dir.file("PRB00003").c_str(), 0600), 0);
  const std::string command = "cd '" + folder.dir.path() + "' && CUPS_SERVER=127.0.0.1:1 bin/zorvel PRB00003 small.sch 2> err.txt";
  EXPECT_EQ(std::system(command.c_str()), 0) << folder.err();
  EXPECT_EQ(folder.err(), "zorvel: cannot read the plot file PRB00003: not a regular file\n");
  EXPECT_EQ(read_file(folder.dir.file("result.txt")), "unprinted\ncannot read the plot file PRB00003: not a regular file\n");
  EXPECT_EQ(read_file(folder.dir.file("restarted.txt")), "small.sch\n");
  EXPECT_FALSE(file_exists(folder.dir.file("small.pdf")));
  EXPECT_TRUE(file_exists(folder.dir.file("PRB00003")));
}

// A port on the loopback that takes connections and never answers.
struct SilentServer {
  int fd = -1;
  int port = 0;
  SilentServer() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 8) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port = ntohs(address.sin_port);
  }
  ~SilentServer() { close(fd); }
};

TEST(Companion, WithoutAPrintServerThePageIsKeptAndNothingElseRuns) {
  SilentServer silent;
  ASSERT_NE(silent.port, 0);
  const std::string servers[] = {"127.0.0.1:1", "/nonexistent/print.sock", "127.0.0.1:" + std::to_string(silent.port)};
  for (const std::string& server : servers) {
    SCOPED_TRACE(server);
    PrintFolder folder;
    write_file(folder.dir.file("small.sch"), SMALL_FILE);
    EXPECT_EQ(folder.print("small.sch", server), 0) << folder.err();
    EXPECT_NE(folder.err().find("no print server answers"), std::string::npos) << folder.err();
    EXPECT_NE(folder.err().find("kept as " + folder.kept("small.pdf")), std::string::npos) << folder.err();
    EXPECT_TRUE(folder.is_pdf("small.pdf"));
    EXPECT_FALSE(file_exists(folder.dir.file("PRB00002")));
    EXPECT_EQ(read_file(folder.dir.file("restarted.txt")), "small.sch\n");
    EXPECT_EQ(read_file(folder.dir.file("result.txt")), "unanswered\n" + folder.kept("small.pdf") + "\n");
    EXPECT_FALSE(file_exists(folder.dir.file("ran.txt"))) << read_file(folder.dir.file("ran.txt"));
  }
}

// A print server on the loopback (tests/support/fake_print_server.py) that
// records what it is sent and ends by itself.
struct FakePrintServer {
  TempDir dir;
  std::string port;
  explicit FakePrintServer(const char* mode) {
    const std::string command = "python3 '" + std::string(VELMORA_SOURCE_DIR) + "/tests/support/fake_print_server.py' '" +
                                dir.path() + "' " + mode + " > /dev/null 2>&1 &";
    if (std::system(command.c_str()) != 0) return;
    for (int i = 0; i < 200 && port.empty(); ++i) {
      usleep(50000);
      port = read_file(dir.file("port"));
    }
  }
  ~FakePrintServer() { write_file(dir.file("stop"), ""); }
};

// The result a refused job hands the editor: the reason as the message
// gives it, without its parentheses.
std::string refused_result(const PrintFolder& folder, const std::string& printer, const std::string& reason) {
  return "refused\n" + printer + "\n" + folder.kept("small.pdf") + "\n" + reason.substr(1, reason.size() - 2) + "\n";
}

// What a real scheduler cannot be made to do: answer the job only after
// the print program has stopped waiting, or go away while the job's
// document is on its way. Either is a job not taken, with the system's
// reason; the page stays and the editor comes back.
TEST(Companion, ASlowOrVanishingServerLeavesThePageWithTheReason) {
  struct ServerCase {
    const char* mode;
    const char* requests;  // the operations the server saw
    const char* reason;
  };
  const ServerCase cases[] = {
      {"slow", "4001\n000b\n0002\n", "(Connection timed out)"},
      {"hangup", "4001\n000b\nhung up\n", "(Broken pipe)"},
  };
  for (const ServerCase& c : cases) {
    SCOPED_TRACE(c.mode);
    FakePrintServer server(c.mode);
    ASSERT_NE(server.port, "");
    PrintFolder folder;
    // A page of some size: the server takes a request of more than 1000
    // bytes for the job's document.
    folder.plot.clear();
    for (int i = 0; i < 300; ++i)
      folder.plot += "LINE\r\n" + std::to_string(i * 3) + ".000  0.000  " + std::to_string(1189 - i) + ".000  " +
                     std::to_string(i * 5) + ".000  0\r\n";
    write_file(folder.dir.file("small.sch"), SMALL_FILE);
    EXPECT_EQ(folder.print("small.sch", "127.0.0.1:" + server.port), 0) << folder.err();
    EXPECT_EQ(read_file(server.dir.file("requests")), c.requests);
    EXPECT_EQ(read_file(folder.dir.file("result.txt")), refused_result(folder, "Office", c.reason));
    EXPECT_NE(folder.err().find("the printer Office did not take the drawing " + std::string(c.reason) +
                                "; it is kept as " + folder.kept("small.pdf")),
              std::string::npos)
        << folder.err();
    EXPECT_TRUE(folder.is_pdf("small.pdf"));
    EXPECT_EQ(read_file(folder.dir.file("restarted.txt")), "small.sch\n");
    EXPECT_FALSE(folder.editor_ignores_sigpipe());
    EXPECT_FALSE(file_exists(folder.dir.file("PRB00002")));
    EXPECT_FALSE(file_exists(folder.dir.file("ran.txt")));
  }
}

// With no printer named, what a real scheduler cannot be made to send:
// bytes that are no answer, or a connection closed on the question for the
// default printer. The server is there and answered with an error, which
// is said with the system's reason; it is no server that does not answer.
TEST(Companion, AServerThatAnswersGarbageOrHangsUpAnsweredWithAnError) {
  struct ServerCase {
    const char* mode;
    const char* reason;
  };
  const ServerCase cases[] = {
      {"garbage", "the print server's answer could not be read"},
      {"hangup-at-once", "Broken pipe"},
  };
  for (const ServerCase& c : cases) {
    SCOPED_TRACE(c.mode);
    FakePrintServer server(c.mode);
    ASSERT_NE(server.port, "");
    PrintFolder folder;
    write_file(folder.dir.file("small.sch"), SMALL_FILE);
    EXPECT_EQ(folder.print("small.sch", "127.0.0.1:" + server.port), 0) << folder.err();
    EXPECT_NE(read_file(server.dir.file("requests")).find(c.mode), std::string::npos);
    EXPECT_EQ(read_file(folder.dir.file("result.txt")),
              "failed\n" + folder.kept("small.pdf") + "\n" + c.reason + "\n");
    EXPECT_EQ(folder.err(), "zorvel: the print server answered with an error (" + std::string(c.reason) +
                                "); the drawing is kept as " + folder.kept("small.pdf") + "\n");
    EXPECT_TRUE(folder.is_pdf("small.pdf"));
    EXPECT_EQ(read_file(folder.dir.file("restarted.txt")), "small.sch\n");
  }
}

// NAME.pdf after the schematic, then NAME-2.pdf, NAME-3.pdf: a page kept
// before is never written over. Without a saved schematic the plot file
// names the page.
TEST(Companion, ThePageIsNamedAfterTheSchematicAndNeverOverwritten) {
  PrintFolder folder;
  write_file(folder.dir.file("BOARD.SCH"), SMALL_FILE);
  write_file(folder.dir.file("BOARD.pdf"), "the user's own");
  const char* expected[] = {"BOARD-2.pdf", "BOARD-3.pdf"};
  for (const char* pdf : expected) {
    ASSERT_EQ(folder.print("BOARD.SCH", "127.0.0.1:1"), 0) << folder.err();
    EXPECT_TRUE(folder.is_pdf(pdf)) << pdf;
    EXPECT_EQ(read_file(folder.dir.file("result.txt")), "unanswered\n" + folder.kept(pdf) + "\n");
  }
  EXPECT_EQ(read_file(folder.dir.file("BOARD.pdf")), "the user's own");
  ASSERT_EQ(folder.print("", "127.0.0.1:1"), 0) << folder.err();
  EXPECT_TRUE(folder.is_pdf("PRB00002.pdf"));
  EXPECT_EQ(read_file(folder.dir.file("restarted.txt")), "\n");  // no schematic to come back to
}

// A schematic whose name looks like an option comes back: the print program
// ends the options before it, and the editor takes "--" as their end.
TEST(Companion, ASchematicNamedLikeAnOptionComesBack) {
  PrintFolder folder;
  write_file(folder.dir.file("--x.sch"), SMALL_FILE);
  ASSERT_EQ(folder.print("--x.sch", "127.0.0.1:1"), 0) << folder.err();
  EXPECT_EQ(read_file(folder.dir.file("restarted.txt")), "--\n--x.sch\n");
  EXPECT_TRUE(folder.is_pdf("--x.pdf"));

  ASSERT_EQ(run_in_process(folder.dir.path(), "key Space\n", {"--", "--x.sch"}), 0);
  EXPECT_STREQ(current_file_name, "--x.sch");
  EXPECT_EQ(screen_pixel(85, 99), 3);  // the line at world y = 1 is drawn
  // Without the "--" the name is an unknown option, as before.
  EXPECT_EQ(run_velmora(folder.dir.path(), "key Space\n", {"--x.sch"}), 2);
}

// The whole way: the editor prints through ZORVEL.EXE in the current
// folder, which is the companion, and the companion starts the editor
// beside it again with the schematic and where the page went.
TEST(PrintScenario, TheEditorPrintsThroughTheCompanionAndIsStartedAgain) {
  PrintFolder folder;
  write_file(folder.dir.file("--x.sch"), SMALL_FILE);
  fs::create_symlink("bin/zorvel", folder.dir.file("ZORVEL.EXE"));
  setenv("CUPS_SERVER", "127.0.0.1:1", 1);
  std::string output;
  // --integer-scale too comes back, though the editor is started again
  // with the schematic alone.
  const int status = run_velmora(folder.dir.path(), "key Space\nmenu File > Print Drawing > Total\n",
                                 {"--integer-scale", "--", "--x.sch"}, &output);
  unsetenv("CUPS_SERVER");
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(read_file(folder.dir.file("restarted.txt")), "--\n--x.sch\n");
  EXPECT_EQ(read_file(folder.dir.file("scaling.txt")), "1");
  EXPECT_EQ(read_file(folder.dir.file("result.txt")), "unanswered\n" + folder.kept("--x.pdf") + "\n");
  EXPECT_TRUE(folder.is_pdf("--x.pdf"));
  EXPECT_EQ(plot_file_in(folder.dir.path()), "");
  EXPECT_EQ(read_file(folder.dir.file("--x.sch")), SMALL_FILE);
}

// Saved as amp, the page is amp.pdf whatever case the name was typed in and
// whatever case the file system keeps the schematic in; a second print
// gives amp-2.pdf; no page is ever named after the plot file.
TEST(PrintScenario, ThePageIsNamedAfterTheSchematicInEveryCase) {
  struct NameCase {
    const char* typed;     // at Save Diagram; empty: the schematic is opened from the command line
    const char* on_disk;   // the schematic as the folder holds it
    const char* opened;    // the name the editor was given
    const char* page;
  };
  const NameCase cases[] = {
      {"amp", "AMP.SCH", "", "amp"},
      {"Amp", "AMP.SCH", "", "Amp"},
      {"AMP", "AMP.SCH", "", "AMP"},
      {"", "amp.sch", "AMP.SCH", "AMP"},
      {"", "Amp.Sch", "amp.sch", "amp"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + c.on_disk + " " + c.opened);
    PrintFolder folder;
    fs::create_symlink("bin/zorvel", folder.dir.file("ZORVEL.EXE"));
    std::string script = "key Space\n";
    std::vector<std::string> args;
    if (*c.typed) {
      script += "menu Entities > Draw > Line\nwclick 1 1\nwclick 3 1\nkey Esc\nmenu File > Save Diagram\ntype " +
                std::string(c.typed) + "\nkey Enter\nkey y\n";
    } else {
      write_file(folder.dir.file(c.on_disk), SMALL_FILE);
      args = {c.opened};
    }
    script += "menu File > Print Drawing > Total\n";
    setenv("CUPS_SERVER", "127.0.0.1:1", 1);
    std::string output;
    ASSERT_EQ(run_velmora(folder.dir.path(), script, args, &output), 0) << output;
    const std::string page = std::string(c.page) + ".pdf";
    EXPECT_TRUE(folder.is_pdf(page)) << output;
    EXPECT_EQ(read_file(folder.dir.file("result.txt")), "unanswered\n" + folder.kept(page) + "\n");
    // The editor comes back on the name it printed, the schematic kept in its case.
    const std::string printed = *c.typed ? std::string(c.typed) + ".sch" : c.opened;
    EXPECT_EQ(read_file(folder.dir.file("restarted.txt")), printed + "\n");
    EXPECT_TRUE(file_exists(folder.dir.file(c.on_disk)));
    // Again: the first page stays, the second takes the next name.
    ASSERT_EQ(run_velmora(folder.dir.path(), "key Space\nmenu File > Print Drawing > Total\n", {printed}, &output), 0)
        << output;
    unsetenv("CUPS_SERVER");
    EXPECT_TRUE(folder.is_pdf(std::string(c.page) + "-2.pdf"));
    EXPECT_TRUE(folder.is_pdf(page));
    for (const auto& entry : fs::directory_iterator(folder.dir.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_NE(name.compare(0, 2, "PR"), 0) << name;  // neither a plot file left nor a page named after one
    }
  }
}

// Back in the editor after a print, a box says where the drawing went; it
// closes to the very screen a run without a print shows.
struct ResultCase {
  const char* what;
  std::string value;
  std::vector<std::string> lines;  // none: no box
};

std::vector<int> whole_screen() {
  std::vector<int> pixels;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pixels.push_back(screen_pixel(x, y));
  return pixels;
}

TEST(PrintScenario, TheEditorSaysWhereThePrintedDrawingWent) {
  TempDir dir;
  write_file(dir.file("small.sch"), SMALL_FILE);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n", {"small.sch"}), 0);
  const std::vector<int> plain = whole_screen();
  const ResultCase cases[] = {
      {"printed", "printed\nOffice\n", {"The drawing went to printer", "Office."}},
      {"kept", "kept\n/home/ann/Velmora/small.pdf\n",
       {"No printer is set up, so the drawing", "was kept as", "/home/ann/Velmora/small.pdf"}},
      {"unanswered", "unanswered\n/home/ann/Velmora/small.pdf\n",
       {"The print server does not answer,", "so the drawing was kept as", "/home/ann/Velmora/small.pdf"}},
      {"failed", "failed\n/home/ann/Velmora/small.pdf\nUnauthorized\n",
       {"The print server answered with an", "error, so the drawing was kept as", "/home/ann/Velmora/small.pdf",
        "The server said: Unauthorized"}},
      {"refused", "refused\nOffice\n/home/ann/Velmora/small-2.pdf\n",
       {"Printer Office did not take", "the drawing. It was kept as", "/home/ann/Velmora/small-2.pdf"}},
      // The server's reason, broken at blanks into the box's width.
      {"refused with a reason",
       "refused\nOffice\n/home/ann/Velmora/small-2.pdf\nDestination \"Office\" is not accepting jobs. Out of toner\n",
       {"/home/ann/Velmora/small-2.pdf", "The printer said: Destination \"Office\"",
        "is not accepting jobs. Out of toner"}},
      // A long path in lines of the box's width, broken after a folder; a
      // longer one keeps its end.
      {"long path", "kept\n/home/ann/Drawings of the second workshop/amplifiers/small.pdf\n",
       {"was kept as", "/home/ann/Drawings of the second ", "workshop/amplifiers/small.pdf"}},
      {"longer path", "kept\n/" + std::string(200, 'a') + "/small.pdf\n",
       {"was kept as", "..." + std::string(37, 'a'), std::string(30, 'a') + "/small.pdf"}},
      // No page made: why, as the print program said it.
      {"unprinted", "unprinted\ncannot write /home/ann/Velmora/amp.pdf: the disk is full\n",
       {"Nothing was printed:", "cannot write /home/ann/Velmora/amp.pdf:", "the disk is full"}},
      {"control characters", "printed\nOff\033ice\n", {"Off?ice."}},
      {"not a result", "printed Office", {}},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("VELMORA_PRINT_RESULT", c.value.c_str(), 1);
    ASSERT_EQ(run_in_process(dir.path(), "key Space\n", {"small.sch"}), 0);
    EXPECT_EQ(getenv("VELMORA_PRINT_RESULT"), nullptr);  // said once
    for (const std::string& line : c.lines) EXPECT_TRUE(screen_contains(line)) << line;
    const std::vector<int> shown = whole_screen();
    if (c.lines.empty()) {
      EXPECT_EQ(shown, plain);
      continue;
    }
    // The box stands in the middle of the screen, over the drawing window.
    int changed = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (shown[y * 640 + x] != plain[y * 640 + x]) {
          ++changed;
          outside += y < 100 || y > 380 || x < 40 || x > 600;
        }
    EXPECT_GT(changed, 2000);
    EXPECT_EQ(outside, 0);
    setenv("VELMORA_PRINT_RESULT", c.value.c_str(), 1);
    ASSERT_EQ(run_in_process(dir.path(), "key Space\nkey Enter\n", {"small.sch"}), 0);
    EXPECT_EQ(whole_screen(), plain);
  }
  unsetenv("VELMORA_PRINT_RESULT");
}

// SVG beside PDF: the same page drawn by the same calls. Both are turned
// into grey pixels at 144 dpi and every dark pixel of one must have a dark
// pixel of the other close by.
struct GreyPage {
  int width = 0, height = 0;
  std::vector<uint8_t> grey;
  bool dark(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && grey[y * width + x] < 128; }
};

bool read_pgm(const std::string& path, GreyPage* page) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> page->width >> page->height >> maximum;
  in.get();
  if (magic != "P5" || maximum != 255 || page->width <= 0 || page->height <= 0) return false;
  page->grey.resize(static_cast<size_t>(page->width) * page->height);
  in.read(reinterpret_cast<char*>(page->grey.data()), static_cast<std::streamsize>(page->grey.size()));
  return static_cast<bool>(in);
}

// The dark pixels of a that have no dark pixel of b within two pixels.
int strays(const GreyPage& a, const GreyPage& b, int* dark) {
  int n = 0;
  *dark = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!a.dark(x, y)) continue;
      ++*dark;
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2 && !near; ++dx) near = b.dark(x + dx, y + dy);
      n += !near;
    }
  return n;
}

void expect_same_picture(const std::string& dir, const std::string& pdf, const std::string& svg) {
  ASSERT_EQ(read_file(dir + "/" + svg).compare(0, 5, "<?xml"), 0);
  ASSERT_EQ(std::system(("xmllint --noout '" + dir + "/" + svg + "'").c_str()), 0);
  ASSERT_EQ(std::system(("cd '" + dir + "' && pdftoppm -r 144 -gray -singlefile '" + pdf + "' from-pdf").c_str()), 0);
  ASSERT_EQ(std::system(("cd '" + dir + "' && rsvg-convert --dpi-x 144 --dpi-y 144 -b white -o from-svg.png '" + svg +
                         "' && convert from-svg.png -colorspace Gray -depth 8 from-svg.pgm")
                            .c_str()),
            0);
  GreyPage a, b;
  ASSERT_TRUE(read_pgm(dir + "/from-pdf.pgm", &a));
  ASSERT_TRUE(read_pgm(dir + "/from-svg.pgm", &b));
  ASSERT_EQ(a.width, 1224);
  ASSERT_EQ(a.height, 1584);
  ASSERT_EQ(b.width, a.width);
  ASSERT_EQ(b.height, a.height);
  int dark_a = 0, dark_b = 0;
  EXPECT_EQ(strays(a, b, &dark_a), 0);
  EXPECT_EQ(strays(b, a, &dark_b), 0);
  EXPECT_GT(dark_a, 500);
  EXPECT_NEAR(dark_b, dark_a, dark_a / 4);
}

TEST(Companion, TheSvgShowsThePictureOfThePdf) {
  TempDir dir;
  write_file(dir.file("plot"),
             "LINE\r\n100.000  100.000  1000.000  100.000  2\r\n"
             "ARC\r\n601.000  801.000  200.000  800.000  800.000  600.000  600.000  0\r\n"
             "ARC\r\n301.000  1201.000  100.000  400.000  1200.000  400.000  1200.000  0\r\n");
  for (const char* format : {"pdf", "svg"}) {
    const std::string command = zorvel_binary() + " --" + format + " " + dir.file(std::string("out.") + format) + " " +
                                dir.file("plot");
    ASSERT_EQ(std::system(command.c_str()), 0) << format;
  }
  expect_same_picture(dir.path(), "out.pdf", "out.svg");
  const std::string svg = read_file(dir.file("out.svg"));
  EXPECT_NE(svg.find("width=\"612pt\""), std::string::npos);
  EXPECT_NE(svg.find("height=\"792pt\""), std::string::npos);
}

TEST(Conversions, PrintWritesSvgForAnSvgName) {
  TempDir dir;
  write_file(dir.file("small.sch"), SMALL_FILE);
  for (const char* out : {"out.pdf", "out.SVG"}) {
    const std::string command = "cd '" + dir.path() + "' && '" + VELMORA_BINARY + "' print small.sch " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << out;
  }
  EXPECT_EQ(read_file(dir.file("out.pdf")).compare(0, 5, "%PDF-"), 0);
  EXPECT_FALSE(file_exists(dir.file("out.SVG.plot")));
  expect_same_picture(dir.path(), "out.pdf", "out.SVG");
}

// --- Against a real print server: a scheduler of the test's own, with
// queues that write their jobs to files.

#define START_SCHEDULER(scheduler, ...)                                                             \
  if (scheduler_program().empty())                                                                 \
    GTEST_SKIP() << "cupsd is not installed (the cups package): there is no real print server to " \
                    "print to";                                                                    \
  PrintScheduler scheduler{__VA_ARGS__};                                                          \
  {                                                                                                \
    std::string why;                                                                               \
    ASSERT_TRUE(scheduler.running(&why)) << why;                                                   \
  }

std::vector<std::string> pdfs_in(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".pdf") found.push_back(entry.path().filename().string());
  return found;
}

// Print Drawing > Total in the editor, over the scheduler's socket and over
// TCP: the job reaches the default queue titled with the drawing's file
// name, its file holds the page the editor draws, no page stays behind, and
// the editor comes back (with the usual signal handling) to a box that says
// where the drawing went.
TEST(RealPrintServer, TheEditorsPrintReachesTheDefaultQueue) {
  START_SCHEDULER(scheduler);
  ASSERT_TRUE(scheduler.add_queue("Drafting", true)) << scheduler.log();
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  const std::string servers[] = {scheduler.socket_address(), scheduler.tcp_address()};
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(servers[n]);
    PrintFolder folder;
    write_file(folder.dir.file("EXAMPLE.SCH"), read_file(std::string(VELMORA_SOURCE_DIR) + "/library/EXAMPLE.SCH"));
    fs::create_symlink("bin/zorvel", folder.dir.file("ZORVEL.EXE"));
    setenv("CUPS_SERVER", servers[n].c_str(), 1);
    std::string output;
    const int status =
        run_velmora(folder.dir.path(), "key Space\nmenu File > Print Drawing > Total\n", {"EXAMPLE.SCH"}, &output);
    unsetenv("CUPS_SERVER");
    ASSERT_EQ(status, 0) << output;
    const std::string result = read_file(folder.dir.file("result.txt"));
    EXPECT_EQ(result, "printed\nDrafting\n") << output;
    EXPECT_EQ(pdfs_in(folder.dir.path()), std::vector<std::string>{});
    EXPECT_EQ(plot_file_in(folder.dir.path()), "");
    EXPECT_EQ(read_file(folder.dir.file("restarted.txt")), "EXAMPLE.SCH\n");
    EXPECT_FALSE(folder.editor_ignores_sigpipe());

    const std::string job = scheduler.wait_for_job(n + 1);
    ASSERT_NE(job, "") << scheduler.log();
    EXPECT_EQ(read_file(scheduler.jobs() + "/" + std::to_string(n + 1) + ".title"), "EXAMPLE.SCH");
    fs::copy_file(job, folder.dir.file("job.pdf"));
    const std::string command = "cd '" + folder.dir.path() + "' && '" + VELMORA_BINARY + "' print EXAMPLE.SCH drawn.svg";
    ASSERT_EQ(std::system(command.c_str()), 0);
    expect_same_picture(folder.dir.path(), "job.pdf", "drawn.svg");

    setenv("VELMORA_PRINT_RESULT", result.c_str(), 1);
    ASSERT_EQ(run_in_process(folder.dir.path(), "key Space\n", {"EXAMPLE.SCH"}), 0);
    EXPECT_TRUE(screen_contains("The drawing went to printer"));
    EXPECT_TRUE(screen_contains("Drafting."));
  }
  unsetenv("VELMORA_PRINT_RESULT");
}

// The queue is LPDEST's, else PRINTER's, else the server's default; a
// server without one keeps the page.
TEST(RealPrintServer, TheQueueComesFromTheVariablesThenTheServer) {
  START_SCHEDULER(scheduler);
  ASSERT_TRUE(scheduler.add_queue("Drafting", false)) << scheduler.log();
  ASSERT_TRUE(scheduler.add_queue("Plotter", false)) << scheduler.log();
  PrintFolder folder;
  write_file(folder.dir.file("small.sch"), SMALL_FILE);
  ASSERT_EQ(folder.print("small.sch", scheduler.socket_address()), 0) << folder.err();
  EXPECT_EQ(read_file(folder.dir.file("result.txt")), "kept\n" + folder.kept("small.pdf") + "\n");
  EXPECT_NE(folder.err().find("no default printer is set up; the drawing is kept as " + folder.kept("small.pdf")),
            std::string::npos)
      << folder.err();
  ASSERT_TRUE(folder.is_pdf("small.pdf"));
  fs::remove(folder.dir.file("small.pdf"));

  ASSERT_TRUE(scheduler.admin("lpadmin -d Drafting"));
  struct DestinationCase {
    const char* variables;
    const char* queue;
  };
  const DestinationCase cases[] = {
      {"", "Drafting"},
      {"LPDEST=Plotter", "Plotter"},
      {"PRINTER=Plotter", "Plotter"},
      {"LPDEST=Plotter PRINTER=Drafting", "Plotter"},
      {"LPDEST=Plotter/draft", "Plotter"},  // an instance prints on its queue
      {"PRINTER=lp", "Drafting"},           // the name of no printer in particular
  };
  int job = 0;
  for (const DestinationCase& c : cases) {
    SCOPED_TRACE(c.variables);
    ASSERT_EQ(folder.print("small.sch", scheduler.socket_address(), c.variables), 0) << folder.err();
    EXPECT_EQ(read_file(folder.dir.file("result.txt")), std::string("printed\n") + c.queue + "\n") << folder.err();
    EXPECT_EQ(pdfs_in(folder.dir.path()), std::vector<std::string>{});
    ASSERT_NE(scheduler.wait_for_job(++job), "") << scheduler.log();
    std::string queued;
    ASSERT_TRUE(scheduler.admin("lpstat -W completed -o " + std::string(c.queue), &queued));
    EXPECT_NE(queued.find(std::string(c.queue) + "-" + std::to_string(job) + " "), std::string::npos) << queued;
  }
}

// A queue that rejects jobs, a stopped queue, a queue that does not exist:
// the page is kept and the message gives the scheduler's reason; no job
// waits in any queue.
TEST(RealPrintServer, ARefusedJobKeepsThePageWithTheSchedulersReason) {
  START_SCHEDULER(scheduler);
  ASSERT_TRUE(scheduler.add_queue("Drafting", true)) << scheduler.log();
  struct RefusalCase {
    const char* what;
    const char* before;  // what the queue is made to do
    const char* after;   // and undone
    const char* variables;
    const char* printer;
    const char* reason;
  };
  const RefusalCase cases[] = {
      {"rejecting", "cupsreject Drafting", "cupsaccept Drafting", "", "Drafting",
       "(Destination \"Drafting\" is not accepting jobs. Rejecting Jobs)"},
      {"rejecting with a reason", "cupsreject -r 'Out of toner' Drafting", "cupsaccept Drafting", "", "Drafting",
       "(Destination \"Drafting\" is not accepting jobs. Out of toner)"},
      {"stopped", "cupsdisable Drafting", "cupsenable Drafting", "", "Drafting", "(Paused)"},
      {"stopped with a reason", "cupsdisable -r 'Paper jam' Drafting", "cupsenable Drafting", "", "Drafting",
       "(Paper jam)"},
      {"no such queue", "true", "true", "LPDEST=Nowhere", "Nowhere", "(The printer or class does not exist.)"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(scheduler.admin(c.before));
    PrintFolder folder;
    write_file(folder.dir.file("small.sch"), SMALL_FILE);
    EXPECT_EQ(folder.print("small.sch", scheduler.tcp_address(), c.variables), 0) << folder.err();
    EXPECT_EQ(read_file(folder.dir.file("result.txt")), refused_result(folder, c.printer, c.reason));
    EXPECT_NE(folder.err().find("the printer " + std::string(c.printer) + " did not take the drawing " + c.reason +
                                "; it is kept as " + folder.kept("small.pdf")),
              std::string::npos)
        << folder.err();
    EXPECT_TRUE(folder.is_pdf("small.pdf"));
    EXPECT_EQ(read_file(folder.dir.file("restarted.txt")), "small.sch\n");
    std::string queued;
    EXPECT_TRUE(scheduler.admin("lpstat -W all -o", &queued));
    EXPECT_EQ(queued, "");
    ASSERT_TRUE(scheduler.admin(c.after));
  }
}

// A printer is set up, and then the scheduler is stopped: that is a server
// that does not answer (not "no printer is set up"), whether the printer
// is the server's default or named; the box says so with the page's full
// path.
TEST(RealPrintServer, AStoppedServerDoesNotAnswerThoughAPrinterIsSetUp) {
  std::string socket, tcp;
  {
    START_SCHEDULER(scheduler);
    ASSERT_TRUE(scheduler.add_queue("Drafting", true)) << scheduler.log();
    socket = scheduler.socket_address();
    tcp = scheduler.tcp_address();
    PrintFolder folder;
    write_file(folder.dir.file("small.sch"), SMALL_FILE);
    ASSERT_EQ(folder.print("small.sch", tcp), 0) << folder.err();
    ASSERT_EQ(read_file(folder.dir.file("result.txt")), "printed\nDrafting\n") << folder.err();
  }
  for (const std::string& server : {socket, tcp}) {
    for (const char* variables : {"", "LPDEST=Drafting"}) {
      SCOPED_TRACE(server + " " + variables);
      PrintFolder folder;
      write_file(folder.dir.file("small.sch"), SMALL_FILE);
      EXPECT_EQ(folder.print("small.sch", server, variables), 0) << folder.err();
      const std::string kept = folder.kept("small.pdf");
      EXPECT_EQ(read_file(folder.dir.file("result.txt")), "unanswered\n" + kept + "\n");
      EXPECT_EQ(folder.err(), "zorvel: no print server answers; the drawing is kept as " + kept + "\n");
      EXPECT_TRUE(folder.is_pdf("small.pdf"));
      setenv("VELMORA_PRINT_RESULT", read_file(folder.dir.file("result.txt")).c_str(), 1);
      ASSERT_EQ(run_in_process(folder.dir.path(), "key Space\n", {"small.sch"}), 0);
      EXPECT_TRUE(screen_contains("The print server does not answer,"));
      EXPECT_TRUE(screen_contains("so the drawing was kept as"));
      EXPECT_TRUE(screen_contains(kept.substr(0, 40)));
      EXPECT_FALSE(screen_contains("No printer is set up"));
    }
  }
  unsetenv("VELMORA_PRINT_RESULT");
}

// A scheduler that wants a password for every request answers the question
// for the default printer with an error: said with its reason, the page
// kept.
TEST(RealPrintServer, AServerThatAnswersTheDefaultWithAnErrorIsSaidToHaveAnswered) {
  START_SCHEDULER(scheduler, "<Location />\n  AuthType Basic\n  Require valid-user\n</Location>\n");
  PrintFolder folder;
  write_file(folder.dir.file("small.sch"), SMALL_FILE);
  EXPECT_EQ(folder.print("small.sch", scheduler.tcp_address()), 0) << folder.err();
  const std::string kept = folder.kept("small.pdf");
  EXPECT_EQ(read_file(folder.dir.file("result.txt")), "failed\n" + kept + "\nUnauthorized\n");
  EXPECT_EQ(folder.err(), "zorvel: the print server answered with an error (Unauthorized); the drawing is kept as " +
                              kept + "\n");
  EXPECT_TRUE(folder.is_pdf("small.pdf"));
  setenv("VELMORA_PRINT_RESULT", read_file(folder.dir.file("result.txt")).c_str(), 1);
  ASSERT_EQ(run_in_process(folder.dir.path(), "key Space\n", {"small.sch"}), 0);
  unsetenv("VELMORA_PRINT_RESULT");
  EXPECT_TRUE(screen_contains("The print server answered with an"));
  EXPECT_TRUE(screen_contains("The server said: Unauthorized"));
}

// A scheduler that hangs up on a job too large for it (a drawing of many
// lines; the limit leaves room for setting up the queue): its own words,
// and the page stays.
TEST(RealPrintServer, AServerThatHangsUpOnTheJobLeavesThePageWithItsReason) {
  START_SCHEDULER(scheduler, "LimitRequestBody 20000\n");
  ASSERT_TRUE(scheduler.add_queue("Drafting", true)) << scheduler.log();
  std::string plot;
  for (int i = 0; i < 8000; ++i)
    plot += "LINE\r\n" + std::to_string(i % 1190) + ".000  0.000  " + std::to_string(1189 - i % 1190) + ".000  " +
            std::to_string(i % 1490) + ".000  0\r\n";
  for (const std::string& server : {scheduler.socket_address(), scheduler.tcp_address()}) {
    SCOPED_TRACE(server);
    PrintFolder folder;
    folder.plot = plot;
    write_file(folder.dir.file("small.sch"), SMALL_FILE);
    EXPECT_EQ(folder.print("small.sch", server), 0) << folder.err();
    EXPECT_EQ(read_file(folder.dir.file("result.txt")), refused_result(folder, "Drafting", "(Request Entity Too Large)"));
    EXPECT_NE(folder.err().find("the printer Drafting did not take the drawing (Request Entity Too Large); it is kept "
                                "as " + folder.kept("small.pdf")),
              std::string::npos)
        << folder.err();
    EXPECT_TRUE(folder.is_pdf("small.pdf"));
    EXPECT_EQ(read_file(folder.dir.file("restarted.txt")), "small.sch\n");
  }
}

// A scheduler that wants a password to print: the print program asks for
// none, even at a terminal where someone could answer (and nobody does);
// the job is not taken, for the scheduler's reason, and the page stays.
TEST(RealPrintServer, AServerThatWantsAPasswordGetsNoQuestion) {
  START_SCHEDULER(scheduler, "<Location /printers>\n  AuthType Basic\n  Require valid-user\n</Location>\n");
  ASSERT_TRUE(scheduler.add_queue("Drafting", true)) << scheduler.log();
  PrintFolder folder;
  write_file(folder.dir.file("small.sch"), SMALL_FILE);
  write_file(folder.dir.file("print.sh"), folder.command("small.sch", scheduler.tcp_address()) + "\n");
  // The terminal's keyboard: open, and silent.
  ASSERT_EQ(mkfifo(folder.dir.file("keys").c_str(), 0600), 0);
  const int keys = open(folder.dir.file("keys").c_str(), O_RDWR);
  const int status = std::system(("cd '" + folder.dir.path() +
                                  "' && timeout 20 script -qec 'sh print.sh' /dev/null < keys > terminal.txt")
                                     .c_str());
  close(keys);
  EXPECT_EQ(status, 0) << read_file(folder.dir.file("terminal.txt"));
  EXPECT_EQ(read_file(folder.dir.file("terminal.txt")), "");
  EXPECT_EQ(read_file(folder.dir.file("result.txt")), refused_result(folder, "Drafting", "(Unauthorized)"));
  EXPECT_NE(folder.err().find("the printer Drafting did not take the drawing (Unauthorized)"), std::string::npos)
      << folder.err();
  EXPECT_TRUE(folder.is_pdf("small.pdf"));
}

}  // namespace
