#include "components/definition_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "components/symbol_file.h"
#include "platform/kit/mplus.h"
#include "platform/os/os.h"
#include "platform/screen/gr.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/picks.h"
#include "view/view.h"

namespace {

constexpr int LIST_BUFFER_BYTES = 3500;
constexpr int NAMES_PER_PAGE = 20;
constexpr int LIST_SECOND_COLUMN = 14;
// The first column's names stop short of the second column, so two long
// host names never run into each other.
constexpr size_t LIST_FIRST_COLUMN_WIDTH = LIST_SECOND_COLUMN - 2;

constexpr const char* PAD_SIZE_LINES[7] = {"1) 0.05 inches", "2) 0.06 inches", "3) 0.07 inches", "4) 0.08 inches",
                                           "5) 0.10 inches", "6) 0.12 inches", "7) 0.15 inches"};

// One part of a pattern ("*", "??x", "def") against one part of a name.
// '*' takes whatever is left, of any length, since host names are not
// limited to eight and three characters; '?' takes one character or, at the
// end of a name, nothing.
bool part_matches(const std::string& pattern, const std::string& name) {
  size_t n = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (n < name.size()) ++n;
      continue;
    }
    if (n >= name.size() ||
        std::tolower(static_cast<unsigned char>(p)) != std::tolower(static_cast<unsigned char>(name[n])))
      return false;
    ++n;
  }
  return n == name.size();
}

// Splits at the last dot: the extension is what follows it.
void split_name(const std::string& file, std::string* name, std::string* extension) {
  size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    *name = file;
    extension->clear();
  } else {
    *name = file.substr(0, dot);
    *extension = file.substr(dot + 1);
  }
}

// Fills as many whole names as fit (keeping room for the end mark) and
// returns the bytes the whole list needs.
size_t collect_names(const char* pattern, char* buffer, size_t capacity) {
  std::string pattern_name, pattern_extension;
  const char* dot = std::strchr(pattern, '.');
  if (dot) {
    pattern_name.assign(pattern, dot);
    pattern_extension = dot + 1;
  } else {
    pattern_name = pattern;
  }

  std::vector<std::string> entries;
  for (const std::string& file : os_list_files()) {
    std::string name, extension;
    split_name(file, &name, &extension);
    if (name.empty() || !part_matches(pattern_name, name) || !part_matches(pattern_extension, extension)) continue;
    std::string entry = name + "." + extension;
    for (char& c : entry) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    entries.push_back(entry);
  }
  // Listed in the order they are shown in, whatever the letter case on disk.
  std::sort(entries.begin(), entries.end());

  size_t used = 0;
  size_t needed = 0;
  bool full = capacity == 0;
  for (const std::string& entry : entries) {
    needed += entry.size() + 1;
    if (!full && used + entry.size() + 2 <= capacity) {
      std::memcpy(buffer + used, entry.c_str(), entry.size() + 1);
      used += entry.size() + 1;
    } else {
      full = true;
    }
  }
  if (capacity > 0) buffer[used] = 0;
  return needed + 1;
}

// Enters the directory (found without regard to letter case), collects the
// names and goes back to where it started. A directory that cannot be
// entered lists nothing.
std::vector<char> names_in_directory(const char* directory, const char* pattern) {
  std::vector<char> names(1, 0);
  char here[DIR_CAPACITY];
  if (!os_current_dir(here, sizeof here)) return names;
  if (!os_change_dir(os_resolve_name(directory).c_str())) return names;
  names.resize(LIST_BUFFER_BYTES);
  size_t needed = collect_names(pattern, names.data(), names.size());
  if (needed > names.size()) {
    // Every name is listed: the buffer grows to hold them all.
    names.resize(needed);
    collect_names(pattern, names.data(), names.size());
  }
  os_change_dir(here);
  return names;
}

