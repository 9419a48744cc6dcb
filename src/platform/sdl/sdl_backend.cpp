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

#include "platform/screen/gr.h"
#include "platform/keycodes.h"
#include "platform/sdl/picture_scale.h"

namespace {

// A frame is shown at most this often; in between, changes pile up.
constexpr Uint64 PRESENT_INTERVAL_MS = 16;
// How long an idle poll sleeps in the host before answering "no event".
constexpr int IDLE_WAIT_MS = 50;

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(bool integer_scale) : integer_scale_(integer_scale) {}
  ~SdlBackend() override;
  bool open(std::string* error_message);

  bool next_event(BackendEvent* event) override;
  void present() override;
  void warp_pointer(int x, int y) override;
  void set_cursor_visible(bool visible) override;
  void set_title(const char* title) override;

 private:
  bool translate(const SDL_Event& e, BackendEvent* event);
  bool translate_key(const SDL_KeyboardEvent& key, BackendEvent* event);
  void present_if_due();
  bool place_picture(const GrScreen& screen, int area_w, int area_h, PictureRect* rect);
  void pixel_size(int* area_w, int* area_h);
  void window_to_screen(int wx, int wy, int* x, int* y);
  void toggle_full_screen();
  BackendEvent mouse_event() const { return BackendEvent{BackendEvent::MOUSE, 0, x_, y_, left_, right_}; }

  bool integer_scale_;
  SDL_Window* window_ = nullptr;
  PictureScaler scaler_;
  // Used only when the window's own pixels are not 32 bits wide.
  SDL_Surface* shadow_ = nullptr;

  uint32_t shown_change_ = 0;
  bool window_dirty_ = true;  // exposed or resized: show again whatever the framebuffer did
  Uint64 last_present_ = 0;

  // Keys of a text event beyond its first, notches of a wheel event beyond its first.
  std::deque<BackendEvent> pending_;
  int x_ = 0, y_ = 0, left_ = 0, right_ = 0;
  // The text event that follows an Alt combination's key event is not a key
  // of its own (the combination was delivered already).
  bool drop_next_text_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_window_backend(bool integer_scale, std::string* error_message) {
  auto backend = std::make_unique<SdlBackend>(integer_scale);
  if (!backend->open(error_message)) return nullptr;
  return backend;
}

namespace {

bool SdlBackend::open(std::string* error_message) {
  // Signals keep their usual meaning; only the window's close button asks to quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own pixels, written by the program: no graphics context,
  // which would cost most of the start-up time and most of the memory.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    // A display named but not reached is another fault than none named.
    const char* display = SDL_getenv("DISPLAY");
    if (display && *display)
      SDL_SetError("the display %s does not answer", display);
    else
      SDL_SetError("no display found (is DISPLAY or WAYLAND_DISPLAY set?)");
    return failed("cannot open a window: ");
  }

  // The largest whole multiple of 640 x 480 that leaves room on the desktop.
  int factor = 1;
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
    factor = std::max(1, std::min(desktop.w * 9 / 10 / 640, desktop.h * 9 / 10 / 480));
  window_ = SDL_CreateWindow("Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * factor, 480 * factor,
                             SDL_WINDOW_RESIZABLE);
  if (!window_) return failed("cannot open a window: ");
  SDL_SetWindowMinimumSize(window_, 320, 240);
  if (!SDL_GetWindowSurface(window_)) return failed("cannot open a window: ");
  // The DOS program had no pointer on the screen until it showed one.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  present();
  return true;
}

SdlBackend::~SdlBackend() {
  if (shadow_) SDL_FreeSurface(shadow_);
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
  // The surface is made again by the library after a resize.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  SDL_Surface* target = surface;
  if (surface->format->BytesPerPixel != 4) {
    if (!shadow_ || shadow_->w != surface->w || shadow_->h != surface->h) {
      if (shadow_) SDL_FreeSurface(shadow_);
      shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
    }
    if (!shadow_) return;
    target = shadow_;
  }
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  PictureRect rect;
  if (screen.pixels && place_picture(screen, target->w, target->h, &rect)) {
    const uint8_t(*palette)[3] = gr_palette();
    uint32_t colours[16];
    for (int i = 0; i < 16; i++) colours[i] = SDL_MapRGB(target->format, palette[i][0], palette[i][1], palette[i][2]);
    scaler_prepare(&scaler_, screen.width, screen.height, rect.w, rect.h);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    uint32_t* out = static_cast<uint32_t*>(target->pixels) + static_cast<size_t>(rect.y) * (target->pitch / 4) + rect.x;
    scaler_run(&scaler_, screen.pixels, colours, out, target->pitch / 4);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  }
  if (target != surface) SDL_BlitSurface(target, nullptr, surface, nullptr);
  SDL_UpdateWindowSurface(window_);
  // For the start-up benchmark: end as soon as the program's screen is shown.
  static const bool exit_after_first_frame = getenv("VELMORA_EXIT_AFTER_FIRST_FRAME") != nullptr;
  if (exit_after_first_frame && screen.pixels) _exit(0);
  shown_change_ = gr_change_count();
  last_present_ = SDL_GetTicks64();
  window_dirty_ = false;
}

// The program's cursor moves; the host's pointer stays where the user's hand
// put it, so the next motion brings the program's cursor back under it.
// Nothing that is drawn or written depends on the host's pointer until it
// moves, so every screen and file stays as the program makes them.
void SdlBackend::warp_pointer(int x, int y) {
  GrScreen screen = gr_screen();
  if (screen.width <= 0 || screen.height <= 0) return;
  x_ = std::clamp(x, 0, screen.width - 1);
  y_ = std::clamp(y, 0, screen.height - 1);
}

void SdlBackend::set_cursor_visible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SdlBackend::set_title(const char* title) { SDL_SetWindowTitle(window_, title); }

void SdlBackend::toggle_full_screen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  window_dirty_ = true;
}

