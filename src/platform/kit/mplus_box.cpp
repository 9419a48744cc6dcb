// Message boxes: a centred framed box with an optional title, lines of text
// and a row of buttons, keeping the screen beneath it.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/screen/gr.h"
#include "platform/keycodes.h"
#include "platform/kit/mplus.h"
#include "platform/kit/mplus_internal.h"

namespace {

struct BoxButton {
  const char* label;
  int row, col;            // first cell of the label
  int x1, y1, x2, y2;      // the drawn button, which is also where a click counts
};

struct BoxState {
  bool open = false;
  int kind = 0;
  std::vector<BoxButton> buttons;
  std::string text;
  KitSavedPixels beneath;
  KitGrState gr{};  // as the caller had it, put back after every drawing
  WindowHandle previous = NO_WINDOW;
};

BoxState box;

// Text is readable on the kit's screens only over colour 0, so the box keeps
// the convention of every text window: a black inside.
constexpr int BOX_FILL = 0;
constexpr int BOX_FRAME = 7;
constexpr int BOX_TEXT = 15;
constexpr int BOX_BUTTON = 7;
constexpr int BUTTON_GAP = 3;

const char* title_for(int kind) {
  switch (kind) {
    case 1: return "Warning";
    case 2: return "Error";
    default: return nullptr;
  }
}

int title_colour(int kind) { return kind == 2 ? 4 : 14; }

std::vector<const char*> labels_for(int buttons) {
  switch (buttons) {
    case 1: return {" Okay ", "Cancel"};
    case 2: return {" Yes ", " No "};
    default: return {" Okay "};
  }
}

std::vector<std::string> text_lines() {
  std::vector<std::string> lines;
  std::string line;
  for (char c : box.text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The letter that chooses a button: the first non-blank of its label.
int button_letter(const char* label) {
  while (*label == ' ') ++label;
  return std::toupper(static_cast<unsigned char>(*label));
}

void draw_box() {
  const char* title = title_for(box.kind);
  std::vector<std::string> lines = text_lines();
  int inner = title ? static_cast<int>(std::string(title).size()) : 0;
  for (const std::string& l : lines) inner = std::max(inner, static_cast<int>(l.size()));
  int buttons_width = 0;
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    buttons_width += static_cast<int>(std::string(box.buttons[i].label).size()) + (i ? BUTTON_GAP : 0);
  }
  inner = std::min(std::max(inner, buttons_width), 76);
  int cols = inner + 4;  // frame cell and a blank on each side
  int rows = 1 + (title ? 2 : 0) + static_cast<int>(lines.size()) + 3;
  int text_rows = kit_text_rows();
  rows = std::min(rows, text_rows);
  int c1 = std::max((80 - cols) / 2 + 1, 1);
  int r1 = std::max((text_rows - rows) / 2 + 1, 1);
  int c2 = c1 + cols - 1, r2 = r1 + rows - 1;
  int ch = kit_cell_height();
  int x1 = (c1 - 1) * 8, y1 = (r1 - 1) * ch, x2 = c2 * 8 - 1, y2 = r2 * ch - 1;

  kit_save_pixels(x1, y1, x2, y2, &box.beneath);
  kit_rectangle(GR_FILL_SOLID, x1, y1, x2, y2, BOX_FILL);
  kit_double_frame(x1, y1, x2, y2, BOX_FRAME);
  int row = r1 + 1;
  int first = c1 + 2;
  if (title) {
    int len = static_cast<int>(std::string(title).size());
    kit_draw_cells(row, first + (inner - len) / 2, title, title_colour(box.kind), BOX_FILL, c2 - 2);
    row += 2;
  }
  for (const std::string& l : lines) {
    if (row > r2 - 3) break;
    kit_draw_cells(row, first, l, BOX_TEXT, BOX_FILL, c2 - 2);
    ++row;
  }
  int button_row = r2 - 1;
  int col = first + (inner - buttons_width) / 2;
  for (BoxButton& b : box.buttons) {
    int len = static_cast<int>(std::string(b.label).size());
    b.row = button_row, b.col = col;
    b.x1 = (col - 1) * 8 - 3, b.y1 = (button_row - 1) * ch - 2;
    b.x2 = (col + len - 1) * 8 + 2, b.y2 = button_row * ch + 1;
    kit_draw_cells(button_row, col, b.label, BOX_TEXT, BOX_FILL, c2 - 1);
    kit_rectangle(GR_FILL_OUTLINE, b.x1, b.y1, b.x2, b.y2, BOX_BUTTON);
    col += len + BUTTON_GAP;
  }
}

void redraw() {
  kit_restore_pixels(box.beneath);
  draw_box();
  kit_restore_gr_state(box.gr);
}

int button_at(int x, int y) {
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    const BoxButton& b = box.buttons[i];
    if (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void mplus_box_open(int kind, int buttons) {
  if (box.open) mplus_box_close();
  box.open = true;
  box.kind = kind;
  box.text.clear();
  box.buttons.clear();
  for (const char* l : labels_for(buttons)) box.buttons.push_back(BoxButton{l, 0, 0, 0, 0, 0, 0});
  box.gr = kit_save_gr_state();
  box.previous = mplus_current_window();
  box.beneath = KitSavedPixels{};
  draw_box();
  kit_restore_gr_state(box.gr);
}

void mplus_box_text(const char* text) {
  if (!box.open || !text) return;
  box.text += text;
  redraw();
}

int mplus_box_wait() {
  if (!box.open || box.buttons.empty()) return 0;
  int last = static_cast<int>(box.buttons.size()) - 1;
  // Without any input source the box could never be answered.
  if (!platform_backend()) return last;
  bool pressed_here = false;
  for (;;) {
    MplusEvent ev{};
    int previous_left = 0;
    // A box is answered with the mouse even while the event hook is off.
    int kind = kit_next_event(&ev, true, &previous_left);
    if (kind == MPLUS_EVENT_KEY) {
      if (ev.key == KEY_ENTER) return 0;
      if (ev.key == KEY_ESC) return last;
      int c = ev.key & 0xFF;
      if (c > ' ' && c < 127) {
        int wanted = std::toupper(c);
        for (size_t i = 0; i < box.buttons.size(); ++i) {
          if (button_letter(box.buttons[i].label) == wanted) return static_cast<int>(i);
        }
      }
    } else if (kind == MPLUS_EVENT_MOUSE) {
      if (ev.left && !previous_left) pressed_here = true;
      if (!ev.left && previous_left && pressed_here) {
        pressed_here = false;
        int i = button_at(ev.x, ev.y);
        if (i >= 0) return i;
      }
    }
  }
}

void mplus_box_close() {
  if (!box.open) return;
  kit_restore_pixels(box.beneath);
  kit_restore_gr_state(box.gr);
  if (mplus_current_window() != box.previous) {
    if (box.previous != NO_WINDOW) {
      mplus_window_select(box.previous);
    } else {
      kit_select_no_window();
    }
  }
  box = BoxState{};
}

void kit_with_box_set_aside(void (*fn)()) {
  struct PutBack {
    BoxState kept;
    ~PutBack() { box = std::move(kept); }
  } put_back{std::move(box)};
  box = BoxState{};
  fn();
}

void kit_reset_box() { box = BoxState{}; }
