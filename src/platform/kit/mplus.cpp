// The kit's windows, mouse, input events and video modes, and the drawing
// helpers its menu bar and message boxes share.
#include "platform/kit/mplus.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/screen/gr.h"
#include "platform/kit/mplus_internal.h"

namespace {

// Keeps a list of windows over one drawing state in gr, and turns backend events into the kit's
// own. Opening, selecting or closing a window first stores the live text position and colour of
// the current one, then loads another window's viewport, origin and text window into gr. Helpers
// that draw outside the current window save gr's state, switch to the whole screen, and put the
// state back. A popup also carries the pixels it covers, so overlapping popups have to be closed
// last opened first. Input passes through one loop, which updates the shared mouse state and
// handles close requests on the way.
struct KitWindow {
  WindowHandle handle;
  bool popup;
  int x1, y1, x2, y2;      // the whole rectangle, frame included
  int ax1, ay1, ax2, ay2;  // drawing area
  int ox, oy;              // view origin, absolute
  int tr1, tc1, tr2, tc2;  // text window, absolute cells
  int row, col;            // text position kept while another window is current
  int text_colour;
  int fill;
  KitSavedPixels beneath;  // popups only
};

// All that the kit remembers between calls, apart from the menu's and the box's own state. Windows
// are named by handle, not pointer, because the vector moves its elements when it grows or
// shrinks.
struct KitState {
  std::vector<KitWindow> windows;  // in opening order; the last popup is on top
  // Counts up from 1, so a handle never equals NO_WINDOW and a closed window's handle is not given
  // out again before mplus_reset.
  WindowHandle next_handle = 1;
  WindowHandle current = NO_WINDOW;
  int mouse_x = 0, mouse_y = 0, left = 0, right = 0;
  bool mouse_events = false;
  bool cursor_visible = false;
  // 0 lets every graphics mode through.
  int allowed_mode = 0;
  MplusCloseHandler close_handler = nullptr;
  MplusWheelHandler wheel_handler = nullptr;
  // Set while the close handler runs, so that a second close request does not start it again.
  bool in_close_handler = false;
};

// The kit's single instance.
KitState kit;

// Must differ from 0, the colour gr puts behind text, so that kit_draw_cells can tell glyph pixels
// from background.
constexpr int MARK_COLOUR = 15;

// The pointer goes into kit.windows and is good only until a window is added or removed. NO_WINDOW
// finds nothing.
KitWindow* find_window(WindowHandle h) {
  for (KitWindow& w : kit.windows) {
    if (w.handle == h) return &w;
  }
  return nullptr;
}

// The current window's text position and colour live in gr while it is
// current; keep them before anything else takes gr over.
void keep_live_state() {
  // With no current window there is nowhere to keep the values, and gr's are left to be
  // overwritten.
  KitWindow* w = find_window(kit.current);
  if (!w) return;
  gr_get_text_position(&w->row, &w->col);
  w->text_colour = gr_get_text_colour();
}

// Loads a window's stored state into gr. It does not set kit.current and does not save what gr
// held, so callers run keep_live_state first where that matters.
void apply_window(KitWindow* w) {
  gr_set_viewport(w->ax1, w->ay1, w->ax2, w->ay2);
  gr_set_view_origin(w->ox, w->oy);
  gr_set_text_window(w->tr1, w->tc1, w->tr2, w->tc2);
  // A position taken while the text window was elsewhere may lie outside.
  int rows = w->tr2 - w->tr1 + 1, cols = w->tc2 - w->tc1 + 1;
  // One column past the end is accepted, as the position after a full line: a text window 10 cells
  // wide allows columns 1 to 11. Anything else outside goes back to the top left.
  if (w->row < 1 || w->row > rows || w->col < 1 || w->col > cols + 1) {
    w->row = 1;
    w->col = 1;
  }
  gr_set_text_position(w->row, w->col);
  gr_set_text_colour(w->text_colour);
}

int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Shared by base windows and popups: checks the rectangle, works out drawing area and text window,
// draws the window and makes it current. Corners may come in either order. Without a screen, or
// with the rectangle wholly off it, the result is NO_WINDOW and the current window stays as it
// was.
WindowHandle open_window(bool popup, int x1, int y1, int x2, int y2, int style, int frame_colour, int fill_colour,
                         bool text_cells) {
  GrScreen s = gr_screen();
  if (!s.pixels || s.width <= 0) return NO_WINDOW;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 < 0 || y2 < 0 || x1 >= s.width || y1 >= s.height) return NO_WINDOW;