void list_files(const char* directory, const char* pattern) {
  std::vector<char> names = names_in_directory(directory, pattern);
  if (names[0] == 0) return;
  WindowHandle popup = mplus_popup_open_text(10, 52, 22, 80, MPLUS_STYLE_DOUBLE_FRAME, 5, 0);
  int shown = 0;
  const char* name = names.data();
  while (*name) {
    int on_page = shown % NAMES_PER_PAGE;
    std::string text = name;
    bool first_column = on_page % 2 == 0;
    if (first_column && text.size() > LIST_FIRST_COLUMN_WIDTH) text.resize(LIST_FIRST_COLUMN_WIDTH);
    write_at(1 + on_page / 2, first_column ? 1 : LIST_SECOND_COLUMN, text.c_str());
    ++shown;
    name += std::strlen(name) + 1;
    if (shown % NAMES_PER_PAGE == 0 || *name == 0) {
      write_at(11, 1, "[SPACE] to continue");
      wait_for_space();
      mplus_window_clear(popup);
    }
  }
  mplus_popup_close(popup);
}

// The 2 x 2 pixels of one layout cell whose top-left pixel is (x, y).
void draw_cell(long code, int x, int y) {
  const unsigned pixels = cell_pixels(code);
  if (pixels & CELL_TOP_LEFT) gr_set_pixel(x, y);
  if (pixels & CELL_TOP_RIGHT) gr_set_pixel(x + 1, y);
  if (pixels & CELL_BOTTOM_LEFT) gr_set_pixel(x, y + 1);
  if (pixels & CELL_BOTTOM_RIGHT) gr_set_pixel(x + 1, y + 1);
}

// Draws the pins and the cell layers as far as they were read.
void draw_pin_layout(const PinLayoutContents& contents, int* row_span, int* column_span) {
  long min_row = 0, max_row = 0, min_column = 0, max_column = 0;
  for (size_t i = 0; i < contents.pins.size(); ++i) {
    const long r = contents.pins[i].row, c = contents.pins[i].column;
    // The span starts at the first pin, so it is right wherever the pins lie.
    if (i == 0 || r < min_row) min_row = r;
    if (i == 0 || r > max_row) max_row = r;
    if (i == 0 || c < min_column) min_column = c;
    if (i == 0 || c > max_column) max_column = c;
    gr_set_colour(i == 0 ? 4 : 0);
    gr_rectangle(GR_FILL_OUTLINE, static_cast<int>(2 * c + 1), static_cast<int>(2 * r + 1), static_cast<int>(2 * c + 2),
                 static_cast<int>(2 * r + 2));
  }
  *row_span = static_cast<int>(max_row - min_row);
  *column_span = static_cast<int>(max_column - min_column);

  gr_set_colour(1);
  const size_t layer_cells = static_cast<size_t>(contents.layout.rows) * static_cast<size_t>(contents.layout.columns);
  for (size_t k = 0; k < contents.cells.size(); ++k) {
    const size_t in_layer = k % layer_cells;
    if (k == 2 * layer_cells) gr_set_colour(2);
    const size_t l = in_layer / static_cast<size_t>(contents.layout.columns);
    const size_t j = in_layer % static_cast<size_t>(contents.layout.columns);
    draw_cell(contents.cells[k], static_cast<int>(2 * j + 1), static_cast<int>(2 * l + 1));
  }
}

}  // namespace

int16_t show_pin_layout(const char* file_name, const char* designation, const char* name) {
  WindowHandle popup = mplus_popup_open(30, 30, 191, 191, MPLUS_STYLE_DOUBLE_FRAME, 5, screen_layout.background_colour);
  std::string contents;
  bool read = os_read_file(os_path_in(defiles_dir, file_name).c_str(), &contents);

  PinLayoutContents file;
  int row_span = 0, column_span = 0;
  bool whole = read && read_pin_layout(contents.data(), contents.size(), &file);
  // What was read before a fault is still shown.
  if (read) draw_pin_layout(file, &row_span, &column_span);
  const PinLayout& layout = file.layout;
  gr_set_colour(1);
  restore_drawing_viewport();

  int16_t result = 0;
  if (!whole) {
    // A file that cannot be read at all was reported by the device error
    // handler already.
    if (read)
      mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY,
                     "The definition file is incomplete\nor holds something other than numbers.");
  } else {
    char text[96];
    gr_set_text_colour(PROMPT_COLOUR);
    std::snprintf(text, sizeof text, "Name: %s", name);
    write_at(screen_layout.text_rows, 1, text);
    std::snprintf(text, sizeof text, "Designation: %s", designation);
    write_at(screen_layout.text_rows, 25, text);
    std::snprintf(text, sizeof text, "Pins: %d", layout.pin_count);
    write_at(screen_layout.text_rows, 45, text);
    std::snprintf(text, sizeof text, "Size=%1.2fx%1.2f", row_span * 0.05f, column_span * 0.05f);
    write_at(screen_layout.text_rows, 55, text);

    result = mplus_box_show(MPLUS_BOX_PLAIN, MPLUS_BUTTONS_YES_NO, "Is this correct?") == 0 ? 1 : 0;
  }

  mplus_window_select(popup);
  restore_drawing_viewport();
  blank_prompt(75);
  mplus_popup_close(popup);
  return result;
}

