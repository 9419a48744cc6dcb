// The headless backend: the whole script is read before the program starts,
// so a bad line stops the run before anything happens; the events are then
// handed out one at a time by the script reader.
#include "platform/headless/headless.h"

#include <unistd.h>

#include "platform/os/os.h"
#include "platform/script/script_reader.h"

namespace {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(Script script) : script_(std::move(script)) {}

  bool next_event(BackendEvent* event) override {
    if (script_next_event(&script_, &pointer_, event, &failure_)) return true;
    if (script_.paused) wait_for_ever();
    throw ScriptEnded();
  }
  void present() override {}
  void warp_pointer(int x, int y) override {
    pointer_.x = x;
    pointer_.y = y;
  }
  void set_cursor_visible(bool) override {}

  const std::string& failure() const { return failure_; }

 private:
  // As for input that never comes: what is being written off the user's
  // path is finished first, then the program sleeps until it is ended.
  [[noreturn]] static void wait_for_ever() {
    os_background_wait();
    for (;;) pause();
  }

  Script script_;
  ScriptPointer pointer_;
  std::string failure_;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(const std::string& script_path, std::string* error_message) {
  Script script;
  std::string message;
  if (!script_read_file(script_path, &script, &message)) {
    if (error_message) *error_message = message;
    return nullptr;
  }
  return std::make_unique<HeadlessBackend>(std::move(script));
}

bool headless_script_failed(const Backend* backend, std::string* message) {
  auto headless = dynamic_cast<const HeadlessBackend*>(backend);
  if (!headless || headless->failure().empty()) return false;
  if (message) *message = headless->failure();
  return true;
}
