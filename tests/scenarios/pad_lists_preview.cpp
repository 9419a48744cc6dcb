// The file lists, the pin layout and symbol previews and the pad size
// question, each called on the started program with scripted input.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "components/definition_files.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "support/scenario.h"
#include "ui/screen_layout.h"
#include "view/view.h"

namespace {

namespace fs = std::filesystem;

const std::string FIXTURES = std::string(VELMORA_SOURCE_DIR) + "/tests/components/fixtures/";

// The program started in its own directory; each call then takes its input
// from a script of its own, with the start directory current as it is
// while the editor runs.
class StartedProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(run_in_process(dir_.path(), "key Space\n"), 0); }

  template <class Call>
  void with_input(const std::string& script, Call call) {
    write_file(dir_.file("input.txt"), script);
    std::string error;
    std::unique_ptr<Backend> backend = make_headless_backend(dir_.file("input.txt"), &error);
    ASSERT_TRUE(backend) << error;
    fs::path previous = fs::current_path();
    fs::current_path(dir_.path());
    platform_set_backend(backend.get());
    try {
      call();
    } catch (...) {
      platform_set_backend(nullptr);
      fs::current_path(previous);
      throw;
    }
    platform_set_backend(nullptr);
    fs::current_path(previous);
  }

  void make_definitions(int count, const char* format) {
    for (int i = 1; i <= count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, format, i);
      write_file(dir_.file(std::string("defiles/") + name), "1 1 0 0 0 0\n");
    }
  }

  TempDir dir_;
};

// Text of the list popup: its first cell is row 11, column 53 of the screen.
std::string list_cell(int row, int col, int len) { return screen_text(10 + row, 52 + col, len); }

TEST_F(StartedProgram, TwentyFilesMakeOnePage) {
  make_definitions(20, "F%02d.DEF");
  const std::string beneath = list_cell(1, 1, 28);
  // One space bar is all it asks for (a second wait would end the script).
  with_input("key Space\n", [] { list_definition_files(); });
  EXPECT_EQ(list_cell(1, 1, 28), beneath);
}

TEST_F(StartedProgram, TwentyOneFilesMakeTwoPagesInLowerCase) {
  make_definitions(21, "F%02d.DEF");
  EXPECT_THROW(with_input("", [] { list_definition_files(); }), ScriptEnded);
  EXPECT_EQ(list_cell(1, 1, 7), "f01.def");
  EXPECT_EQ(list_cell(1, 14, 7), "f02.def");
  EXPECT_EQ(list_cell(10, 1, 7), "f19.def");
  EXPECT_EQ(list_cell(10, 14, 7), "f20.def");
  EXPECT_EQ(list_cell(11, 1, 19), "[SPACE] to continue");

  EXPECT_THROW(with_input("key Space\n", [] { list_definition_files(); }), ScriptEnded);
  EXPECT_EQ(list_cell(1, 1, 7), "f21.def");
  EXPECT_EQ(list_cell(1, 14, 7), "       ");
  EXPECT_EQ(list_cell(2, 1, 7), "       ");
  EXPECT_EQ(list_cell(11, 1, 19), "[SPACE] to continue");

  with_input("key Space\nkey x\nkey Space\n", [] { list_definition_files(); });
}

TEST_F(StartedProgram, NamesBeyondTheListBufferAreStillListed) {
  // 300 names of 13 bytes each need more than the 3500-byte buffer.
  make_definitions(300, "NAME%04d.DEF");
  std::string fourteen_pages;
  for (int i = 0; i < 14; ++i) fourteen_pages += "key Space\n";
  EXPECT_THROW(with_input(fourteen_pages, [] { list_definition_files(); }), ScriptEnded);
  EXPECT_EQ(list_cell(1, 1, 12), "name0281.def");
  EXPECT_EQ(list_cell(10, 14, 12), "name0300.def");
}

TEST_F(StartedProgram, NoMatchingFileShowsNothing) {
  write_file(dir_.file("diagrams/readme.txt"), "x");
  with_input("", [] { list_diagram_files(); });
}