void list_definition_files() { list_files("DEFILES", "*.def"); }

void list_diagram_files() { list_files("DIAGRAMS", "*.dia"); }

void collect_file_names(const char* pattern, char* buffer, size_t capacity) {
  collect_names(pattern, buffer, capacity);
}

int16_t choose_pad_size() {
  WindowHandle popup = mplus_popup_open_text(2, 46, 13, 79, MPLUS_STYLE_DOUBLE_FRAME, 5, 0);
  gr_set_text_colour(PROMPT_COLOUR);
  write_at(1, 7, "Select Pad Size");
  write_at(2, 10, "(diameter)");
  for (int i = 0; i < 7; ++i) write_at(3 + i, 1, PAD_SIZE_LINES[i]);
  write_at(10, 1, "Choice:");
  int choice = 0;
  while (choice < 1 || choice > 7) {
    char typed[2] = {};
    int16_t status;
    gr_set_text_position(10, 9);
    read_text_field(&status, typed, 1);
    choice = field_to_int(typed);
  }
  mplus_popup_close(popup);
  return static_cast<int16_t>(choice - 1);
}

int16_t preview_symbol(const char* file_name) {
  mplus_mouse_hide();
  const ViewWindow saved_view = view_window;
  view_window.origin_x = 0.0f;
  view_window.origin_y = 0.0f;
  view_window.scale_x = static_cast<float>(screen_layout.max_x / 8);
  view_window.scale_y = static_cast<float>(screen_layout.max_y / 6);
  const float sx = view_window.scale_x, sy = view_window.scale_y;
  WindowHandle popup = mplus_popup_open(static_cast<int>(PAD_OFFSET_X * sx), static_cast<int>(PAD_OFFSET_Y * sy),
                                        static_cast<int>(4.0f * sx), static_cast<int>(3.0f * sy),
                                        MPLUS_STYLE_DOUBLE_FRAME, 4, screen_layout.background_colour);
  mplus_window_select(popup);
  mplus_window_set_origin(popup, 0, 0);

  std::string contents;
  SymbolContents symbol{};
  bool read = os_read_file(os_path_in(diagrams_dir, file_name).c_str(), &contents);
  bool whole = read && parse_symbol_file(contents.data(), contents.size(), &symbol);
  // Every record is drawn, however many there are of a kind.
  for (const LineEntity* l = symbol.lines.head; l; l = l->next)
    draw_line_world(l->x1, l->y1, l->x2, l->y2, l->flags, ENTITY_COLOUR);
  for (const ArcEntity* a = symbol.arcs.head; a; a = a->next)
    draw_arc_world(a->cx, a->cy, a->radius, a->start_x, a->start_y, a->end_x, a->end_y, a->tag, ENTITY_COLOUR);
  for (const TextEntity* t = symbol.texts.head; t; t = t->next)
    draw_text_world(t->x, t->y, t->text, t->size, t->orientation, ENTITY_COLOUR);
  free_symbol_contents(&symbol);
  draw_text_world(0.2f, 2.25f, "CORRECT Y-N", 0.17f, 1, HIGHLIGHT_COLOUR);

  int16_t answer = 0;
  mplus_mouse_show();
  if (whole) {
    answer = ask_yes_no();
  } else if (read) {
    // What could be read is shown, but a symbol that would not place whole
    // is not accepted.
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY,
                   "The symbol file is incomplete\nor holds lines that do not match.");
  }
  mplus_popup_close(popup);
  view_window = saved_view;
  return answer;
}
