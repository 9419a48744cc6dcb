// A backend that feeds a fixed list of keys; running out ends the run as
// the end of a script does.
#pragma once
#include <deque>
#include <vector>

#include "platform/backend.h"

class KeyFeed : public Backend {
 public:
  explicit KeyFeed(std::vector<uint16_t> keys) : keys_(keys.begin(), keys.end()) {}
  bool next_event(BackendEvent* event) override {
    if (keys_.empty()) throw ScriptEnded();
    *event = {BackendEvent::KEY, keys_.front(), 0, 0, 0, 0};
    keys_.pop_front();
    return true;
  }
  void present() override {}
  void warp_pointer(int, int) override {}
  void set_cursor_visible(bool) override {}
  size_t left() const { return keys_.size(); }

 private:
  std::deque<uint16_t> keys_;
};