  // Has to come before kit.current changes, or the previous window would lose its text position.
  keep_live_state();
  KitWindow w{};
  w.handle = kit.next_handle++;
  w.popup = popup;
  w.x1 = x1, w.y1 = y1, w.x2 = x2, w.y2 = y2;
  // The double frame takes two pixels on each side.
  int inset = style == 2 ? 2 : 0;
  w.ax1 = x1 + inset, w.ay1 = y1 + inset, w.ax2 = x2 - inset, w.ay2 = y2 - inset;
  // A rectangle too small for its frame still gets a drawing area one pixel wide or high.
  if (w.ax1 > w.ax2) w.ax2 = w.ax1;
  if (w.ay1 > w.ay2) w.ay2 = w.ay1;
  w.ox = w.ax1, w.oy = w.ay1;
  int ch = s.cell_height > 0 ? s.cell_height : 16;
  int rows = s.text_rows > 0 ? s.text_rows : s.height / ch;
  if (!popup) {
    // The base window writes anywhere, so the prompt line stays reachable.
    w.tr1 = 1, w.tc1 = 1, w.tr2 = rows, w.tc2 = 80;
  } else if (text_cells) {
    // The rectangle lies on cell borders here, and the text window is one cell inside it. With
    // 16-pixel cells, rows 5 to 10 and columns 10 to 30 give pixels 72,64 to 239,159 and a text
    // window of rows 6 to 9 and columns 11 to 29.
    w.tr1 = y1 / ch + 2, w.tc1 = x1 / 8 + 2;
    w.tr2 = (y2 + 1) / ch - 1, w.tc2 = (x2 + 1) / 8 - 1;
  } else {
    // Only cells wholly inside the drawing area count, so the start rounds up and the end rounds
    // down. A drawing area from x 102 to 297 gives columns 14 to 37, which are pixels 104 to 295.
    w.tr1 = (w.ay1 + ch - 1) / ch + 1, w.tc1 = (w.ax1 + 7) / 8 + 1;
    w.tr2 = (w.ay2 + 1) / ch, w.tc2 = (w.ax2 + 1) / 8;
  }
  // The start is clamped first and then bounds the end, so at least one row and one column remain.
  w.tr1 = clampi(w.tr1, 1, rows), w.tr2 = clampi(w.tr2, w.tr1, rows);
  w.tc1 = clampi(w.tc1, 1, 80), w.tc2 = clampi(w.tc2, w.tc1, 80);
  w.row = 1, w.col = 1;
  w.text_colour = gr_get_text_colour();
  w.fill = fill_colour;
  // Must happen before the fill below, which overwrites these pixels.
  if (popup) kit_save_pixels(x1, y1, x2, y2, &w.beneath);

  kit_rectangle(GR_FILL_SOLID, x1, y1, x2, y2, fill_colour);
  if (style == 2) kit_double_frame(x1, y1, x2, y2, frame_colour);

  kit.windows.push_back(std::move(w));
  kit.current = kit.windows.back().handle;
  apply_window(&kit.windows.back());
  return kit.current;
}

// Only removes the entry. Dealing with kit.current is up to the caller, and pointers from
// find_window are no longer valid afterwards.
void forget_window(WindowHandle h) {
  kit.windows.erase(std::remove_if(kit.windows.begin(), kit.windows.end(),
                                   [h](const KitWindow& w) { return w.handle == h; }),
                    kit.windows.end());
}

// Gr's screen changed behind its back; one pixel drawn through gr tells a
// presenting window that the frame is new.
void note_screen_changed(int x, int y, int colour) {
  // Leaves gr's drawing colour changed, so the caller saves and restores gr's state around it.
  gr_set_colour(colour);
  gr_set_pixel(x, y);
}

}  // namespace

// --- Helpers shared by the kit's files.

KitGrState kit_save_gr_state() {
  KitGrState s{};
  gr_get_viewport(&s.vx1, &s.vy1, &s.vx2, &s.vy2);
  gr_get_view_origin(&s.ox, &s.oy);
  gr_get_text_window(&s.tr1, &s.tc1, &s.tr2, &s.tc2);
  gr_get_text_position(&s.row, &s.col);
  s.text_colour = gr_get_text_colour();
  s.colour = gr_get_colour();
  s.write_mode = gr_get_write_mode();
  s.style = gr_get_line_style();
  return s;
}