TEST_F(StartedProgram, PinLayoutShowsPinsCellsAndFacts) {
  fs::copy_file(FIXTURES + "pad_pin_layout.def", dir_.file("defiles/PIN.DEF"));
  EXPECT_THROW(with_input("", [] { show_pin_layout("PIN.DEF", "R1", "RES"); }), ScriptEnded);
  // Pixels of the popup's drawing area, which starts at (32, 32).
  auto at = [](int x, int y) { return screen_pixel(32 + x, 32 + y); };
  const int background = screen_layout.background_colour;
  // Pin 1 at row 0, column 0: a colour-4 square from (1, 1) to (2, 2).
  for (int y : {1, 2})
    for (int x : {1, 2}) EXPECT_EQ(at(x, y), 4) << x << "," << y;
  // Pin 2 at row 2, column 2, in colour 0.
  EXPECT_EQ(at(5, 5), 0);
  EXPECT_EQ(at(6, 6), 0);
  // Layer 0: code 2 at column 1 (left column), code 3 at column 2 (bottom row).
  EXPECT_EQ(at(3, 1), 1);
  EXPECT_EQ(at(3, 2), 1);
  EXPECT_EQ(at(4, 1), background);
  EXPECT_EQ(at(5, 1), background);
  EXPECT_EQ(at(5, 2), 1);
  EXPECT_EQ(at(6, 2), 1);
  // Layer 2, row 1, column 0: 44 keeps its low five bits, 12, in colour 2.
  EXPECT_EQ(at(1, 3), 2);
  EXPECT_EQ(at(2, 3), background);
  EXPECT_EQ(at(1, 4), 2);
  EXPECT_EQ(at(2, 4), 2);

  const int row = screen_layout.text_rows;
  EXPECT_EQ(screen_text(row, 1, 9), "Name: RES");
  EXPECT_EQ(screen_text(row, 25, 15), "Designation: R1");
  EXPECT_EQ(screen_text(row, 45, 7), "Pins: 2");
  EXPECT_EQ(screen_text(row, 55, 14), "Size=0.10x0.10");
  EXPECT_TRUE(screen_contains("Is this correct?"));
}

TEST_F(StartedProgram, PinSpanIsMeasuredBetweenThePinsWhereverTheyLie) {
  struct SpanCase {
    const char* file;
    const char* facts;
  };
  const SpanCase cases[] = {
      {"1 1 0 0 0 2\n100 90\n90 95\n0 0 0\n", "Pins: 2   Size=0.50x0.25"},
      {"1 1 0 0 0 0\n0 0 0\n", "Pins: 0   Size=0.00x0.00"},
      {"1 1 0 0 0 1\n99999999999999999999 -99999999999999999999\n0 0 0\n", "Pins: 1   Size=0.00x0.00"},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.file);
    write_file(dir_.file("defiles/SPAN.DEF"), c.file);
    EXPECT_THROW(with_input("", [] { show_pin_layout("SPAN.DEF", "U1", "CHIP"); }), ScriptEnded);
    EXPECT_EQ(screen_text(screen_layout.text_rows, 45, 24), c.facts);
    with_input("key Esc\n", [] { show_pin_layout("SPAN.DEF", "U1", "CHIP"); });
  }
}

TEST_F(StartedProgram, PinLayoutAnswers) {
  fs::copy_file(FIXTURES + "pad_pin_layout.def", dir_.file("defiles/PIN.DEF"));
  int16_t yes = -1, no = -1;
  with_input("key Enter\n", [&] { yes = show_pin_layout("PIN.DEF", "R1", "RES"); });
  with_input("key Esc\n", [&] { no = show_pin_layout("PIN.DEF", "R1", "RES"); });
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 0);
  EXPECT_EQ(screen_text(screen_layout.text_rows, 1, 20), std::string(20, ' '));
  EXPECT_NE(screen_pixel(33, 33), 4);  // the popup gave its pixels back
}

TEST_F(StartedProgram, PinLayoutOfAFileThatEndsEarlyIsNotAccepted) {
  fs::copy_file(FIXTURES + "pad_pin_layout_short.def", dir_.file("defiles/SHORT.DEF"));
  // Enter would mean Yes to the question; here it only acknowledges the error.
  int16_t answer = -1;
  with_input("key Enter\n", [&] { answer = show_pin_layout("SHORT.DEF", "R1", "RES"); });
  EXPECT_EQ(answer, 0);
}

