// The desktop window: a view of the framebuffer, and the host's keyboard and
// mouse turned into BIOS key codes and screen pixels. Nothing else in the
// program knows about SDL.
#include "platform/window_backend.h"

#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/gr.h"
#include "platform/keycodes.h"

namespace {

// A frame is shown at most this often; in between, changes pile up.
constexpr Uint64 PRESENT_INTERVAL_MS = 16;
// How long an idle poll sleeps in the host before answering "no event".
constexpr int IDLE_WAIT_MS = 50;

class SdlBackend : public Backend {
 public:
  ~SdlBackend() override;
  bool open(std::string* error_message);

  bool next_event(BackendEvent* event) override;
  void present() override;
  void warp_pointer(int x, int y) override;
  void set_cursor_visible(bool visible) override;

 private:
  bool translate(const SDL_Event& e, BackendEvent* event);
  bool translate_key(const SDL_KeyboardEvent& key, BackendEvent* event);
  void present_if_due();
  bool picture_rect(const GrScreen& screen, SDL_Rect* rect);
  void window_to_screen(int wx, int wy, int* x, int* y);
  BackendEvent mouse_event() const { return BackendEvent{BackendEvent::MOUSE, 0, x_, y_, left_, right_}; }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  std::vector<Uint32> rgb_;

  uint32_t shown_change_ = 0;
  bool window_dirty_ = true;  // exposed or resized: show again whatever the framebuffer did
  Uint64 last_present_ = 0;

  std::deque<BackendEvent> pending_;  // keys of a text event beyond its first
  int x_ = 0, y_ = 0, left_ = 0, right_ = 0;
  // The text event that follows an Alt combination's key event is not a key
  // of its own (the combination was delivered already).
  bool drop_next_text_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_window_backend(std::string* error_message) {
  auto backend = std::make_unique<SdlBackend>();
  if (!backend->open(error_message)) return nullptr;
  return backend;
}

namespace {

bool SdlBackend::open(std::string* error_message) {
  // Signals keep their usual meaning; only the window's close button asks to quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  auto failed = [&](const char* what) {
    if (error_message) *error_message = std::string(what) + SDL_GetError();
    return false;
  };
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return failed("cannot open a window: ");
  // Without a display the library falls back to a window nobody can see;
  // the editor would then wait for ever for keys. Only on explicit request.
  const char* driver = SDL_GetCurrentVideoDriver();
  bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_SetError("no display found (is DISPLAY or WAYLAND_DISPLAY set?)");
    return failed("cannot open a window: ");
  }

  // The largest whole multiple of 640 x 480 that leaves room on the desktop.
  int factor = 1;
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
    factor = std::max(1, std::min(desktop.w * 9 / 10 / 640, desktop.h * 9 / 10 / 480));
  window_ = SDL_CreateWindow("Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * factor, 480 * factor,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) return failed("cannot open a window: ");
  SDL_SetWindowMinimumSize(window_, 320, 240);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) return failed("cannot open a window: ");
  // The DOS program had no pointer on the screen until it showed one.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  present();
  return true;
}

SdlBackend::~SdlBackend() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlBackend::next_event(BackendEvent* event) {
  if (!pending_.empty()) {
    *event = pending_.front();
    pending_.pop_front();
    return true;
  }
  // Also while events stream in, so that marks following the pointer show.
  present_if_due();
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (translate(e, event)) return true;
  present_if_due();
  // Idle: sleep in the host instead of spinning, since callers poll in loops;
  // a change not shown yet only waits until its frame is due.
  int wait_ms = IDLE_WAIT_MS;
  if (window_dirty_ || gr_change_count() != shown_change_) {
    Uint64 since = SDL_GetTicks64() - last_present_;
    wait_ms = since >= PRESENT_INTERVAL_MS ? 1 : static_cast<int>(PRESENT_INTERVAL_MS - since);
  }
  if (SDL_WaitEventTimeout(&e, wait_ms) && translate(e, event)) return true;
  return false;
}

void SdlBackend::present() {
  GrScreen screen = gr_screen();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect rect;
  if (screen.pixels && picture_rect(screen, &rect)) {
    if (screen.width != texture_w_ || screen.height != texture_h_) {
      // The program switched modes (text title screen, then graphics).
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screen.width,
                                   screen.height);
      texture_w_ = texture_ ? screen.width : 0;
      texture_h_ = texture_ ? screen.height : 0;
      rgb_.assign(static_cast<size_t>(screen.width) * screen.height, 0);
    }
    if (texture_) {
      const uint8_t(*palette)[3] = gr_palette();
      Uint32 colours[16];
      for (int i = 0; i < 16; i++)
        colours[i] = 0xFF000000u | Uint32(palette[i][0]) << 16 | Uint32(palette[i][1]) << 8 | palette[i][2];
      size_t count = rgb_.size();
      for (size_t i = 0; i < count; i++) rgb_[i] = colours[screen.pixels[i] & 15];
      SDL_UpdateTexture(texture_, nullptr, rgb_.data(), screen.width * 4);
      SDL_RenderCopy(renderer_, texture_, nullptr, &rect);
    }
  }
  SDL_RenderPresent(renderer_);
  // For the start-up benchmark: end as soon as the program's screen is shown.
  static const bool exit_after_first_frame = getenv("VELMORA_EXIT_AFTER_FIRST_FRAME") != nullptr;
  if (exit_after_first_frame && screen.pixels) _exit(0);
  shown_change_ = gr_change_count();
  last_present_ = SDL_GetTicks64();
  window_dirty_ = false;
}