// The text window goes in before the text position, because the position counts from that window's
// corner.
void kit_restore_gr_state(const KitGrState& s) {
  gr_set_viewport(s.vx1, s.vy1, s.vx2, s.vy2);
  gr_set_view_origin(s.ox, s.oy);
  gr_set_text_window(s.tr1, s.tc1, s.tr2, s.tc2);
  gr_set_text_position(s.row, s.col);
  gr_set_text_colour(s.text_colour);
  gr_set_colour(s.colour);
  gr_set_write_mode(s.write_mode);
  gr_set_line_style(s.style);
}

// Makes gr's coordinates equal to screen pixels and cells. Callers that draw for a moment wrap it
// in kit_save_gr_state and kit_restore_gr_state.
void kit_use_whole_screen() {
  GrScreen s = gr_screen();
  gr_set_viewport(0, 0, s.width - 1, s.height - 1);
  gr_set_view_origin(0, 0);
  gr_set_text_window(1, 1, kit_text_rows(), 80);
  gr_set_write_mode(GR_WRITE_REPLACE);
  gr_set_line_style(GR_STYLE_SOLID);
}

int kit_cell_height() {
  int ch = gr_screen().cell_height;
  return ch > 0 ? ch : 16;
}

// Uses gr's own count when there is one, else whole cells in the height: 350 lines of 14 pixels
// give 25 rows.
int kit_text_rows() {
  GrScreen s = gr_screen();
  if (s.text_rows > 0) return s.text_rows;
  return s.height > 0 ? s.height / kit_cell_height() : 30;
}

int kit_screen_width() { return gr_screen().width; }
int kit_screen_height() { return gr_screen().height; }

// Copies the part of the rectangle that lies on the screen, one byte per pixel, rows packed
// without gaps. The clipped corners are stored with it, since kit_restore_pixels derives the row
// width from them.
void kit_save_pixels(int x1, int y1, int x2, int y2, KitSavedPixels* saved) {
  GrScreen s = gr_screen();
  saved->x1 = std::max(x1, 0);
  saved->y1 = std::max(y1, 0);
  saved->x2 = std::min(x2, s.width - 1);
  saved->y2 = std::min(y2, s.height - 1);
  saved->pixels.clear();
  if (!s.pixels || saved->x1 > saved->x2 || saved->y1 > saved->y2) {
    // An empty rectangle with no pixels, which kit_restore_pixels skips.
    saved->x2 = saved->x1 - 1;
    return;
  }
  int w = saved->x2 - saved->x1 + 1;
  saved->pixels.resize(static_cast<size_t>(w) * (saved->y2 - saved->y1 + 1));
  for (int y = saved->y1; y <= saved->y2; ++y) {
    std::memcpy(&saved->pixels[static_cast<size_t>(y - saved->y1) * w],
                s.pixels + static_cast<size_t>(y) * s.width + saved->x1, w);
  }
}

// Writes straight into the screen's memory, past gr's viewport. Nothing is copied if the area
// reaches beyond the present screen.
void kit_restore_pixels(const KitSavedPixels& saved) {
  GrScreen s = gr_screen();
  if (!s.pixels || saved.pixels.empty()) return;
  int w = saved.x2 - saved.x1 + 1;
  // The mode may have changed since the area was kept; put back what still fits.
  if (saved.x2 >= s.width || saved.y2 >= s.height) return;
  for (int y = saved.y1; y <= saved.y2; ++y) {
    std::memcpy(s.pixels + static_cast<size_t>(y) * s.width + saved.x1,
                &saved.pixels[static_cast<size_t>(y - saved.y1) * w], w);
  }
  KitGrState g = kit_save_gr_state();
  kit_use_whole_screen();
  // Redraws the first pixel in the colour it already has, so the picture does not change.
  note_screen_changed(saved.x1, saved.y1, saved.pixels[0]);
  kit_restore_gr_state(g);
}

// Takes absolute screen pixels whichever window is current, and leaves gr's state as it found it.
void kit_rectangle(int fill, int x1, int y1, int x2, int y2, int colour) {
  KitGrState g = kit_save_gr_state();
  kit_use_whole_screen();
  gr_set_colour(colour);
  gr_rectangle(fill, x1, y1, x2, y2);
  kit_restore_gr_state(g);
}

