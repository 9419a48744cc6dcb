// Where input comes from and where the framebuffer is shown. The kit talks
// to exactly one backend; the drawing and command code never see it.
#pragma once
#include <cstdint>
#include <stdexcept>

struct BackendEvent {
  // WHEEL_UP and WHEEL_DOWN are one notch with the pointer at (x, y); CLOSE
  // is the window's close request.
  enum Kind { KEY, MOUSE, WHEEL_UP, WHEEL_DOWN, CLOSE } kind;
  uint16_t key;     // BIOS key code for KEY
  int x, y;         // screen pixel for MOUSE and the wheel
  int left, right;  // button state after a MOUSE event
};

class Backend {
 public:
  virtual ~Backend() = default;
  // The next input event. When none is pending a real screen presents the
  // frame and waits a few milliseconds before answering false; the headless
  // backend never waits and throws ScriptEnded when its script is used up.
  virtual bool next_event(BackendEvent* event) = 0;
  // Shows the framebuffer now (the cursor is composited, never drawn into it).
  virtual void present() = 0;
  virtual void warp_pointer(int x, int y) = 0;
  virtual void set_cursor_visible(bool visible) = 0;
  // The window's title; a screen without one ignores it.
  virtual void set_title(const char* title) {}
};

// Thrown by the headless backend when the script has no events left; the
// entry point catches it, writes the screenshot and exits with status 0.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("script ended") {}
};

// Where a world point of the drawing window (which = 0) or of the drawing
// pad (which = 1) lies on the screen, under the view at the moment the
// event is read. The program gives it to a backend whose input names world
// points (a script's wclick and pclick).
using WorldToScreen = void (*)(int which, float wx, float wy, int* px, int* py);

void platform_set_backend(Backend* backend);
Backend* platform_backend();
