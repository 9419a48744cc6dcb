// The window's close request and wheel as the kit and the script see them:
// the close handler runs wherever input is read, with an open box set
// aside; the wheel reaches only the waiting menu bar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backend.h"
#include "platform/screen/gr.h"
#include "platform/headless/headless.h"
#include "platform/keycodes.h"
#include "platform/kit/mplus.h"
#include "support/key_feed.h"

namespace {

// What the handlers saw, for the test to look at.
struct Seen {
  int closes = 0;
  int wheel_notches = 0, wheel_x = -1, wheel_y = -1;
  int inner_box_answer = -1;
} seen;

QueueBackend* feed = nullptr;

void count_close() { ++seen.closes; }

// A handler that asks a question of its own, as the quit question does, and
// meets a second close request while it waits.
void ask_in_close() {
  ++seen.closes;
  feed->events.push_front({BackendEvent::KEY, KEY_ESC, 0, 0, 0, 0});
  feed->events.push_front({BackendEvent::CLOSE, 0, 0, 0, 0, 0});
  mplus_box_open(1, 1);
  mplus_box_text("inner");
  seen.inner_box_answer = mplus_box_wait();
  mplus_box_close();
}

void note_wheel(int notches, int x, int y) {
  seen.wheel_notches += notches;
  seen.wheel_x = x;
  seen.wheel_y = y;
}

MenuEntry file_list[] = {{"Exit", [] { return int16_t(1); }, nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
MenuEntry tree[] = {{"File", nullptr, file_list, 0, MENU_HAS_SUBMENU}, {nullptr, nullptr, nullptr, 0, 0}};
MenuHeader header{KEY_ALT_X, [] { return int16_t(1); }, 0, 7, 4, 0, 2, 1, 7, 1, 0};

class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = Seen{};
    gr_reset();
    mplus_reset();
    ASSERT_NE(mplus_set_video_mode(18), 0);
    feed = &backend;
    platform_set_backend(&backend);
  }
  void TearDown() override {
    platform_set_backend(nullptr);
    mplus_reset();
    gr_reset();
    feed = nullptr;
  }
  QueueBackend backend;
};

TEST_F(WindowEvents, CloseRunsTheHandlerAndTheReadingGoesOn) {
  mplus_set_close_handler(count_close);
  backend.add(BackendEvent::CLOSE);
  backend.add(BackendEvent::KEY, KEY_ENTER);
  MplusEvent ev{};
  ASSERT_EQ(mplus_next_event(&ev), MPLUS_EVENT_KEY);
  EXPECT_EQ(ev.key, KEY_ENTER);  // the close is no key: a field is not ended by it
  EXPECT_EQ(seen.closes, 1);
}

TEST_F(WindowEvents, CloseInABoxSetsTheBoxAsideAndDropsASecondClose) {
  mplus_set_close_handler(ask_in_close);
  mplus_box_open(2, 2);  // " Yes ", " No "
  mplus_box_text("outer");
  backend.add(BackendEvent::CLOSE);
  backend.add(BackendEvent::KEY, KEY_ENTER);
  EXPECT_EQ(mplus_box_wait(), 0);  // the outer box gets the Enter after the handler
  mplus_box_close();
  EXPECT_EQ(seen.closes, 1);
  EXPECT_EQ(seen.inner_box_answer, 1);  // Escape: Cancel, the inner close dropped
}

TEST_F(WindowEvents, WheelReachesOnlyTheWaitingMenuBar) {
  mplus_set_wheel_handler(note_wheel);
  mplus_menu_bar_open(1, 1, 80, &header, tree);
  mplus_mouse_events(true);
  // Outside the menu bar's wait the wheel is dropped, but the pointer moves.
  backend.add(BackendEvent::WHEEL_UP, 0, 100, 200);
  backend.add(BackendEvent::KEY, KEY_ESC);
  MplusEvent ev{};
  ASSERT_EQ(mplus_next_event(&ev), MPLUS_EVENT_MOUSE);
  EXPECT_EQ(ev.x, 100);
  EXPECT_EQ(ev.y, 200);
  ASSERT_EQ(mplus_next_event(&ev), MPLUS_EVENT_KEY);
  EXPECT_EQ(seen.wheel_notches, 0);

  backend.add(BackendEvent::WHEEL_UP, 0, 300, 250);
  backend.add(BackendEvent::WHEEL_DOWN, 0, 300, 250);
  backend.add(BackendEvent::WHEEL_DOWN, 0, 310, 260);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mplus_menu_poll(), nullptr);
  EXPECT_EQ(seen.wheel_notches, -1);
  EXPECT_EQ(seen.wheel_x, 310);
  EXPECT_EQ(seen.wheel_y, 260);

  // With a list open the wheel does nothing.
  backend.add(BackendEvent::KEY, bios_key_for_alt_letter('f'));
  backend.add(BackendEvent::WHEEL_UP, 0, 300, 250);
  EXPECT_EQ(mplus_menu_poll(), nullptr);
  EXPECT_EQ(mplus_menu_poll(), nullptr);
  EXPECT_EQ(seen.wheel_notches, -1);
  mplus_menu_bar_close();
}

TEST(WindowScriptLines, WheelAndCloseLines) {
  char pattern[] = "/tmp/velmora-window-script-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string path = std::string(pattern) + "/s.txt";
  gr_reset();
  ASSERT_NE(gr_set_video_mode(18), 0);
  std::ofstream(path) << "wheel up 10 20\nwheel down 700 -5\nclose\n";
  std::string message;
  auto backend = make_headless_backend(path, &message);
  ASSERT_NE(backend, nullptr) << message;
  BackendEvent e{};
  ASSERT_TRUE(backend->next_event(&e));
  EXPECT_EQ(e.kind, BackendEvent::WHEEL_UP);
  EXPECT_EQ(e.x, 10);
  EXPECT_EQ(e.y, 20);
  ASSERT_TRUE(backend->next_event(&e));
  EXPECT_EQ(e.kind, BackendEvent::WHEEL_DOWN);
  EXPECT_EQ(e.x, 639);  // held on the screen, as a pointer is
  EXPECT_EQ(e.y, 0);
  ASSERT_TRUE(backend->next_event(&e));
  EXPECT_EQ(e.kind, BackendEvent::CLOSE);
  EXPECT_EQ(e.x, 639);

  for (const char* bad : {"wheel left 1 2\n", "wheel up 1\n", "wheel up x 2\n", "close now\n"}) {
    std::ofstream(path) << bad;
    EXPECT_EQ(make_headless_backend(path, &message), nullptr) << bad;
    EXPECT_NE(message.find(":1: "), std::string::npos) << message;
  }
  gr_reset();
  std::filesystem::remove_all(pattern);
}

}  // namespace
