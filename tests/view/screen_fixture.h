// A 640 x 480 screen with the menu-less drawing window of start-up, an
// empty drawing and an input queue that the view operations read from.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/screen/gr.h"
#include "platform/keycodes.h"
#include "platform/kit/mplus.h"
#include "store/store.h"
#include "support/key_feed.h"
#include "ui/screen_layout.h"
#include "view/new_diagram.h"
#include "view/view.h"

class ScreenTest : public ::testing::Test {
 protected:
  QueueBackend input;
  int px = 0, py = 0, left = 0, right = 0;  // the pointer as queued so far

  void SetUp() override {
    gr_reset();
    mplus_reset();
    platform_set_backend(&input);
    ASSERT_NE(mplus_set_video_mode(18), 0);
    screen_layout_for_mode(18, &screen_layout);
    screen_layout.drawing_window = mplus_base_window_create(0, 18, 639, 461, 2, 3, 8);
    mplus_mouse_reset();
    mplus_mouse_events(true);
    free_all_records();
    clear_drawing();
  }
  void TearDown() override {
    free_all_records();
    platform_set_backend(nullptr);
    mplus_reset();
    gr_reset();
  }

  void key(uint16_t code) { input.events.push_back({BackendEvent::KEY, code, 0, 0, 0, 0}); }
  void type(const std::string& text) {
    for (char c : text) key(bios_key_for_char(static_cast<unsigned char>(c)));
  }
  void mouse() { input.events.push_back({BackendEvent::MOUSE, 0, px, py, left, right}); }
  void move(int x, int y) {
    px = x, py = y;
    mouse();
  }
  void click(int x, int y, bool right_button = false) {
    move(x, y);
    (right_button ? right : left) = 1;
    mouse();
    (right_button ? right : left) = 0;
    mouse();
  }
  // The pointer pixel that the main picks map to a world point, as wclick has it.
  static void world_pointer(float wx, float wy, int* x, int* y) {
    *x = truncate_pixel((wx - view_window.origin_x) * view_window.scale_x);
    *y = truncate_pixel((wy - view_window.origin_y) * view_window.scale_y) + 18;
  }
  void wmove(float wx, float wy) {
    int x, y;
    world_pointer(wx, wy, &x, &y);
    move(x, y);
  }
  void wclick(float wx, float wy, bool right_button = false) {
    int x, y;
    world_pointer(wx, wy, &x, &y);
    click(x, y, right_button);
  }

  static std::vector<uint8_t> screen() {
    GrScreen s = gr_screen();
    return std::vector<uint8_t>(s.pixels, s.pixels + static_cast<size_t>(s.width) * s.height);
  }
  // Area pixels of the drawing window (its (0, 0) is screen pixel (2, 20)).
  static int area_pixel(int x, int y) { return gr_get_pixel_abs(x + 2, y + 20); }
  static int count_colour(int colour, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += gr_get_pixel_abs(x, y) == colour;
    return n;
  }
  static std::string cells(int row, int col, int len) {
    std::string text;
    for (int i = 0; i < len; ++i) {
      int colour = 0;
      int c = gr_read_cell(row, col + i, &colour);
      text += c < 0 ? '?' : static_cast<char>(c);
    }
    return text;
  }
};