void kit_double_frame(int x1, int y1, int x2, int y2, int colour) {
  kit_rectangle(GR_FILL_OUTLINE, x1, y1, x2, y2, colour);
  kit_rectangle(GR_FILL_OUTLINE, x1 + 1, y1 + 1, x2 - 1, y2 - 1, colour);
}

// Maps both colours to what the mode can show, then keeps them apart by changing the text colour.
// In mode 6, colour 7 on colour 1 becomes 15 on 15, and the text then turns to 0.
void kit_contrast_colours(int* fg, int* bg) {
  auto on_screen = [](int c) { return gr_screen().mode == 6 ? (c != 0 ? 15 : 0) : (c & 15); };
  *fg = on_screen(*fg);
  *bg = on_screen(*bg);
  if (*fg == *bg) *fg = *bg == 0 ? 15 : 0;
}

// Draws text at absolute cells, counted from 1, and cuts off what falls left of column 1 or right
// of last_col. "Hello" at column -1 shows "llo" from column 1.
void kit_draw_cells(int row, int col, const std::string& text, int fg, int bg, int last_col) {
  GrScreen s = gr_screen();
  if (!s.pixels || row < 1 || row > kit_text_rows()) return;
  last_col = std::min(last_col, 80);
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c > last_col) break;
    if (c >= 1) shown += text[i];
  }
  int first = std::max(col, 1);
  if (shown.empty()) return;
  kit_contrast_colours(&fg, &bg);
  KitGrState g = kit_save_gr_state();
  kit_use_whole_screen();
  // gr draws cells over colour 0; the glyph goes down in a marker colour and
  // every pixel of the cells is then given the wanted colours.
  gr_set_text_position(row, first);
  gr_set_text_colour(MARK_COLOUR);
  gr_write_text(shown.c_str());
  int ch = kit_cell_height();
  int x0 = (first - 1) * 8, x1 = std::min((first - 1 + static_cast<int>(shown.size())) * 8, s.width);
  int y0 = (row - 1) * ch, y1 = std::min(row * ch, s.height);
  for (int y = y0; y < y1; ++y) {
    uint8_t* p = s.pixels + static_cast<size_t>(y) * s.width;
    for (int x = x0; x < x1; ++x) p[x] = static_cast<uint8_t>(p[x] == MARK_COLOUR ? fg : bg);
  }
  kit_restore_gr_state(g);
}

// Runs the close handler from inside whatever is reading input. Without a handler, or while it is
// already running, the request is dropped.
void kit_close_request() {
  if (!kit.close_handler || kit.in_close_handler) return;
  // The question is answered with the mouse too, even inside a pick that
  // hid the pointer.
  bool hidden = !kit.cursor_visible;
  if (hidden) mplus_mouse_show();
  kit.in_close_handler = true;
  struct Restore {
    bool hidden;
    // A destructor, so that flag and pointer are put back even when an exception such as
    // ScriptEnded leaves the handler.
    ~Restore() {
      kit.in_close_handler = false;
      if (hidden) mplus_mouse_hide();
    }
  } restore{hidden};
  kit_with_box_set_aside(kit.close_handler);
}

// Reads backend events until one is of a kind the caller wants. The mouse state is updated even
// from events that are passed over. *previous_left gets the left button as it was before a mouse
// event, which lets the caller tell a new press from a held button.
int kit_next_event(MplusEvent* event, bool mouse_wanted, int* previous_left, bool wheel_wanted) {
  Backend* backend = platform_backend();
  if (previous_left) *previous_left = kit.left;
  if (!backend) return MPLUS_EVENT_NONE;
  for (;;) {
    BackendEvent e{};
    if (!backend->next_event(&e)) return MPLUS_EVENT_NONE;
    if (e.kind == BackendEvent::KEY) {
      *event = MplusEvent{MPLUS_EVENT_KEY, e.key, kit.mouse_x, kit.mouse_y, kit.left, kit.right};
      return MPLUS_EVENT_KEY;
    }
    if (e.kind == BackendEvent::CLOSE) {
      kit_close_request();
      continue;
    }
    if (e.kind == BackendEvent::WHEEL_UP || e.kind == BackendEvent::WHEEL_DOWN) {
      // The pointer may have moved without a motion event of its own.
      bool moved = e.x != kit.mouse_x || e.y != kit.mouse_y;
      kit.mouse_x = e.x, kit.mouse_y = e.y;
      if (wheel_wanted) {
        // A wheel event has no key, so the field carries the direction: 1 for up, 0 for down.
        uint16_t up = e.kind == BackendEvent::WHEEL_UP ? 1 : 0;
        *event = MplusEvent{KIT_EVENT_WHEEL, up, e.x, e.y, kit.left, kit.right};
        return KIT_EVENT_WHEEL;
      }
      // An unwanted wheel event still counts as pointer motion if the position changed.
      if (!moved || !mouse_wanted) continue;
      *event = MplusEvent{MPLUS_EVENT_MOUSE, 0, e.x, e.y, kit.left, kit.right};
      if (previous_left) *previous_left = kit.left;
      return MPLUS_EVENT_MOUSE;
    }
    // Read again here, because events passed over or a close handler may have changed the button
    // since the call began.
    if (previous_left) *previous_left = kit.left;
    kit.mouse_x = e.x, kit.mouse_y = e.y, kit.left = e.left, kit.right = e.right;
    if (!mouse_wanted) continue;
    *event = MplusEvent{MPLUS_EVENT_MOUSE, 0, e.x, e.y, e.left, e.right};
    return MPLUS_EVENT_MOUSE;
  }
}