void SdlBackend::present_if_due() {
  if (!window_dirty_ && gr_change_count() == shown_change_) return;
  if (SDL_GetTicks64() - last_present_ < PRESENT_INTERVAL_MS) return;
  present();
}

bool SdlBackend::translate(const SDL_Event& e, BackendEvent* event) {
  switch (e.type) {
    case SDL_QUIT:
      // The program asks its quit question wherever it waits for input.
      *event = BackendEvent{BackendEvent::CLOSE, 0, x_, y_, left_, right_};
      return true;
    case SDL_MOUSEWHEEL: {
      int notches = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) return false;
      window_to_screen(e.wheel.mouseX, e.wheel.mouseY, &x_, &y_);
      // Further notches of one event come as events of their own.
      BackendEvent::Kind kind = notches > 0 ? BackendEvent::WHEEL_UP : BackendEvent::WHEEL_DOWN;
      for (int i = std::abs(notches); i > 1; --i) pending_.push_back(BackendEvent{kind, 0, x_, y_, left_, right_});
      *event = BackendEvent{kind, 0, x_, y_, left_, right_};
      return true;
    }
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
  if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
    // The window's own key, never the program's.
    toggle_full_screen();
    return false;
  }
  if (alt && sym >= SDLK_a && sym <= SDLK_z) {
    code = bios_key_for_alt_letter(static_cast<char>('a' + (sym - SDLK_a)));
  } else if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z) {
    // Control letters have no text; the BIOS gave them codes 1 to 26.
    code = bios_key_for_ctrl_letter(static_cast<char>('a' + (sym - SDLK_a)));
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

// Where the picture goes in the window's pixels, and their number.
bool SdlBackend::place_picture(const GrScreen& screen, int area_w, int area_h, PictureRect* rect) {
  if (screen.width <= 0 || screen.height <= 0) return false;
  return picture_rect(screen.width, area_w, area_h, integer_scale_, rect);
}

void SdlBackend::pixel_size(int* area_w, int* area_h) { SDL_GetWindowSizeInPixels(window_, area_w, area_h); }

// A window point (in window units) to the screen pixel shown there.
void SdlBackend::window_to_screen(int wx, int wy, int* x, int* y) {
  GrScreen screen = gr_screen();
  PictureRect rect;
  int area_w = 0, area_h = 0, win_w = 0, win_h = 0;
  pixel_size(&area_w, &area_h);
  if (!place_picture(screen, area_w, area_h, &rect)) {
    *x = *y = 0;
    return;
  }
  SDL_GetWindowSize(window_, &win_w, &win_h);
  int ax = win_w > 0 ? static_cast<int>(static_cast<long long>(wx) * area_w / win_w) : wx;
  int ay = win_h > 0 ? static_cast<int>(static_cast<long long>(wy) * area_h / win_h) : wy;
  area_to_screen(rect, screen.width, screen.height, ax, ay, x, y);
}

}  // namespace
