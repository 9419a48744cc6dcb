// Entities far outside the visible window, loaded from a file: nothing of
// them shows, nothing else is disturbed, and the program runs on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/gr.h"
#include "support/scenario.h"

namespace {

const std::string HEAD =
    "0.000  0.000  8.000  6.000\r\n0.000\r\n0\r\nfirst\r\nfir\r\ndust\r\n0  0\r\n0.000  0.000  0.000  0.000\r\n";
const std::string VISIBLE_LINE = "1.000  1.000  3.000  1.000  0\r\n";

std::vector<uint8_t> screen_pixels() {
  const GrScreen s = gr_screen();
  return std::vector<uint8_t>(s.pixels, s.pixels + s.width * s.height);
}

TEST(FarEntitiesScenario, AreDrawnAsNothingBesideWhatIsVisible) {
  TempDir dir;
  write_file(dir.file("ALONE.SCH"), HEAD + "1\r\n" + VISIBLE_LINE + "0\r\n0\r\n0\r\n");
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n", {"ALONE.SCH"}), 0);
  const std::vector<uint8_t> alone = screen_pixels();
  ASSERT_GT(count_pixels(3, 2, 20, 637, 459), 100);  // the line is there to be disturbed

  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      // Its ranges overlap the window on both axes, yet it passes the window by.
      {"a line passing the window at a corner",
       HEAD + "2\r\n1.250  20000.000  22000.000  1.000  0\r\n" + VISIBLE_LINE + "0\r\n0\r\n0\r\n"},
      {"a text of size 100000",
       HEAD + "1\r\n" + VISIBLE_LINE + "0\r\n1\r\n1.000  2.000  100000.000  1\r\nAB\r\n0\r\n"},
      {"a vertical text of size 100000 with its end dots far off",
       HEAD + "2\r\n1.250  -20000.000  -22000.000  1.000  3\r\n" + VISIBLE_LINE +
           "0\r\n1\r\n-90000.000  -3.000  100000.000  0\r\nW\xc1\r\n0\r\n"},
  };
  for (const Case& c : cases) {
    write_file(dir.file("FAR.SCH"), c.file);
    ASSERT_EQ(run_in_process(dir.path(), "key Space\n", {"FAR.SCH"}), 0) << c.what;
    EXPECT_TRUE(screen_pixels() == alone) << c.what;
  }
}

}  // namespace
