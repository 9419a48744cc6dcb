// Start-up, the screen it builds, the exit confirmation and the command line.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/screen/gr.h"
#include "store/store.h"
#include "support/scenario.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/view.h"

namespace {

namespace fs = std::filesystem;

// Runs the editor from short key scripts, each test in its own TempDir, and checks what the run
// leaves behind. With run_in_process the test afterwards reads the screen and the program's
// globals, such as screen_layout, view_window and current_file_name, so the run has to come first
// and is asserted. With run_velmora it judges the exit status and the printed text, which suits
// refusals and messages. Start-up creates the directory defiles, so its absence serves as proof
// that the program stopped before starting.
TEST(Startup, TitleScreenWaitsForSpace) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), "key Enter\nkey x\n"), 0);
  EXPECT_EQ(gr_screen().mode, 3);
  EXPECT_EQ(screen_text(25, 28, 23), "Hit [SPACE] to continue");
  EXPECT_TRUE(screen_contains("Velmora"));
  EXPECT_TRUE(screen_contains("Version 1.01"));
}

TEST(Startup, BuildsMenuBarAndFramedDrawingWindow) {
  TempDir dir;
  std::string png = dir.file("out.png");
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n", {"--screenshot", png}), 0);
  ScreenImage image;
  ASSERT_TRUE(read_png(png, &image));
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  // The frame's outer edge in colour 3 on all four sides, the inside filled with 8.
  for (int x : {0, 100, 639}) {
    EXPECT_EQ(image.at(x, 18), 3) << x;
    EXPECT_EQ(image.at(x, 461), 3) << x;
  }
  for (int y : {18, 200, 461}) {
    EXPECT_EQ(image.at(0, y), 3) << y;
    EXPECT_EQ(image.at(639, y), 3) << y;
  }
  // Two pixels in from the corners (0, 18) and (639, 461) the fill has already begun, so the frame
  // is at most two pixels thick.
  EXPECT_EQ(image.at(2, 20), 8);
  EXPECT_EQ(image.at(320, 240), 8);
  EXPECT_EQ(image.at(637, 459), 8);
  EXPECT_EQ(image.at(320, 470), 0);  // the prompt line below the window is empty
  // The menu bar strip above the window in its background colour, with the
  // hot letters in colour 4.
  EXPECT_EQ(image.at(600, 2), 7);
  EXPECT_EQ(image.at(600, 17), 7);
  // A lower bound rather than an exact count, so the check does not hang on the shapes of the
  // letters.
  EXPECT_GT(count_pixels(4, 0, 0, 639, 17), 20);
  // 480 lines over 30 rows is 16 pixels a row; the 350-line mode below has 25 rows of 14.
  EXPECT_EQ(screen_layout.text_rows, 30);
  EXPECT_EQ(view_window.scale_x, 79.0f);
  EXPECT_STREQ(current_file_name, "temp1111.sch");
  EXPECT_TRUE(fs::is_directory(dir.file("defiles")));
  EXPECT_TRUE(fs::is_directory(dir.file("diagrams")));
}

TEST(Startup, VideoMode16Uses350Lines) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n", {"--video-mode", "16"}), 0);
  EXPECT_EQ(gr_screen().height, 350);
  EXPECT_EQ(screen_layout.max_y, 349);
  EXPECT_EQ(screen_layout.text_rows, 25);
  EXPECT_EQ(screen_pixel(0, 18), 3);
  EXPECT_EQ(screen_pixel(0, 331), 3);
  EXPECT_EQ(screen_pixel(5, 332), 0);
  EXPECT_EQ(view_window.scale_y, 58.0f);
}

struct ExitCase {
  const char* name;
  const char* script;
  // True if the script's last answer confirms the exit, false if the editor must still be running
  // when the script ends.
  bool ended;
};

class ExitTest : public ::testing::TestWithParam<ExitCase> {};