void SdlBackend::warp_pointer(int x, int y) {
  GrScreen screen = gr_screen();
  SDL_Rect rect;
  if (!picture_rect(screen, &rect)) return;
  x = std::clamp(x, 0, screen.width - 1);
  y = std::clamp(y, 0, screen.height - 1);
  int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  SDL_GetWindowSize(window_, &win_w, &win_h);
  if (out_w <= 0 || out_h <= 0) return;
  // The middle of the screen pixel, so the motion this causes maps back to it.
  long ox = rect.x + (2L * x + 1) * rect.w / (2L * screen.width);
  long oy = rect.y + (2L * y + 1) * rect.h / (2L * screen.height);
  x_ = x;
  y_ = y;
  SDL_WarpMouseInWindow(window_, static_cast<int>(ox * win_w / out_w), static_cast<int>(oy * win_h / out_h));
}

void SdlBackend::set_cursor_visible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SdlBackend::present_if_due() {
  if (!window_dirty_ && gr_change_count() == shown_change_) return;
  if (SDL_GetTicks64() - last_present_ < PRESENT_INTERVAL_MS) return;
  present();
}

bool SdlBackend::translate(const SDL_Event& e, BackendEvent* event) {
  switch (e.type) {
    case SDL_QUIT:
      // Closing the window is the program's own quit key, with its question.
      *event = BackendEvent{BackendEvent::KEY, KEY_ALT_X, x_, y_, left_, right_};
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && (left_ || right_)) {
        // A release outside the window may never arrive; a pick waiting for
        // the buttons to go up would wait for ever.
        left_ = right_ = 0;
        *event = mouse_event();
        return true;
      }
      window_dirty_ = true;
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return translate_key(e.key, event);
    case SDL_TEXTINPUT: {
      bool drop = drop_next_text_;
      drop_next_text_ = false;
      if (drop) return false;
      for (const char* c = e.text.text; *c; c++) {
        unsigned char ch = static_cast<unsigned char>(*c);
        // The screen font and the BIOS keys are ASCII; other characters have no key.
        if (ch >= 0x20 && ch <= 0x7E)
          pending_.push_back(BackendEvent{BackendEvent::KEY, bios_key_for_char(ch), x_, y_, left_, right_});
      }
      if (pending_.empty()) return false;
      *event = pending_.front();
      pending_.pop_front();
      return true;
    }
    case SDL_MOUSEMOTION: {
      // Only the latest of a run of motions matters; a pick redraws per event.
      SDL_Event next;
      if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_MOUSEMOTION)
        return false;
      int x = 0, y = 0;
      window_to_screen(e.motion.x, e.motion.y, &x, &y);
      if (x == x_ && y == y_) return false;
      x_ = x;
      y_ = y;
      *event = mouse_event();
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) return false;
      window_to_screen(e.button.x, e.button.y, &x_, &y_);
      int pressed = e.type == SDL_MOUSEBUTTONDOWN ? 1 : 0;
      (e.button.button == SDL_BUTTON_LEFT ? left_ : right_) = pressed;
      *event = mouse_event();
      return true;
    }
    default:
      return false;
  }
}

