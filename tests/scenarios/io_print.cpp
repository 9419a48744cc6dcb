// Printing: the plot file, the saved schematic and the start of the print
// program; and the companion print program's rendering.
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

#include "support/scenario.h"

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
  // Extents (1, 1)-(4, 3): s = 1190 / 3; the line comes first, then the
  // strokes of "R1".
  const std::string records = read_file(dir.file(plot));
  EXPECT_EQ(records.substr(0, 39), "LINE\r\n0.000  0.000  793.333  0.000  0\r\n");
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
  EXPECT_TRUE(file_exists(dir.file("PRB00002.pdf")));
  EXPECT_NE(read_file(dir.file("err.txt")).find("kept as PRB00002.pdf"), std::string::npos);
}

}  // namespace