// The run returns 0 whether or not the editor was left, so the video mode has to tell the two
// outcomes apart.
TEST_P(ExitTest, EndsOnlyThroughTheConfirmation) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), GetParam().script), 0);
  // After Exit the start-up video mode is back; otherwise the editor still runs.
  EXPECT_EQ(gr_screen().mode == 3, GetParam().ended);
  if (!GetParam().ended) {
    EXPECT_FALSE(screen_contains("Are you sure you want to quit?"));
    // The centre shows the window's fill again, as it does right after start-up, so cancelling
    // leaves nothing of the question there.
    EXPECT_EQ(screen_pixel(320, 240), 8);
  }
}

// Both ways to the question, the key and the menu, are covered. The last case cancels once and
// then confirms, so a cancelled question must be able to come up again. The names become part of
// the test names, where gtest wants them unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, ExitTest,
    ::testing::Values(ExitCase{"AltXEnter", "key Space\nkey Alt+X\nkey Enter\n", true},
                      ExitCase{"AltXEscape", "key Space\nkey Alt+X\nkey Esc\n", false},
                      ExitCase{"MenuExitOkay", "key Space\nmenu File > Exit\nkey Enter\n", true},
                      ExitCase{"MenuExitCancelThenAgain", "key Space\nmenu File > Exit\nkey Esc\nkey Alt+X\nkey Enter\n",
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, QuitQuestionIsAsked) {
  TempDir dir;
  // The script stops with the question unanswered, so it is still on the screen when the run ends.
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nkey Alt+X\n"), 0);
  EXPECT_TRUE(screen_contains("Are you sure you want to quit?"));
}

TEST(Startup, MissingCommandLineFileStartsEmpty) {
  TempDir dir;
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n", {"missing.sch"}), 0);
  // The name that could not be opened is not adopted; the drawing keeps the name a start without
  // arguments gives it.
  EXPECT_STREQ(current_file_name, "temp1111.sch");
  EXPECT_EQ(drawing_store.component_count, 0);
  EXPECT_FALSE(screen_contains("missing"));
}

TEST(Startup, OverlongCommandLineNameIsRefusedWithAMessage) {
  TempDir dir;
  // The file exists, so only the length of its name, 20 characters with the extension, can be the
  // cause of the refusal.
  write_file(dir.file("a-very-long-name.sch"), "junk");
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n", {"a-very-long-name.sch"}), 0);
  EXPECT_TRUE(screen_contains("is longer than 15 characters."));
  EXPECT_STREQ(current_file_name, "temp1111.sch");
}

TEST(Startup, ExistingWorkingDirectoriesLeaveTheCurrentDirectory) {
  TempDir dir;
  fs::create_directory(dir.file("defiles"));
  write_file(dir.file("defiles/keep.def"), "1 1 0 0 0 0\n");
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n"), 0);
  EXPECT_TRUE(file_exists(dir.file("defiles/keep.def")));
  EXPECT_TRUE(fs::is_directory(dir.file("diagrams")));
  // If start-up moved into the existing defiles and stayed there, diagrams would be created inside
  // it instead of beside it.
  EXPECT_FALSE(fs::exists(dir.file("defiles/diagrams")));
}

TEST(Startup, UnreadableScriptLineStopsWithItsNumber) {
  TempDir dir;
  std::string output;
  // The comment line counts too: "jump 1 2" is the third line of the script, and a count that
  // skipped comments would report 2.
  EXPECT_EQ(run_velmora(dir.path(), "key Space\n# fine\njump 1 2\n", {}, &output), 2);
  EXPECT_NE(output.find(":3"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(dir.file("defiles")));  // the program never started
}

// A screenshot that cannot be written, asked for on the command line or in
// the script, is named with the system's reason; so is a script that
// cannot be read.
TEST(Startup, AFileThatCannotBeReadOrWrittenIsNamedWithTheReason) {
  TempDir dir;
  std::string output;
  // The directory "missing" does not exist, so both screenshots fail. Both must be reported, so
  // the failure in the script may not hide the one from the command line.
  EXPECT_EQ(run_velmora(dir.path(), "key Space\nscreenshot missing/step.png\n", {"--screenshot", "missing/end.png"},
                        &output),
            2);
  EXPECT_NE(output.find("cannot write the screenshot 'missing/step.png': No such file or directory"), std::string::npos)
      << output;
  EXPECT_NE(output.find("velmora: cannot write the screenshot missing/end.png: No such file or directory"),
            std::string::npos)
      << output;
  // "." exists but is a directory, which gives a different reason from a missing file. The shell
  // collects both output streams in log.txt for the check below.
  const std::string command = "cd '" + dir.path() + "' && '" + VELMORA_BINARY + "' --script . > log.txt 2>&1";
  EXPECT_NE(system(command.c_str()), 0);
  EXPECT_NE(read_file(dir.file("log.txt")).find("cannot read the script '.': Is a directory"), std::string::npos)
      << read_file(dir.file("log.txt"));
}

// The screen stays as it was; the command line is told what was not opened.
TEST(Startup, AMissingCommandLineFileIsNamedOnTheCommandLine) {
  TempDir dir;
  std::string output;
  EXPECT_EQ(run_velmora(dir.path(), "key Space\n", {"amp.sch"}, &output), 0);
  // The whole output is compared, so nothing else may be printed, and the status stays 0 because a
  // missing drawing does not stop the editor.
  EXPECT_EQ(output, "velmora: cannot open amp.sch: No such file or directory; the editor starts with a new drawing\n");
}

struct RefusedWords {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // the first line said
};

class RefusedCommandLine : public ::testing::TestWithParam<RefusedWords> {};

// Words the editor cannot use stop it before it starts, rather than being
// dropped or opened as a drawing's name.
TEST_P(RefusedCommandLine, StopsBeforeTheProgramStarts) {
  TempDir dir;
  // Gives the cases a real a.sch, so they are not refused merely because that file is missing.
  write_file(dir.file("a.sch"), "kept");
  std::string output;
  EXPECT_EQ(run_velmora(dir.path(), "key Space\n", GetParam().args, &output), 2);
  // Cuts at the first newline; with no newline find gives npos and the whole output is compared.
  EXPECT_EQ(output.substr(0, output.find('\n')), GetParam().message) << output;
  EXPECT_FALSE(fs::exists(dir.file("defiles")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCommandLine,
    ::testing::Values(
        RefusedWords{"TwoSchematics", {"a.sch", "b.sch"},
                     "velmora: the editor opens one schematic, but 'a.sch' and 'b.sch' were given (the conversions "
                     "are export-dxf, export-netlist, export-kicad, export-bom, render and print)"},
        RefusedWords{"AMistypedConversion", {"exprot-dxf", "a.sch", "a.dxf"},
                     "velmora: the editor opens one schematic, but 'exprot-dxf' and 'a.sch' were given (the "
                     "conversions are export-dxf, export-netlist, export-kicad, export-bom, render and print)"},
        RefusedWords{"TwoNamesAfterTheEnd", {"--", "-a.sch", "a.sch"},
                     "velmora: the editor opens one schematic, but '-a.sch' and 'a.sch' were given (the conversions "
                     "are export-dxf, export-netlist, export-kicad, export-bom, render and print)"},
        RefusedWords{"AShortUnknownOption", {"-v"}, "velmora: unknown option '-v'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, BadVideoModeIsRefused) {
  TempDir dir;
  std::string output;
  EXPECT_EQ(run_velmora(dir.path(), "key Space\n", {"--video-mode", "13"}, &output), 2);
  EXPECT_NE(output.find("--video-mode"), std::string::npos) << output;
}

TEST(Startup, NoDisplayEndsWithAClearMessage) {
  TempDir dir;
  std::string log = dir.file("log.txt");
  // Both display variables are removed and SDL is held to its x11 driver, so it cannot fall back
  // to another one and opening the window has to fail.
  std::string command = "cd " + dir.path() + " && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " +
                        VELMORA_BINARY + " > " + log + " 2>&1";
  int status = system(command.c_str());
  // system() returns a wait status rather than the plain exit code, so the test asks only that it
  // is not zero.
  EXPECT_NE(status, 0);
  EXPECT_NE(read_file(log).find("window"), std::string::npos) << read_file(log);
}

}  // namespace