// Printable characters come as text events (they honour Shift, Caps Lock and
// the keyboard layout); the keys below have no text and come from here.
bool SdlBackend::translate_key(const SDL_KeyboardEvent& key, BackendEvent* event) {
  drop_next_text_ = false;
  if (key.type != SDL_KEYDOWN) return false;
  Uint16 mod = key.keysym.mod;
  // AltGr types characters; it is not Alt.
  bool alt = (mod & KMOD_ALT) && !(mod & KMOD_MODE) && !(mod & KMOD_CTRL);
  bool numpad_keys = !(mod & KMOD_NUM);
  SDL_Keycode sym = key.keysym.sym;
  uint16_t code = 0;
  if (alt) drop_next_text_ = true;
  if (alt && sym >= SDLK_a && sym <= SDLK_z) {
    code = bios_key_for_alt_letter(static_cast<char>('a' + (sym - SDLK_a)));
  } else if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z) {
    // Control letters have no text; the BIOS gave them codes 1 to 26.
    code = bios_key_for_char(static_cast<unsigned char>(1 + (sym - SDLK_a)));
  } else if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    code = static_cast<uint16_t>(KEY_F1 + (sym - SDLK_F1) * 0x100);
  } else {
    switch (sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER: code = KEY_ENTER; break;
      case SDLK_ESCAPE: code = KEY_ESC; break;
      case SDLK_BACKSPACE: code = KEY_BACKSPACE; break;
      case SDLK_TAB: code = KEY_TAB; break;
      case SDLK_UP: code = KEY_UP; break;
      case SDLK_DOWN: code = KEY_DOWN; break;
      case SDLK_LEFT: code = KEY_LEFT; break;
      case SDLK_RIGHT: code = KEY_RIGHT; break;
      case SDLK_HOME: code = KEY_HOME; break;
      case SDLK_END: code = KEY_END; break;
      case SDLK_PAGEUP: code = KEY_PGUP; break;
      case SDLK_PAGEDOWN: code = KEY_PGDN; break;
      case SDLK_INSERT: code = KEY_INS; break;
      case SDLK_DELETE: code = KEY_DEL; break;
      // With Num Lock off the keypad is the cursor block; with it on its
      // digits arrive as text.
      case SDLK_KP_8: code = numpad_keys ? KEY_UP : 0; break;
      case SDLK_KP_2: code = numpad_keys ? KEY_DOWN : 0; break;
      case SDLK_KP_4: code = numpad_keys ? KEY_LEFT : 0; break;
      case SDLK_KP_6: code = numpad_keys ? KEY_RIGHT : 0; break;
      case SDLK_KP_7: code = numpad_keys ? KEY_HOME : 0; break;
      case SDLK_KP_1: code = numpad_keys ? KEY_END : 0; break;
      case SDLK_KP_9: code = numpad_keys ? KEY_PGUP : 0; break;
      case SDLK_KP_3: code = numpad_keys ? KEY_PGDN : 0; break;
      case SDLK_KP_0: code = numpad_keys ? KEY_INS : 0; break;
      case SDLK_KP_PERIOD: code = numpad_keys ? KEY_DEL : 0; break;
      default: break;
    }
  }
  if (code == 0) return false;
  *event = BackendEvent{BackendEvent::KEY, code, x_, y_, left_, right_};
  return true;
}

// Where the picture goes in the window, in renderer pixels: 4:3 whatever the
// number of lines, a whole multiple of 640 x 480 where one fits, centred.
bool SdlBackend::picture_rect(const GrScreen& screen, SDL_Rect* rect) {
  int out_w = 0, out_h = 0;
  if (screen.width <= 0 || screen.height <= 0 || SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0) return false;
  if (out_w <= 0 || out_h <= 0) return false;
  int pic_w = screen.width, pic_h = screen.width * 3 / 4;
  int factor = std::min(out_w / pic_w, out_h / pic_h);
  int w, h;
  if (factor >= 1) {
    w = pic_w * factor;
    h = pic_h * factor;
  } else {
    w = out_w;
    h = out_w * 3 / 4;
    if (h > out_h) {
      h = out_h;
      w = out_h * 4 / 3;
    }
  }
  *rect = SDL_Rect{(out_w - w) / 2, (out_h - h) / 2, std::max(w, 1), std::max(h, 1)};
  return true;
}

// A window point (in window units) to the screen pixel shown there, clamped
// to the screen, as a mouse on the letterbox still points at the edge.
void SdlBackend::window_to_screen(int wx, int wy, int* x, int* y) {
  GrScreen screen = gr_screen();
  SDL_Rect rect;
  if (!picture_rect(screen, &rect)) {
    *x = *y = 0;
    return;
  }
  int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  SDL_GetWindowSize(window_, &win_w, &win_h);
  long ox = win_w > 0 ? long(wx) * out_w / win_w : wx;
  long oy = win_h > 0 ? long(wy) * out_h / win_h : wy;
  long px = ox < rect.x ? -1 : (ox - rect.x) * screen.width / rect.w;
  long py = oy < rect.y ? -1 : (oy - rect.y) * screen.height / rect.h;
  *x = static_cast<int>(std::clamp(px, 0L, long(screen.width - 1)));
  *y = static_cast<int>(std::clamp(py, 0L, long(screen.height - 1)));
}

}  // namespace