bool kit_mouse_hook_on() { return kit.mouse_events; }

MplusWheelHandler kit_wheel_handler() { return kit.wheel_handler; }

// Leaves gr on the whole screen, after storing the position and colour of the window that was
// current.
void kit_select_no_window() {
  keep_live_state();
  kit.current = NO_WINDOW;
  GrScreen s = gr_screen();
  gr_set_viewport(0, 0, s.width - 1, s.height - 1);
  gr_set_view_origin(0, 0);
  gr_set_text_window(1, 1, kit_text_rows(), 80);
}

// --- Video modes.

int mplus_set_video_mode(int mode) {
  bool graphics = mode == 18 || mode == 16 || mode == 14 || mode == 6;
  // The restriction concerns graphics modes only; -1 and 3 pass regardless.
  if (graphics && kit.allowed_mode != 0 && mode != kit.allowed_mode) return 0;
  if (!graphics && mode != -1 && mode != 3) return 0;
  int result = gr_set_video_mode(mode);
  if (result == 0) return 0;
  // gr has put viewport and text window on the whole screen.
  keep_live_state();
  // The windows stay in the list and can be selected again.
  kit.current = NO_WINDOW;
  return result;
}

void mplus_restrict_video_mode(int mode) { kit.allowed_mode = mode; }

// --- Windows.

WindowHandle mplus_base_window_create(int x1, int y1, int x2, int y2, int style, int frame_colour, int fill_colour) {
  return open_window(false, x1, y1, x2, y2, style, frame_colour, fill_colour, false);
}

// Ignores popups and unknown handles. The window's pixels stay on the screen.
void mplus_base_window_destroy(WindowHandle h) {
  KitWindow* w = find_window(h);
  if (!w || w->popup) return;
  if (kit.current == h) kit_select_no_window();
  forget_window(h);
}

WindowHandle mplus_popup_open(int x1, int y1, int x2, int y2, int style, int frame_colour, int fill_colour) {
  return open_window(true, x1, y1, x2, y2, style, frame_colour, fill_colour, false);
}

WindowHandle mplus_popup_open_text(int row1, int col1, int row2, int col2, int style, int frame_colour,
                                   int fill_colour) {
  if (row1 > row2) std::swap(row1, row2);
  if (col1 > col2) std::swap(col1, col2);
  int ch = kit_cell_height();
  // Cells count from 1 and both ends are included, so columns 10 to 30 become pixels 72 to 239.
  return open_window(true, (col1 - 1) * 8, (row1 - 1) * ch, col2 * 8 - 1, row2 * ch - 1, style, frame_colour,
                     fill_colour, true);
}

// Puts back the pixels the popup covered. If it was the current window, none is current afterwards
// and the caller has to select one.
void mplus_popup_close(WindowHandle h) {
  KitWindow* w = find_window(h);
  if (!w || !w->popup) return;
  bool was_current = kit.current == h;
  // apply_window below reloads the current window from its stored state, which would otherwise
  // hold an old text position.
  if (!was_current) keep_live_state();
  // Taken out first, because forget_window destroys the entry w points to.
  KitSavedPixels beneath = std::move(w->beneath);
  forget_window(h);
  kit_restore_pixels(beneath);
  if (was_current) {
    kit.current = NO_WINDOW;
    kit_select_no_window();
  } else if (KitWindow* c = find_window(kit.current)) {
    apply_window(c);
  }
}