// A symbol with more than 100 lines before its arcs and texts.
std::string crowded_symbol() {
  std::string file = "0.000  0.000  2.000  2.000\r\n150\r\n";
  for (int i = 0; i < 150; ++i) file += "2.300  0.100  2.700  0.100  0\r\n";
  file += "1\r\n0.500  1.500  0.250  0.000  0.000  0.000  0.000  0\r\n";
  file += "1\r\n1.000  1.000  0.500  1\r\nZ\r\n";
  return file;
}

TEST_F(StartedProgram, PreviewDrawsEveryKindAfterManyRecords) {
  write_file(dir_.file("diagrams/BIG.DIA"), crowded_symbol());
  const ViewWindow view = view_window;
  EXPECT_THROW(with_input("", [] { preview_symbol("BIG.DIA"); }), ScriptEnded);
  // The popup's drawing area starts at (120, 41); the scales are 79.
  auto drawn = [](int colour, float x1, float y1, float x2, float y2) {
    return count_pixels(colour, 120 + static_cast<int>(x1 * 79), 41 + static_cast<int>(y1 * 79),
                        120 + static_cast<int>(x2 * 79), 41 + static_cast<int>(y2 * 79));
  };
  EXPECT_GT(drawn(3, 1.0f, 1.0f, 1.5f, 1.5f), 5);     // the text after 150 lines
  EXPECT_GT(drawn(3, 0.2f, 1.2f, 0.8f, 1.8f), 20);    // the circle
  EXPECT_GT(drawn(4, 0.2f, 2.25f, 2.1f, 2.42f), 20);  // "CORRECT Y-N"
  // The lines run past the popup's edge, which cuts them off.
  EXPECT_GT(drawn(3, 2.3f, 0.05f, 2.44f, 0.15f), 5);
  EXPECT_EQ(drawn(3, 2.52f, 0.05f, 2.7f, 0.15f), 0);

  int16_t answer = -1;
  with_input("key x\nkey Y\n", [&] { answer = preview_symbol("BIG.DIA"); });
  EXPECT_EQ(answer, 1);
  with_input("key N\n", [&] { answer = preview_symbol("BIG.DIA"); });
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(view_window.scale_x, view.scale_x);
  EXPECT_EQ(view_window.origin_y, view.origin_y);
}

TEST_F(StartedProgram, PreviewOfADamagedSymbolIsNotAccepted) {
  write_file(dir_.file("diagrams/BAD.DIA"), "0 0 1 1\r\n2\r\n0 0 1 1 0\r\n");
  int16_t answer = -1;
  // Y would accept a whole symbol; here Enter acknowledges the error.
  with_input("key Enter\n", [&] { answer = preview_symbol("BAD.DIA"); });
  EXPECT_EQ(answer, 0);
}

TEST_F(StartedProgram, PadSizeQuestionRepeatsUntilOneToSeven) {
  int16_t code = -1;
  with_input("key 8\nkey Enter\nkey 0\nkey Enter\nkey Esc\nkey 5\nkey Enter\n", [&] { code = choose_pad_size(); });
  EXPECT_EQ(code, 4);
}

TEST_F(StartedProgram, PadSizeQuestionShowsItsSevenLines) {
  EXPECT_THROW(with_input("", [] { choose_pad_size(); }), ScriptEnded);
  // The popup's first cell is row 3, column 47 of the screen.
  EXPECT_EQ(screen_text(3, 53, 15), "Select Pad Size");
  EXPECT_EQ(screen_text(4, 56, 10), "(diameter)");
  EXPECT_EQ(screen_text(5, 47, 14), "1) 0.05 inches");
  EXPECT_EQ(screen_text(9, 47, 14), "5) 0.10 inches");
  EXPECT_EQ(screen_text(11, 47, 14), "7) 0.15 inches");
  EXPECT_EQ(screen_text(12, 47, 9), "Choice: _");
}

}  // namespace
