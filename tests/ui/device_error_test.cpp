/*
 * Checks the device error popup and the store's allocation failure report by reading back the text
 * cells and pixels they leave on the in-memory screen. The popup tests make a KeyFeed the backend
 * and call device_error_handler, which takes its keys from there. When the feed runs dry it throws
 * ScriptEnded out of the handler with the popup still drawn, so its text can be read; a feed with
 * Space lets the handler return, so the screens before and after can be compared.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/screen/gr.h"
#include "platform/keycodes.h"
#include "platform/kit/mplus.h"
#include "support/key_feed.h"
#include "store/store.h"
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
  // A test's KeyFeed is a local that is already destroyed here, so the backend pointer to it must
  // be cleared.
  void TearDown() override {
    platform_set_backend(nullptr);
    store_set_failure_handler(nullptr);
    free_all_records();
    reset_store_records();
    mplus_reset();
  }
};

TEST_F(DeviceErrorTest, ShowsBothLinesInRedUntilSpace) {
  // Neither key may close the popup: if one did, the handler would return and the expected
  // ScriptEnded would not come.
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
  // ENOSPC makes the popup a row taller, so restoring is checked for both heights.
  for (int error : {0, EIO, ENOSPC}) {
    SCOPED_TRACE(error);
    std::vector<uint8_t> before(gr_screen().pixels, gr_screen().pixels + 640 * 480);
    KeyFeed keys({'q', KEY_SPACE});
    platform_set_backend(&keys);
    device_error_handler(error);
    std::vector<uint8_t> after(gr_screen().pixels, gr_screen().pixels + 640 * 480);
    EXPECT_EQ(before, after);
    EXPECT_EQ(mplus_current_window(), screen_layout.drawing_window);
  }
}

// A full disk (or a used-up quota) is said on a third line, in the popup
// made a row taller; any other failure shows the two lines alone.
TEST_F(DeviceErrorTest, AFullDiskIsSaidBelowTheTwoLines) {
  struct ReasonCase {
    int error;
    const char* third;
  };
  const ReasonCase cases[] = {
      {ENOSPC, "     The disk is full: make room on it first."},
      {EDQUOT, "     The disk is full: make room on it first."},
      {EIO, ""},
      {EROFS, ""},
  };
  for (const ReasonCase& c : cases) {
    SCOPED_TRACE(c.error);
    mplus_window_clear(screen_layout.drawing_window);
    KeyFeed keys({});
    platform_set_backend(&keys);
    EXPECT_THROW(device_error_handler(c.error), ScriptEnded);
    EXPECT_EQ(screen_text(12, 10, 60), "DEVICE ERROR: Check disk drive or printer and press [SPACE].");
    EXPECT_EQ(screen_text(13, 10, 60), "     You may have to repeat the operation to insure success!");
    const std::string third = c.third;
    if (third.empty()) {
      // A plain frame reads the same at columns 10 and 20. The third line would not: its first
      // five cells are blank, while column 20 onwards would read "isk i".
      EXPECT_EQ(screen_text(14, 10, 5), screen_text(14, 20, 5));  // the frame's bottom row
    } else {
      EXPECT_EQ(screen_text(14, 10, static_cast<int>(third.size())), third);
    }
    // The exception left the popup open, so the windows are rebuilt before the next case.
    mplus_reset();
    mplus_set_video_mode(18);
    screen_layout.drawing_window = mplus_base_window_create(0, 18, 639, 461, 2, 3, 8);
  }
}

// The store only names the failure; the installed report writes it where
// the text position stands, in the text colour of the moment, and the
// record is dropped.
TEST_F(DeviceErrorTest, StoreAllocationFailuresAreWrittenAtTheTextPosition) {
  install_store_failure_report();
  struct Case {
    void (*add)();
    const char* message;
  };
  const Case cases[] = {
      {[] { add_line_entity(0, 0, 0, 1, 1, 0); }, "Error allocating line memory"},
      {[] { add_wire_segment(1, 0, 0, 1, 1, 0); }, "Error allocating line memory"},
      {[] { add_arc_entity(0, 0, 0, 0, 0, 0, 0, 1, 0); }, "Error allocating arc memory"},
      {[] { add_text_entity(0, 0, 0, "T", 1, 1); }, "Error allocating text memory"},
  };
  reset_store_records();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    mplus_window_clear(screen_layout.drawing_window);
    // Colour and position are set before the failing add, so the message can only match if the
    // report uses both as it finds them.
    gr_set_text_colour(HIGHLIGHT_COLOUR);
    gr_set_text_position(5, 3);
    store_fail_allocations(1);
    c.add();
    EXPECT_EQ(screen_text(5, 3, static_cast<int>(strlen(c.message))), c.message);
    int colour = -1;
    gr_read_cell(5, 3, &colour);
    EXPECT_EQ(colour, HIGHLIGHT_COLOUR);
  }
  // A failed add must leave its list empty, with no half-made record linked in.
  EXPECT_EQ(drawing_store.slots[0].lines.head, nullptr);
  EXPECT_EQ(drawing_store.connections[1].wires.head, nullptr);
  EXPECT_EQ(drawing_store.slots[0].arcs.head, nullptr);
  EXPECT_EQ(drawing_store.slots[0].texts.head, nullptr);
}

}  // namespace