void mplus_window_select(WindowHandle h) {
  KitWindow* w = find_window(h);
  if (!w) return;
  // Must run while kit.current still names the old window, or that window's text position would be
  // stored in the new one.
  keep_live_state();
  kit.current = h;
  apply_window(w);
}

// Fills the drawing area only, so the frame stays. The text position goes home in gr for the
// current window, and in the stored copy for another.
void mplus_window_clear(WindowHandle h) {
  KitWindow* w = find_window(h);
  if (!w) return;
  kit_rectangle(GR_FILL_SOLID, w->ax1, w->ay1, w->ax2, w->ay2, w->fill);
  if (kit.current == h) {
    gr_set_text_position(1, 1);
  } else {
    w->row = 1, w->col = 1;
  }
}

// x and y count from the drawing area's corner: with that corner at x 102, an x of 10 puts the
// origin at 112. For a window that is not current, gr gets it when the window is selected.
void mplus_window_set_origin(WindowHandle h, int x, int y) {
  KitWindow* w = find_window(h);
  if (!w) return;
  w->ox = w->ax1 + x;
  w->oy = w->ay1 + y;
  if (kit.current == h) gr_set_view_origin(w->ox, w->oy);
}

// The frame and all four edges count as inside; an unknown handle contains nothing.
bool mplus_window_contains(WindowHandle h, int x, int y) {
  KitWindow* w = find_window(h);
  return w && x >= w->x1 && x <= w->x2 && y >= w->y1 && y <= w->y2;
}

WindowHandle mplus_current_window() { return kit.current; }

void mplus_set_title(const char* title) {
  if (Backend* b = platform_backend()) b->set_title(title);
}

// --- Mouse.

int mplus_mouse_reset() {
  kit.mouse_x = 0, kit.mouse_y = 0, kit.left = 0, kit.right = 0;
  return 2;
}

// The flag is kept even without a backend, since kit_close_request reads it to know whether to
// hide the pointer again.
void mplus_mouse_show() {
  kit.cursor_visible = true;
  if (Backend* b = platform_backend()) b->set_cursor_visible(true);
}

void mplus_mouse_hide() {
  kit.cursor_visible = false;
  if (Backend* b = platform_backend()) b->set_cursor_visible(false);
}

void mplus_mouse_state(int* x, int* y, int* left, int* right) {
  if (x) *x = kit.mouse_x;
  if (y) *y = kit.mouse_y;
  if (left) *left = kit.left;
  if (right) *right = kit.right;
}

// The stored position changes at once, so mplus_mouse_state reports it without waiting for an
// event.
void mplus_mouse_move(int x, int y) {
  kit.mouse_x = x, kit.mouse_y = y;
  if (Backend* b = platform_backend()) b->warp_pointer(x, y);
}

// Decides only whether mplus_next_event returns mouse events; position and buttons are followed
// either way.
void mplus_mouse_events(bool on) { kit.mouse_events = on; }

int mplus_next_event(MplusEvent* event) {
  // Gives kit_next_event somewhere to write when the caller passes nullptr.
  MplusEvent local{};
  return kit_next_event(event ? event : &local, kit.mouse_events, nullptr);
}

void mplus_set_close_handler(MplusCloseHandler handler) { kit.close_handler = handler; }

void mplus_set_wheel_handler(MplusWheelHandler handler) { kit.wheel_handler = handler; }

// --- Memory and reset.

int mplus_free_memory_kb() {
  // Up to 20 blocks of each size are tried, so the result is at most 20 * 63 = 1260.
  static constexpr int SIZES_KB[] = {32, 16, 8, 4, 2, 1};
  std::vector<void*> blocks;
  int total = 0;
  for (int kb : SIZES_KB) {
    for (int i = 0; i < 20; ++i) {
      void* p = std::malloc(static_cast<size_t>(kb) * 1024);
      if (!p) break;
      blocks.push_back(p);
      total += kb;
    }
  }
  // Freed only after counting, so that no block is handed out and counted twice.
  for (void* p : blocks) std::free(p);
  return total;
}

// Also drops the handlers and the mode restriction. Handles start at 1 again, so one kept from
// before may name a new window.
void mplus_reset() {
  kit_reset_menu();
  kit_reset_box();
  kit = KitState{};
}
