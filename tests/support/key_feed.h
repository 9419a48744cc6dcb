// Backends that hand out queued input; running out ends the run as the end
// of a script does.
#pragma once
#include <deque>
#include <vector>

#include "platform/backend.h"

// Any events, queued by the test before or while the program reads them.
class QueueBackend : public Backend {
 public:
  std::deque<BackendEvent> events;
  bool next_event(BackendEvent* event) override {
    if (events.empty()) throw ScriptEnded();
    *event = events.front();
    events.pop_front();
    return true;
  }
  void present() override {}
  void warp_pointer(int, int) override {}
  void set_cursor_visible(bool) override {}
  void add(BackendEvent::Kind kind, uint16_t key = 0, int x = 0, int y = 0) {
    events.push_back({kind, key, x, y, 0, 0});
  }
};

// A fixed list of keys.
class KeyFeed : public QueueBackend {
 public:
  explicit KeyFeed(const std::vector<uint16_t>& keys) {
    for (uint16_t key : keys) add(BackendEvent::KEY, key);
  }
  size_t left() const { return events.size(); }
};
