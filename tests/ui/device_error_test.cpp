/*
 * Runs the device error popup on queued keys and checks the screen memory directly. One test lets
 * the keys run out so that the popup is still showing when ScriptEnded leaves the handler; the
 * other presses space and compares the screen before and after.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/screen/gr.h"
#include "platform/keycodes.h"
#include "platform/kit/mplus.h"
#include "support/key_feed.h"
#include "support/scenario.h"
#include "ui/device_error.h"
#include "ui/screen_layout.h"

namespace {

class DeviceErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gr_reset();
    mplus_reset();
    mplus_set_video_mode(18);
    screen_layout_for_mode(18, &screen_layout);
    screen_layout.drawing_window = mplus_base_window_create(0, 18, 639, 461, 2, 3, 8);
  }
  void TearDown() override {
    // The KeyFeed is a local of the test body and is gone by now, so the backend pointer must not
    // be kept.
    platform_set_backend(nullptr);
    mplus_reset();
  }
};

TEST_F(DeviceErrorTest, ShowsBothLinesInRedUntilSpace) {
  // Neither key is a space, so the handler keeps waiting until the queue is empty.
  KeyFeed keys({'x', KEY_ENTER});
  platform_set_backend(&keys);
  EXPECT_THROW(device_error_handler(), ScriptEnded);
  // The popup's first inner row is screen row 12, its first column 10.
  EXPECT_EQ(screen_text(12, 10, 60), "DEVICE ERROR: Check disk drive or printer and press [SPACE].");
  EXPECT_EQ(screen_text(13, 10, 60), "     You may have to repeat the operation to insure success!");
  int colour = -1;
  gr_read_cell(12, 10, &colour);
  EXPECT_EQ(colour, 4);
}

TEST_F(DeviceErrorTest, SpaceRestoresTheScreenAndTheWindow) {
  // One byte a pixel, copied before the popup opens.
  std::vector<uint8_t> before(gr_screen().pixels, gr_screen().pixels + 640 * 480);
  KeyFeed keys({'q', KEY_SPACE});
  platform_set_backend(&keys);
  device_error_handler();
  std::vector<uint8_t> after(gr_screen().pixels, gr_screen().pixels + 640 * 480);
  EXPECT_EQ(before, after);
  EXPECT_EQ(mplus_current_window(), screen_layout.drawing_window);
}

}  // namespace
