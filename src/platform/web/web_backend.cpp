// The browser page as the program's screen: the framebuffer drawn into the
// canvas through the palette, the page's keys and pointer turned into the
// program's events, and scripts fed to the page read like a headless
// script. While nothing is pending the program sleeps until input arrives
// (the page resolves the wait), so an idle editor costs no processor time.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "platform/screen/gr.h"
#include "platform/script/script_reader.h"
#include "platform/web/web_input.h"
#include "platform/window_backend.h"

namespace {

// The longest sleep without input; input ends it at once.
constexpr int IDLE_WAIT_MS = 1000;
// A long feed gives the page its turn this often, so that it shows progress.
constexpr double FEED_SLICE_MS = 50;

EM_JS(void, page_show_frame, (const uint32_t* rgba, int width, int height), {
  Module.velmoraPage.showFrame(rgba, width, height);
});
EM_JS(void, page_set_cursor, (int visible), { Module.velmoraPage.setCursor(visible); });
EM_JS(void, page_set_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, page_toggle_full_screen, (), { Module.velmoraPage.toggleFullScreen(); });
// The program has read everything and waits for input; failure names a
// line of a feed that could not be placed ("" when none).
EM_JS(void, page_waiting, (const char* failure), { Module.velmoraPage.waiting(UTF8ToString(failure)); });
EM_ASYNC_JS(void, page_wait_for_input, (int ms), { await Module.velmoraPage.waitForInput(ms); });
EM_JS(void, page_wake, (), { Module.velmoraPage.wake(); });

class WebBackend : public Backend {
 public:
  WebBackend();
  ~WebBackend() override;

  bool next_event(BackendEvent* event) override;
  void present() override;
  void warp_pointer(int x, int y) override {
    pointer_.x = x;
    pointer_.y = y;
  }
  void set_cursor_visible(bool visible) override { page_set_cursor(visible ? 1 : 0); }
  void set_title(const char* title) override { page_set_title(title); }

  bool feed(const std::string& text, std::string* error_message);
  void key(uint16_t code);
  void pointer(int x, int y, int left, int right);
  void wheel(int x, int y, bool up);

 private:
  void present_if_changed();

  Script script_;
  std::string script_failure_;
  ScriptPointer pointer_;
  std::deque<BackendEvent> input_;
  std::vector<uint32_t> rgba_;
  uint32_t shown_change_ = 0;
  bool shown_once_ = false;
  double last_yield_ = 0;
};

// The backend the page's input goes to while the program runs.
WebBackend* page_backend = nullptr;

EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* e, void*) {
  int modifiers = (e->ctrlKey ? WEB_CTRL : 0) | (e->altKey ? WEB_ALT : 0);
  if (web_key_is_browser_zoom(e->key, modifiers)) return EM_FALSE;
  uint16_t code = web_key_code(e->key, e->code, modifiers);
  if (code == 0 && e->altKey && !e->ctrlKey && std::string(e->key) == "Enter") {
    page_toggle_full_screen();
    return EM_TRUE;
  }
  if (code == 0) {
    // Alt and Ctrl combinations belong to the program even when they give
    // no key: the browser's menus and shortcuts stay out of the way.
    return (e->altKey || e->ctrlKey) && std::string(e->key) != "Alt" && std::string(e->key) != "Control";
  }
  if (page_backend) page_backend->key(code);
  return EM_TRUE;
}

// A release outside the page may never arrive; a pick waiting for the
// buttons to go up would wait for ever.
EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
  if (page_backend) page_backend->pointer(-1, -1, 0, 0);
  return EM_FALSE;
}

WebBackend::WebBackend() {
  // The page's runtime starts with every permission bit masked, which would
  // leave the files the program creates unreadable to itself.
  umask(022);
  script_.name = "feed";
  script_.screenshots_allowed = false;
  page_backend = this;
  emscripten_set_keydown_callback("#screen", nullptr, EM_FALSE, on_key_down);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_blur);
}

