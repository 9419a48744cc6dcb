// File > New Diagram on a loaded drawing: only Okay clears it.
#include <gtest/gtest.h>

#include <string>

#include "store/store.h"
#include "support/scenario.h"
#include "view/view.h"

namespace {

// Runs the editor in this process on a copy of the example schematic, picks New Diagram by script,
// then inspects the globals the run leaves behind. Escape and C must change neither drawing nor
// screen, while Enter must empty the store and leave the starting view.
const std::string EXAMPLE = std::string(VELMORA_SOURCE_DIR) + "/library/EXAMPLE.SCH";

struct Answer {
  // Becomes the test name's suffix, so it must be unique and alphanumeric.
  const char* name;
  const char* keys;
};

class NewDiagramRefused : public ::testing::TestWithParam<Answer> {};

TEST_P(NewDiagramRefused, LeavesTheDrawingAndTheScreen) {
  TempDir dir;
  write_file(dir.file("EXAMPLE.SCH"), read_file(EXAMPLE));
  std::string before = dir.file("before.png");
  // The screenshot comes before the menu opens, so it is the reference for the screen after the
  // refusal.
  std::string script = "key Space\nscreenshot " + before + "\nmenu File > New Diagram\n" + GetParam().keys;
  ASSERT_EQ(run_in_process(dir.path(), script, {"EXAMPLE.SCH"}), 0);
  EXPECT_EQ(drawing_store.component_count, 6);
  EXPECT_EQ(drawing_store.connection_count, 5);
  EXPECT_EQ(list_length(drawing_store.slots[3].lines), 8);
  ScreenImage image;
  ASSERT_TRUE(read_png(before, &image));
  int differ = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) differ += image.at(x, y) != screen_pixel(x, y);
  EXPECT_EQ(differ, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, NewDiagramRefused,
                         ::testing::Values(Answer{"Escape", "key Esc\n"}, Answer{"Cancel", "key C\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NewDiagram, OkayEmptiesTheStoreAndShowsTheEmptyWindow) {
  TempDir dir;
  write_file(dir.file("EXAMPLE.SCH"), read_file(EXAMPLE));
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nmenu File > New Diagram\nkey Enter\n", {"EXAMPLE.SCH"}), 0);
  EXPECT_EQ(drawing_store.component_count, 0);
  EXPECT_EQ(drawing_store.connection_count, 0);
  EXPECT_EQ(drawing_store.slots[0].texts.head, nullptr);
  // Slot 3 holds 8 lines when the example is loaded, so a null head here shows they were dropped.
  EXPECT_EQ(drawing_store.slots[3].lines.head, nullptr);
  EXPECT_EQ(drawing_store.connections[1].wires.head, nullptr);
  EXPECT_STREQ(drawing_store.slots[0].name, "first");
  EXPECT_EQ(view_window.origin_x, 0.0f);
  EXPECT_EQ(view_window.scale_x, 79.0f);
  EXPECT_EQ(snap_value, 0.0f);
  // Both corners count: x 2 to 637 gives 636 columns, y 20 to 459 gives 440 rows.
  EXPECT_EQ(count_pixels(8, 2, 20, 637, 459), 636 * 440);
}

}  // namespace
