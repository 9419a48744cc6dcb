// The menu bar: top labels on one text row, pull-down lists below them and
// sub-lists beside their entries, each keeping the screen beneath it.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/screen/gr.h"
#include "platform/keycodes.h"
#include "platform/kit/mplus.h"
#include "platform/kit/mplus_internal.h"

namespace {

// Where a list of entries is drawn: entry i fills the cells of row
// first_row + i, columns col to col + width - 1, inside a framed box.
struct ListLayout {
  MenuEntry* list = nullptr;
  int count = 0;
  int first_row = 0, col = 0, width = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// An entry of the stack menu.lists; highlight is an index into layout.list, or -1 when no entry is
// marked.
struct OpenList {
  ListLayout layout;
  int highlight = -1;
  KitSavedPixels beneath;
};

// Between calls top is -1 exactly when lists is empty. lists[0] is the pull-down of tree[top], and
// each further list belongs to the highlighted entry of the one before it.
struct MenuState {
  bool open = false;
  int row = 1, first_col = 1, last_col = 80;
  const MenuHeader* header = nullptr;
  MenuEntry* tree = nullptr;
  KitSavedPixels bar_beneath;
  int top = -1;                 // top entry whose list is open
  std::vector<OpenList> lists;  // open lists, the deepest last
  bool press_seen = false;      // a click counts only if its press came here too
  // Independent of the bar's opening and closing: mplus_menu_bar_keys sets it, and only
  // kit_reset_menu drops it.
  const MenuKey* keys = nullptr;
};

MenuState menu;

constexpr int BAR_HEIGHT = 18;  // pixel rows of the bar strip
constexpr int LABEL_GAP = 3;    // cells between the start of one top label and the end of the last

bool disabled(const MenuEntry& e) { return (e.flags & MENU_DISABLED) != 0; }
// The flag alone is not enough: an entry flagged but without a list is treated as a plain one.
bool has_submenu(const MenuEntry& e) { return (e.flags & MENU_HAS_SUBMENU) != 0 && e.submenu; }
int hot_letter(const MenuEntry& e) {
  return e.label && e.label[0] ? std::toupper(static_cast<unsigned char>(e.label[0])) : 0;
}
int label_length(const MenuEntry& e) { return static_cast<int>(std::strlen(e.label)); }

// A list ends at the first entry with a null label; a null list counts as empty.
int list_count(const MenuEntry* list) {
  int n = 0;
  while (list && list[n].label) ++n;
  return n;
}

int bar_top_pixel() { return (menu.row - 1) * kit_cell_height(); }
// The strip is BAR_HEIGHT pixels or one text row, whichever is taller. With 16-pixel cells on row
// 1 it covers pixels 0 to 17, so it reaches two pixels into row 2.
int bar_bottom_pixel() { return std::max(bar_top_pixel() + BAR_HEIGHT - 1, menu.row * kit_cell_height() - 1); }

// Column of the first character of top label i.
int top_label_col(int i) {
  // With first_col 1 and the labels "File" and "Edit", the first starts in column 3 and the second
  // in 3 + 4 + 3 = 10.
  int col = menu.first_col + 2;
  for (int k = 0; k < i; ++k) col += label_length(menu.tree[k]) + LABEL_GAP;
  return col;
}

int first_enabled(const MenuEntry* list, int count) {
  for (int i = 0; i < count; ++i) {
    if (!disabled(list[i])) return i;
  }
  return -1;
}

// Sizes the box from the longest label, then moves it to fit. The limits applied last win: staying
// clear of the bar beats the free prompt line, and column 2 beats last_col.
ListLayout layout_list(MenuEntry* list, int first_row, int col, bool below_bar) {
  ListLayout l;
  l.list = list;
  l.count = list_count(list);
  int longest = 0;
  for (int i = 0; i < l.count; ++i) longest = std::max(longest, label_length(list[i]));
  l.width = longest + 3;  // a blank, the label, a blank, the sub-list mark
  int rows = kit_text_rows();
  // With 25 rows, 5 entries asked for at row 22 would end on row 26; they start at 20 instead and
  // end on 24.
  if (first_row + l.count - 1 > rows - 1) first_row = rows - l.count;  // keep the prompt line free
  int ch = kit_cell_height();
  // Finds the first row whose frame, 4 pixels above the text, clears the bar. With 16-pixel cells
  // and the bar on row 1 (bottom pixel 17), row 2 would put the frame at 12 and row 3 puts it at
  // 28, so 3 is taken.
  int lowest_row = 1;
  while ((lowest_row - 1) * ch - 4 <= bar_bottom_pixel()) ++lowest_row;
  l.first_row = std::max(first_row, lowest_row);
  if (col + l.width - 1 > menu.last_col) col = menu.last_col - l.width + 1;
  l.col = std::max(col, 2);
  // The box reaches 4 pixels past the cells on the left and right, which leaves room for the
  // frame; column 2 at the least keeps that margin on the screen.
  l.x1 = std::max((l.col - 1) * 8 - 4, 0);
  l.x2 = std::min((l.col + l.width - 1) * 8 + 3, kit_screen_width() - 1);
  // A top list's box starts right under the bar, whatever row its entries begin on, so no gap
  // shows between them.
  l.y1 = below_bar ? bar_bottom_pixel() + 1 : (l.first_row - 1) * ch - 4;
  l.y2 = std::min((l.first_row + l.count - 1) * ch + 3, kit_screen_height() - 1);
  return l;
}

ListLayout layout_top_list(int top) {
  return layout_list(menu.tree[top].submenu, menu.row + 1, top_label_col(top) - 1, true);
}

ListLayout layout_sub_list(const ListLayout& parent, int index) {
  MenuEntry* sub = parent.list[index].submenu;
  int width = 0;
  // Must give the same width as layout_list, or the choice of side below would be made for another
  // box.
  for (int i = 0; i < list_count(sub); ++i) width = std::max(width, label_length(sub[i]) + 3);
  // One column is left between the lists, so that the frames touch without overlapping. A parent
  // in columns 10 to 21 ends at pixel 171, and a sub-list from column 23 has its frame start at
  // 172.
  int col = parent.col + parent.width + 1;
  if (col + width - 1 > menu.last_col) col = parent.col - width - 1;  // no room on the right
  return layout_list(sub, parent.first_row + index, col, false);
}

// --- Drawing.

void draw_bar() {
  const MenuHeader* h = menu.header;
  kit_rectangle(GR_FILL_SOLID, (menu.first_col - 1) * 8, bar_top_pixel(), menu.last_col * 8 - 1, bar_bottom_pixel(),
                h->bar_background_colour);
  for (int i = 0; menu.tree[i].label; ++i) {
    const MenuEntry& e = menu.tree[i];
    int col = top_label_col(i);
    bool open = i == menu.top;
    int fg = disabled(e) ? h->bar_disabled_colour : h->bar_text_colour;
    int bg = h->bar_background_colour;
    // Contrast is settled before the swap, so an open label shows the same two colours exchanged.
    kit_contrast_colours(&fg, &bg);
    if (open) std::swap(fg, bg);
    kit_draw_cells(menu.row, col - 1, std::string(" ") + e.label + " ", fg, bg, menu.last_col);
    if (!disabled(e)) kit_draw_cells(menu.row, col, std::string(1, e.label[0]), h->hot_letter_colour, bg, menu.last_col);
  }
}

void draw_entry(const OpenList& open, int i) {
  const MenuHeader* h = menu.header;
  const ListLayout& l = open.layout;
  const MenuEntry& e = l.list[i];
  std::string text = std::string(" ") + e.label;
  // Padding to width - 1 puts the mark in the last column of every entry. With a longest label of
  // 6 the width is 9, and "Open" becomes a blank, the label, three blanks and the mark.
  text.resize(l.width - 1, ' ');
  text += has_submenu(e) ? '>' : ' ';
  int fg = disabled(e) ? h->pulldown_disabled_colour : h->pulldown_text_colour;
  int bg = h->pulldown_background_colour;
  bool highlighted = i == open.highlight;
  kit_contrast_colours(&fg, &bg);
  if (highlighted) std::swap(fg, bg);
  int row = l.first_row + i;
  kit_draw_cells(row, l.col, text, fg, bg);
  // The highlight is drawn in two colours only, so it reads as one bar.
  if (!disabled(e) && !highlighted) kit_draw_cells(row, l.col + 1, std::string(1, e.label[0]), h->hot_letter_colour, bg);
}

void draw_list(const OpenList& open) {
  const ListLayout& l = open.layout;
  // The fill has to come first, as it would wipe out the frame and the entries.
  kit_rectangle(GR_FILL_SOLID, l.x1, l.y1, l.x2, l.y2, menu.header->pulldown_background_colour);
  kit_double_frame(l.x1, l.y1, l.x2, l.y2, menu.header->pulldown_text_colour);
  for (int i = 0; i < l.count; ++i) draw_entry(open, i);
}

void set_highlight(OpenList& open, int i) {
  if (open.highlight == i) return;
  int old = open.highlight;
  // Set before the redraws, because draw_entry compares against open.highlight to choose the
  // colours of both rows.
  open.highlight = i;
  if (old >= 0) draw_entry(open, old);
  if (i >= 0) draw_entry(open, i);
}

// --- Opening and closing.

void push_list(const ListLayout& layout) {
  OpenList open;
  open.layout = layout;
  open.highlight = first_enabled(layout.list, layout.count);
  // The screen must be saved before draw_list paints over it. The push may move the other elements
  // of menu.lists, so references into it must not be used afterwards.
  kit_save_pixels(layout.x1, layout.y1, layout.x2, layout.y2, &open.beneath);
  menu.lists.push_back(std::move(open));
  draw_list(menu.lists.back());
}

// depth is the number of lists that stay open. The deepest goes first: its saved pixels may hold
// parts of the lists above it, which must be put back before those are removed themselves.
void close_deeper_than(size_t depth) {
  while (menu.lists.size() > depth) {
    kit_restore_pixels(menu.lists.back().beneath);
    menu.lists.pop_back();
  }
}

void close_all() {
  bool had_top = menu.top >= 0;
  close_deeper_than(0);
  menu.top = -1;
  // Redrawn after top is cleared, so that the open label loses its inverted colours.
  if (had_top && menu.open) draw_bar();
}

void open_top(int top) {
  close_deeper_than(0);
  menu.top = top;
  draw_bar();
  push_list(layout_top_list(top));
}

void open_sub(size_t depth, int index) {
  // Lists below this one go first, since they may cover the entry that is about to be redrawn.
  close_deeper_than(depth + 1);
  set_highlight(menu.lists[depth], index);
  push_list(layout_sub_list(menu.lists[depth].layout, index));
}

// An entry of the list at depth was chosen (by click, Enter or letter).
MenuAction choose(size_t depth, int index) {
  // Refers to the caller's tree, not to menu.lists, so it stays valid after close_all has emptied
  // the stack.
  MenuEntry& e = menu.lists[depth].layout.list[index];
  if (disabled(e)) return nullptr;
  if (has_submenu(e)) {
    // Choosing the entry whose sub-list is already showing leaves that list and anything opened
    // from it alone.
    bool already = menu.lists.size() > depth + 1 && menu.lists[depth].highlight == index;
    if (!already) open_sub(depth, index);
    return nullptr;
  }
  // The action is returned, not run here, so the screen beneath the lists is back before the
  // caller gets it.
  close_all();
  return e.action;
}

// A top entry was reached by click or Alt+letter.
MenuAction choose_top(int top) {
  const MenuEntry& e = menu.tree[top];
  if (disabled(e)) {
    close_all();
    return nullptr;
  }
  if (has_submenu(e)) {
    open_top(top);
    return nullptr;
  }
  close_all();
  return e.action;
}

// --- Hit tests.

int entry_at(const ListLayout& l, int x, int y) {
  int ch = kit_cell_height();
  if (x < (l.col - 1) * 8 || x >= (l.col + l.width - 1) * 8) return -1;
  // Checked apart because integer division rounds towards zero: a pixel just above the first row
  // would otherwise give entry 0.
  if (y < (l.first_row - 1) * ch) return -1;
  int i = (y - (l.first_row - 1) * ch) / ch;
  return i < l.count ? i : -1;
}

bool inside_box(const ListLayout& l, int x, int y) { return x >= l.x1 && x <= l.x2 && y >= l.y1 && y <= l.y2; }

int top_at(int x, int y) {
  if (y < bar_top_pixel() || y > bar_bottom_pixel()) return -1;
  for (int i = 0; menu.tree[i].label; ++i) {
    int col = top_label_col(i);
    // The blank on either side of the label counts as part of it, as in draw_bar: "File" in column
    // 3 takes pixels 8 to 55.
    int left = (col - 2) * 8, right = (col + label_length(menu.tree[i])) * 8;
    if (x >= left && x < right) return i;
  }
  return -1;
}

MenuAction release_at(int x, int y) {
  // Deepest first, as a later list may lie over an earlier one. A release on a box's frame or
  // margin does nothing, while one outside the boxes and labels closes the lists.
  for (size_t d = menu.lists.size(); d-- > 0;) {
    const ListLayout& l = menu.lists[d].layout;
    int i = entry_at(l, x, y);
    if (i >= 0) {
      return choose(d, i);
    }
    if (inside_box(l, x, y)) return nullptr;
  }
  int top = top_at(x, y);
  if (top >= 0) return choose_top(top);
  close_all();
  return nullptr;
}

void hover_at(int x, int y) {
  if (menu.lists.empty()) return;
  OpenList& deepest = menu.lists.back();
  int i = entry_at(deepest.layout, x, y);
  // Only the deepest list follows the mouse; off its entries, or over a disabled one, the last
  // highlight stays.
  if (i >= 0 && !disabled(deepest.layout.list[i])) set_highlight(deepest, i);
}

// --- Keys.

int step_enabled(const ListLayout& l, int from, int step) {
  for (int k = 1; k <= l.count; ++k) {
    // Wraps at both ends; the second addition makes a negative remainder positive. With 5 entries,
    // going up from 0 gives -1, then 4. An empty list never enters the loop, so there is no
    // division by zero.
    int i = ((from + step * k) % l.count + l.count) % l.count;
    if (!disabled(l.list[i])) return i;
  }
  return -1;
}

int neighbour_top(int step) {
  int n = list_count(menu.tree);
  for (int k = 1; k <= n; ++k) {
    int i = ((menu.top + step * k) % n + n) % n;
    if (!disabled(menu.tree[i]) && has_submenu(menu.tree[i])) return i;
  }
  return menu.top;
}

// The accelerator of an enabled entry reached through enabled lists.
MenuAction find_accelerator(MenuEntry* list, uint16_t key) {
  for (int i = 0; list && list[i].label; ++i) {
    const MenuEntry& e = list[i];
    if (disabled(e)) continue;
    if (e.accelerator != 0 && e.accelerator == key && e.action) return e.action;
    if (has_submenu(e)) {
      if (MenuAction a = find_accelerator(e.submenu, key)) return a;
    }
  }
  return nullptr;
}

// With a list open the key stays the list's, as it always was.
MenuAction bar_key_action(uint16_t key) {
  if (!menu.lists.empty() || key == 0) return nullptr;
  for (const MenuKey* k = menu.keys; k && k->key != 0; ++k) {
    if (k->key == key) return k->action;
  }
  return nullptr;
}

// The order decides who gets a key: the exit key, the bar keys, accelerators, Alt+letter, and only
// then the open list. The exit key is tested before menu.open and so also works with the bar
// closed, as closing keeps the header.
MenuAction handle_key(uint16_t key) {
  const MenuHeader* h = menu.header;
  if (h && h->exit_key != 0 && key == h->exit_key) {
    close_all();
    return h->exit_action;
  }
  if (!menu.open) return nullptr;
  if (MenuAction a = bar_key_action(key)) return a;
  if (MenuAction a = find_accelerator(menu.tree, key)) {
    close_all();
    return a;
  }
  if (char letter = alt_letter_for_key(key)) {
    for (int i = 0; menu.tree[i].label; ++i) {
      if (!disabled(menu.tree[i]) && hot_letter(menu.tree[i]) == letter) return choose_top(i);
    }
    return nullptr;
  }
  if (menu.lists.empty()) return nullptr;
  size_t depth = menu.lists.size() - 1;
  OpenList& open = menu.lists[depth];
  const ListLayout& l = open.layout;
  switch (key) {
    case KEY_UP:
    case KEY_DOWN: {
      // With nothing highlighted, Down starts from -1 and reaches entry 0, while Up starts from 0
      // and wraps to the last entry.
      int from = open.highlight >= 0 ? open.highlight : (key == KEY_DOWN ? -1 : 0);
      int next = step_enabled(l, from, key == KEY_DOWN ? 1 : -1);
      if (next >= 0) set_highlight(open, next);
      return nullptr;
    }
    case KEY_LEFT:
      // Moves to the neighbouring top list even from within a sub-list; open_top closes the whole
      // stack first.
      open_top(neighbour_top(-1));
      return nullptr;
    case KEY_RIGHT:
      if (open.highlight >= 0 && has_submenu(l.list[open.highlight])) {
        open_sub(depth, open.highlight);
      } else {
        open_top(neighbour_top(1));
      }
      return nullptr;
    case KEY_ENTER:
      return open.highlight >= 0 ? choose(depth, open.highlight) : nullptr;
    case KEY_ESC:
      if (depth == 0) {
        close_all();
      } else {
        // depth is the index of the deepest list, so exactly that one closes and its parent keeps
        // its highlight.
        close_deeper_than(depth);
      }
      return nullptr;
    default:
      break;
  }
  int c = key & 0xFF;
  if (c > ' ' && c < 127) {
    int wanted = std::toupper(c);
    for (int i = 0; i < l.count; ++i) {
      if (!disabled(l.list[i]) && hot_letter(l.list[i]) == wanted) return choose(depth, i);
    }
  }
  return nullptr;
}

// An exact match anywhere in the list is preferred to an earlier one that differs in case.
int find_label(const MenuEntry* list, const char* label) {
  for (int i = 0; list && list[i].label; ++i) {
    if (std::strcmp(list[i].label, label) == 0) return i;
  }
  for (int i = 0; list && list[i].label; ++i) {
    if (strcasecmp(list[i].label, label) == 0) return i;
  }
  return -1;
}

void label_centre(int row, int col, int len, int* x, int* y) {
  int ch = kit_cell_height();
  *x = (col - 1) * 8 + len * 8 / 2;
  *y = (row - 1) * ch + ch / 2;
}

}  // namespace

void mplus_menu_bar_open(int row, int first_col, int last_col, const MenuHeader* header, MenuEntry* tree) {
  // The old bar must put its pixels back before menu.row and the columns change, as the new bar
  // may save the same area.
  if (menu.open) mplus_menu_bar_close();
  if (!header || !tree) return;
  menu.row = std::max(row, 1);
  menu.first_col = std::max(first_col, 1);
  menu.last_col = std::min(std::max(last_col, menu.first_col), 80);
  // Only the pointers are kept. Both must outlive the bar: handle_key still reads the header and
  // mplus_menu_entry_point the tree after it is closed.
  menu.header = header;
  menu.tree = tree;
  menu.top = -1;
  menu.lists.clear();
  menu.press_seen = false;
  kit_save_pixels((menu.first_col - 1) * 8, bar_top_pixel(), menu.last_col * 8 - 1, bar_bottom_pixel(),
                  &menu.bar_beneath);
  menu.open = true;
  draw_bar();
}

void mplus_menu_bar_keys(const MenuKey* keys) { menu.keys = keys; }

void mplus_menu_bar_close() {
  if (!menu.open) return;
  // Lists before the bar, the reverse of the order in which they were saved.
  close_deeper_than(0);
  menu.top = -1;
  kit_restore_pixels(menu.bar_beneath);
  menu.open = false;
}

MenuAction mplus_menu_poll() {
  MplusEvent ev{};
  int previous_left = 0;
  int kind = kit_next_event(&ev, kit_mouse_hook_on(), &previous_left, true);
  if (kind == KIT_EVENT_WHEEL) {
    MplusWheelHandler handler = kit_wheel_handler();
    // The wheel goes to the handler only while the bar is up with no list open; 1 stands for a
    // notch up, -1 for one down.
    if (handler && menu.open && menu.top < 0) handler(ev.key ? 1 : -1, ev.x, ev.y);
    return nullptr;
  }
  if (kind == MPLUS_EVENT_KEY) return handle_key(ev.key);
  if (kind != MPLUS_EVENT_MOUSE || !menu.open) return nullptr;
  // A press is only noted and the choice falls on release, so letting go of a button pressed
  // before the bar opened chooses nothing.
  if (ev.left && !previous_left) {
    menu.press_seen = true;
    return nullptr;
  }
  if (!ev.left && previous_left) {
    bool counted = menu.press_seen;
    menu.press_seen = false;
    return counted ? release_at(ev.x, ev.y) : nullptr;
  }
  if (!ev.left) hover_at(ev.x, ev.y);
  return nullptr;
}

// Works out where an entry would be drawn without opening anything, through the same layout
// functions that drawing uses. Each label but the last must name an entry with a sub-list; on
// false, x and y are left unset.
bool mplus_menu_entry_point(const char* const* labels, int count, int* x, int* y) {
  if (!menu.tree || !labels || count < 1) return false;
  int top = find_label(menu.tree, labels[0]);
  if (top < 0) return false;
  if (count == 1) {
    label_centre(menu.row, top_label_col(top), label_length(menu.tree[top]), x, y);
    return true;
  }
  if (!has_submenu(menu.tree[top])) return false;
  ListLayout l = layout_top_list(top);
  for (int k = 1; k < count; ++k) {
    int i = find_label(l.list, labels[k]);
    if (i < 0) return false;
    if (k == count - 1) {
      label_centre(l.first_row + i, l.col + 1, label_length(l.list[i]), x, y);
      return true;
    }
    if (!has_submenu(l.list[i])) return false;
    l = layout_sub_list(l, i);
  }
  return false;
}

// Forgets everything, the bar keys included, without putting any saved pixels back.
void kit_reset_menu() { menu = MenuState{}; }