WebBackend::~WebBackend() {
  emscripten_set_keydown_callback("#screen", nullptr, EM_FALSE, nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
  if (page_backend == this) page_backend = nullptr;
}

bool WebBackend::next_event(BackendEvent* event) {
  // A pause in a feed ends the feed there; the page's own input goes on.
  if (!script_.steps.empty() && script_next_event(&script_, &pointer_, event, &script_failure_)) {
    double now = emscripten_get_now();
    if (now - last_yield_ >= FEED_SLICE_MS) {
      present_if_changed();
      os_background_run_pending();
      page_wait_for_input(0);
      last_yield_ = emscripten_get_now();
    }
    return true;
  }
  if (!input_.empty()) {
    *event = input_.front();
    input_.pop_front();
    return true;
  }
  present_if_changed();
  os_background_run_pending();
  page_waiting(script_failure_.c_str());
  script_failure_.clear();
  page_wait_for_input(IDLE_WAIT_MS);
  last_yield_ = emscripten_get_now();
  return false;
}

void WebBackend::present() {
  GrScreen screen = gr_screen();
  if (!screen.pixels || screen.width <= 0 || screen.height <= 0) return;
  const uint8_t(*palette)[3] = gr_palette();
  uint32_t colours[16];
  // Canvas image data is R, G, B, A in memory order.
  for (int i = 0; i < 16; i++)
    colours[i] = 0xFF000000u | uint32_t(palette[i][2]) << 16 | uint32_t(palette[i][1]) << 8 | palette[i][0];
  size_t count = static_cast<size_t>(screen.width) * screen.height;
  rgba_.resize(count);
  for (size_t i = 0; i < count; i++) rgba_[i] = colours[screen.pixels[i] & 15];
  page_show_frame(rgba_.data(), screen.width, screen.height);
  shown_change_ = gr_change_count();
  shown_once_ = true;
}

void WebBackend::present_if_changed() {
  if (shown_once_ && gr_change_count() == shown_change_) return;
  present();
}

bool WebBackend::feed(const std::string& text, std::string* error_message) {
  if (!script_read_text(&script_, text, error_message)) return false;
  page_wake();
  return true;
}

void WebBackend::key(uint16_t code) {
  input_.push_back(BackendEvent{BackendEvent::KEY, code, pointer_.x, pointer_.y, pointer_.left, pointer_.right});
  page_wake();
}

// x < 0 keeps the pixel and changes only the buttons. Of a run of moves only
// the latest matters (a pick redraws for each), so a move replaces one
// still waiting.
void WebBackend::pointer(int x, int y, int left, int right) {
  if (x < 0) {
    x = pointer_.x;
    y = pointer_.y;
  }
  if (x == pointer_.x && y == pointer_.y && left == pointer_.left && right == pointer_.right) return;
  bool only_moved = left == pointer_.left && right == pointer_.right;
  pointer_ = ScriptPointer{x, y, left, right};
  BackendEvent event{BackendEvent::MOUSE, 0, x, y, left, right};
  if (only_moved && !input_.empty() && input_.back().kind == BackendEvent::MOUSE &&
      input_.back().left == left && input_.back().right == right)
    input_.back() = event;
  else
    input_.push_back(event);
  page_wake();
}

// A notch of the wheel with the pointer at the pixel, as the desktop gives it.
void WebBackend::wheel(int x, int y, bool up) {
  pointer_.x = x;
  pointer_.y = y;
  input_.push_back(BackendEvent{up ? BackendEvent::WHEEL_UP : BackendEvent::WHEEL_DOWN, 0, x, y, pointer_.left,
                                pointer_.right});
  page_wake();
}

}  // namespace

// The page always fills its window at 4:3; its picture is sharp at any size.
std::unique_ptr<Backend> make_window_backend(bool, std::string*) { return std::make_unique<WebBackend>(); }

// --- What the page calls.

extern "C" {

// Queues the events of script lines; "" when every line could be read,
// else the message naming the line (and nothing of the text is queued).
EMSCRIPTEN_KEEPALIVE const char* velmora_web_feed(const char* text) {
  static std::string message;
  message.clear();
  if (!page_backend) {
    message = "the editor is not running";
    return message.c_str();
  }
  if (!page_backend->feed(text, &message) && message.empty()) message = "cannot read the script";
  return message.c_str();
}

// The pointer at (px, py) of a canvas shown (shown_w, shown_h) large, with
// the buttons held (bit 0 left, bit 1 right).
EMSCRIPTEN_KEEPALIVE void velmora_web_pointer(double px, double py, double shown_w, double shown_h, int buttons) {
  if (!page_backend) return;
  GrScreen screen = gr_screen();
  int x = 0, y = 0;
  web_canvas_to_screen(px, py, shown_w, shown_h, screen.width, screen.height, &x, &y);
  page_backend->pointer(x, y, buttons & 1, (buttons >> 1) & 1);
}

// One notch of the wheel (up when up is 1) with the pointer at (px, py).
EMSCRIPTEN_KEEPALIVE void velmora_web_wheel(double px, double py, double shown_w, double shown_h, int up) {
  if (!page_backend) return;
  GrScreen screen = gr_screen();
  int x = 0, y = 0;
  web_canvas_to_screen(px, py, shown_w, shown_h, screen.width, screen.height, &x, &y);
  page_backend->wheel(x, y, up != 0);
}

// The framebuffer as palette indexes; *width and *height give its size.
EMSCRIPTEN_KEEPALIVE const uint8_t* velmora_web_screen(int* width, int* height) {
  GrScreen screen = gr_screen();
  *width = screen.pixels ? screen.width : 0;
  *height = screen.pixels ? screen.height : 0;
  return screen.pixels;
}

}  // extern "C"
