#include "components/drawing_pad.h"

#include <cmath>
#include <cstring>
#include <string>

#include "components/record_browser.h"
#include "components/symbol_file.h"
#include "edit/extend_trim.h"
#include "edit/pick_delete.h"
#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "platform/os/os.h"
#include "store/store.h"
#include "ui/menu_tree.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/picks.h"
#include "view/view.h"

namespace {

constexpr int FILE_NAME_LENGTH = 10;
constexpr int TEXT_LENGTH = 10;
constexpr int ENTRY_COUNT = 10;

// The entries the pad disables while it runs, then Scale, which only the
// pad enables.
const char* const PAD_ENTRIES[ENTRY_COUNT][2] = {
    {"File", "Export DXF"},
    {"File", "Export Bravik"},
    {"File", "Print Drawing"},
    {"File", "Drawing Info"},
    {"Components", "Draw Component"},
    {"Components", "Place Component"},
    {"Nconnections", "Make Connection"},
    {"Entities", "Move"},
    {"Entities", "Zoom"},
    {"Entities", "Scale"},
};

// What the schematic had while the pad borrows the store and the view.
struct SetAside {
  EntityList<LineEntity> lines;
  EntityList<ArcEntity> arcs;
  EntityList<TextEntity> texts;
  int16_t component_count;
  int16_t connection_count;
  ViewWindow view;
  float snap;
  uint16_t menu_flags[ENTRY_COUNT];
};

ComponentSlot& pad_slot() { return drawing_store.slots[0]; }

MenuEntry* pad_entry(int i) { return find_menu_entry(PAD_ENTRIES[i], 2); }

void enter_pad(SetAside* saved, WindowHandle* window) {
  for (int i = 0; i < ENTRY_COUNT; ++i) {
    MenuEntry* entry = pad_entry(i);
    saved->menu_flags[i] = entry ? entry->flags : 0;
    if (entry) set_menu_disabled(entry, i != ENTRY_COUNT - 1);
  }

  ComponentSlot& slot = pad_slot();
  saved->lines = slot.lines;
  saved->arcs = slot.arcs;
  saved->texts = slot.texts;
  slot.lines = {};
  slot.arcs = {};
  slot.texts = {};
  saved->component_count = drawing_store.component_count;
  saved->connection_count = drawing_store.connection_count;
  drawing_store.component_count = 0;
  drawing_store.connection_count = 0;
  saved->view = view_window;
  saved->snap = snap_value;

  view_window.origin_x = 0.0f;
  view_window.origin_y = 0.0f;
  snap_value = 0.0f;
  view_window.scale_x = screen_layout.max_x * 0.125f;
  view_window.scale_y = screen_layout.max_y / 6.0f;

  const float sx = view_window.scale_x, sy = view_window.scale_y;
  *window = mplus_popup_open(static_cast<int>(PAD_OFFSET_X * sx), static_cast<int>(PAD_OFFSET_Y * sy),
                             static_cast<int>((PAD_OFFSET_X + PAD_SIDE) * sx),
                             static_cast<int>((PAD_OFFSET_Y + PAD_SIDE) * sy), MPLUS_STYLE_DOUBLE_FRAME, 4,
                             screen_layout.background_colour);
  mplus_window_clear(*window);
  gr_set_text_colour(PROMPT_COLOUR);
}

void leave_pad(const SetAside& saved, WindowHandle window) {
  mplus_popup_close(window);
  free_slot_entities(&pad_slot());
  ComponentSlot& slot = pad_slot();
  slot.lines = saved.lines;
  slot.arcs = saved.arcs;
  slot.texts = saved.texts;
  drawing_store.component_count = saved.component_count;
  drawing_store.connection_count = saved.connection_count;
  view_window = saved.view;
  snap_value = saved.snap;
  // Put back exactly what was there, whichever way the pad was entered.
  for (int i = 0; i < ENTRY_COUNT; ++i)
    if (MenuEntry* entry = pad_entry(i)) entry->flags = saved.menu_flags[i];
}

// Drawing goes into the pad window's own area, without the cursor over it.
void begin_pad_drawing(WindowHandle window) {
  mplus_window_select(window);
  mplus_window_set_origin(window, 0, 0);
  mplus_mouse_hide();
}

void end_pad_drawing() { mplus_mouse_show(); }

// A form popup is gone: drawing goes to the pad again and texts to the
// whole screen, where the prompt line is.
void back_to_pad(WindowHandle window) {
  mplus_window_select(window);
  gr_set_text_window(1, 1, screen_layout.text_rows, 80);
}

void prompt(const char* text) {
  restore_drawing_viewport();
  write_prompt(text);
}

// A prompt followed by its pick; the prompt is blanked whatever the result.
bool ask_point(WindowHandle window, const char* text, float* x, float* y, int16_t* right) {
  int16_t cancel;
  prompt(text);
  pick_pad_point(window, x, y, right, &cancel);
  blank_prompt(static_cast<int>(std::strlen(text)));
  return !cancel;
}

bool ask_rubber(WindowHandle window, const char* text, float bx, float by, float* x, float* y, int16_t* right) {
  int16_t cancel;
  prompt(text);
  pick_pad_rubber(bx, by, 0, window, x, y, right, &cancel);
  blank_prompt(static_cast<int>(std::strlen(text)));
  return !cancel;
}

// Pads a prompt with blanks to the width it is shown with.
std::string padded(const char* text, size_t width) {
  std::string s = text;
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

bool confirm_exit() {
  return mplus_box_show(MPLUS_BOX_WARNING, MPLUS_BUTTONS_OKAY_CANCEL, "Okay to exit drawing pad?") == 0;
}

void pad_line(WindowHandle window) {
  for (;;) {
    float x1, y1, x2, y2;
    int16_t right;
    if (!ask_point(window, "Select first point.", &x1, &y1, &right)) return;
    int16_t flags = right ? DOT_AT_START : 0;
    if (!ask_rubber(window, "Select second point.", x1, y1, &x2, &y2, &right)) continue;
    if (right) flags |= DOT_AT_END;
    begin_pad_drawing(window);
    draw_line_world(x1, y1, x2, y2, flags, ENTITY_COLOUR);
    add_line_entity(0, x1, y1, x2, y2, flags);
    end_pad_drawing();
    return;
  }
}

float distance(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

// The point where the ray from the centre through a picked point meets the
// circle; false while the ray is asked for (Escape).
bool ask_ray(WindowHandle window, const char* text, size_t width, float cx, float cy, float radius, float* x,
             float* y) {
  std::string shown = padded(text, width);
  for (;;) {
    float px, py;
    int16_t right;
    if (!ask_rubber(window, shown.c_str(), cx, cy, &px, &py, &right)) return false;
    if (px == cx && py == cy) continue;
    float a = std::atan2(py - cy, px - cx);
    *x = cx + radius * std::cos(a);
    *y = cy + radius * std::sin(a);
    return true;
  }
}

// A circle, or with arc set an arc, in the steps of the circle commands.
void pad_circle_or_arc(WindowHandle window, bool arc) {
  const std::string radius_prompt = padded("Select radius length.", 34);
  enum { CENTRE, RADIUS, START, END, DONE } step = CENTRE;
  float cx = 0, cy = 0, radius = 0, start_x = 0, start_y = 0, end_x = 0, end_y = 0;
  while (step != DONE) {
    int16_t right;
    float px, py;
    switch (step) {
      case CENTRE:
        if (!ask_point(window, "Select center for circle/arc.", &cx, &cy, &right)) return;
        step = RADIUS;
        break;
      case RADIUS:
        if (!ask_rubber(window, radius_prompt.c_str(), cx, cy, &px, &py, &right)) {
          step = CENTRE;
          break;
        }
        radius = distance(cx, cy, px, py);
        if (!arc) {
          step = DONE;
        } else if (radius != 0.0f) {
          step = START;
        }
        break;
      case START:
        step = ask_ray(window, "Select arc starting ray.", 37, cx, cy, radius, &start_x, &start_y) ? END : RADIUS;
        break;
      case END:
        step = ask_ray(window, "Select arc ending ray.", 35, cx, cy, radius, &end_x, &end_y) ? DONE : START;
        break;
      case DONE: break;
    }
  }
  begin_pad_drawing(window);
  draw_arc_world(cx, cy, radius, start_x, start_y, end_x, end_y, 0, ENTITY_COLOUR);
  add_arc_entity(0, cx, cy, start_x, start_y, end_x, end_y, radius, 0);
  end_pad_drawing();
}

// Reads a number at (row, col) of a form again until accept(value) holds;
// false on Escape.
template <class Accept>
bool read_number(int row, int col, float* value, Accept accept) {
  for (;;) {
    char field[6];
    int16_t status;
    gr_set_text_position(row, col);
    read_text_field(&status, field, 5);
    if (status == FIELD_ESCAPE) return false;
    *value = field_to_real(field);
    if (accept(*value)) return true;
  }
}

void pad_text(WindowHandle window) {
  for (;;) {
    float x, y;
    int16_t right;
    if (!ask_point(window, "Select starting point for text.", &x, &y, &right)) return;

    mplus_mouse_hide();
    WindowHandle popup = mplus_popup_open_text(10, 20, 16, 60, MPLUS_STYLE_DOUBLE_FRAME, 1, 0);
    float size = 0;
    int16_t orientation = 1;
    char text[TEXT_LENGTH + 1] = {};
    bool scale_escaped = false;
    bool have_text = false;
    while (!scale_escaped && !have_text) {
      write_at(1, 1, "Enter scale of text: ");
      if (!read_number(1, 22, &size, [](float v) { return v >= 0.0f && v <= 5.0f; })) {
        scale_escaped = true;
        break;
      }
      write_at(2, 1, "Do you want horizontal text? (Y/N)");
      orientation = ask_yes_no() ? 1 : 0;
      write_at(3, 1, "Enter text string: ");
      int16_t status;
      for (;;) {
        gr_set_text_position(3, 20);
        read_text_field(&status, text, TEXT_LENGTH);
        if (status == FIELD_ESCAPE) break;
        if (text[0] == 0) continue;
        upper_case(text);
        // Up instead of Enter bars the whole text.
        if (status == FIELD_UP)
          for (char* c = text; *c; ++c) *c = static_cast<char>(*c | 0x80);
        have_text = true;
        break;
      }
    }
    mplus_popup_close(popup);
    back_to_pad(window);
    if (scale_escaped) continue;

    begin_pad_drawing(window);
    draw_text_world(x, y, text, size, orientation, ENTITY_COLOUR);
    add_text_entity(0, x, y, text, size, orientation);
    end_pad_drawing();
    return;
  }
}

void pad_snap(WindowHandle window) {
  if (snap_value != 0.0f) {
    mplus_box_show(MPLUS_BOX_PLAIN, MPLUS_BUTTONS_OKAY, "Snap function will be turned off.");
    begin_pad_drawing(window);
    gr_set_colour(screen_layout.background_colour);
    draw_grid(window);
    snap_value = 0.0f;
    end_pad_drawing();
    return;
  }
  WindowHandle popup = mplus_popup_open_text(10, 20, 13, 60, MPLUS_STYLE_DOUBLE_FRAME, 1, 0);
  mplus_mouse_hide();
  gr_set_text_colour(PROMPT_COLOUR);
  write_at(1, 1, "Enter graphic snap value: ");
  float value = 0;
  bool given = read_number(1, 27, &value, [](float v) { return v > 0.0f && v <= 1.0f; });
  mplus_popup_close(popup);
  back_to_pad(window);
  if (given) {
    snap_value = value;
    begin_pad_drawing(window);
    gr_set_colour(GRID_COLOUR);
    draw_grid(window);
  }
  end_pad_drawing();
}

// Applies a change of points, and one of radii and text sizes, to every
// entity of the pad.
template <class Point, class Length>
void transform_pad(Point point, Length length) {
  ComponentSlot& slot = pad_slot();
  for (LineEntity* l = slot.lines.head; l; l = l->next) {
    point(&l->x1, &l->y1);
    point(&l->x2, &l->y2);
  }
  for (ArcEntity* a = slot.arcs.head; a; a = a->next) {
    point(&a->cx, &a->cy);
    length(&a->radius);
    point(&a->start_x, &a->start_y);
    point(&a->end_x, &a->end_y);
  }
  for (TextEntity* t = slot.texts.head; t; t = t->next) {
    point(&t->x, &t->y);
    length(&t->size);
  }
}

void pad_scale(WindowHandle window) {
  mplus_mouse_hide();
  WindowHandle popup = mplus_popup_open_text(10, 20, 13, 60, MPLUS_STYLE_DOUBLE_FRAME, 1, 0);
  gr_set_text_colour(PROMPT_COLOUR);
  write_at(1, 1, "Enter scale factor: ");
  float factor = 0;
  bool given = read_number(1, 23, &factor, [](float v) { return v > 0.0f && v <= 5.0f; });
  mplus_popup_close(popup);
  back_to_pad(window);
  if (!given) {
    mplus_mouse_show();
    return;
  }
  transform_pad([factor](float* x, float* y) { *x *= factor, *y *= factor; },
                [factor](float* length) { *length *= factor; });
  regenerate(window);
  mplus_mouse_show();
}

void pad_shift(WindowHandle window) {
  for (;;) {
    float x1, y1, x2, y2;
    int16_t right;
    if (!ask_point(window, "Select first point.", &x1, &y1, &right)) return;
    if (!ask_rubber(window, "Select second point.", x1, y1, &x2, &y2, &right)) continue;
    const float dx = x2 - x1, dy = y2 - y1;
    transform_pad([dx, dy](float* x, float* y) { *x += dx, *y += dy; }, [](float*) {});
    regenerate(window);
    return;
  }
}

void pad_new(WindowHandle window) {
  free_slot_entities(&pad_slot());
  snap_value = 0.0f;
  regenerate(window);
}

// A name the user typed for a file in the diagram directory: something to
// name, and nothing that could lead out of the directory.
bool usable_name(const char* name) {
  if (!name[0]) return false;
  for (const char* c = name; *c; ++c) {
    unsigned char u = static_cast<unsigned char>(*c);
    if (u <= ' ' || u >= 127 || u == '/' || u == '\\') return false;
  }
  return true;
}

std::string diagram_path(const char* name) {
  return os_path_in(diagrams_dir, std::string(name) + ".dia");
}

// Reads a usable name at (1, col); false when the reading was left with
// anything but Enter.
bool read_file_name(int col, char* name) {
  for (;;) {
    int16_t status;
    gr_set_text_position(1, col);
    read_text_field(&status, name, FILE_NAME_LENGTH);
    if (status != FIELD_ENTER) return false;
    if (usable_name(name)) return true;
  }
}

void close_form(WindowHandle popup, WindowHandle window) {
  mplus_popup_close(popup);
  back_to_pad(window);
  mplus_mouse_show();
}

// The form of Save and Load Diagram, with its first question.
WindowHandle open_file_form(const char* question) {
  mplus_mouse_hide();
  WindowHandle popup = mplus_popup_open_text(5, 5, 9, 53, MPLUS_STYLE_DOUBLE_FRAME, 1, 0);
  gr_set_text_colour(PROMPT_COLOUR);
  write_at(1, 1, question);
  return popup;
}

// Answers and questions on the form's second row are taken off with blanks.
void blank_answer_row(int count) {
  gr_set_text_position(2, 1);
  write_blanks(count);
}

// Reads names until one is confirmed; false when the reading was left.
bool read_confirmed_path(int col, std::string* path) {
  for (;;) {
    char name[FILE_NAME_LENGTH + 1];
    if (!read_file_name(col, name)) return false;
    *path = diagram_path(name);
    write_at(2, 1, "Is everything correct? (Y/N)");
    if (ask_yes_no()) return true;
    blank_answer_row(30);
  }
}

void pad_save(WindowHandle window) {
  float x1, y1, x2, y2;
  for (;;) {
    int16_t right, cancel;
    gr_set_text_colour(PROMPT_COLOUR);
    if (!ask_point(window, "Pick upper left corner of save area.", &x1, &y1, &right)) return;
    const char* second = "Pick lower right corner of save area.";
    prompt(second);
    pick_pad_rectangle(x1, y1, window, &x2, &y2, &cancel);
    blank_prompt(static_cast<int>(std::strlen(second)));
    // Escape at the second corner goes back to the first.
    if (!cancel) break;
  }

  WindowHandle popup = open_file_form("Enter name of output file: ");
  std::string path;
  for (;;) {
    if (!read_confirmed_path(28, &path)) {
      close_form(popup, window);
      return;
    }
    if (!os_can_open_for_reading(path.c_str())) break;
    write_at(2, 1, "That file exists! Overwrite? (Y/N)?");
    if (ask_yes_no()) break;
    blank_answer_row(35);
    write_at(2, 1, "Try again? (Y/N)");
    if (!ask_yes_no()) {
      close_form(popup, window);
      return;
    }
    blank_answer_row(17);
  }

  write_at(2, 1, padded("Saving...", 38).c_str());
  // An existing file is replaced under the name it has, whatever its letter case.
  std::string contents = format_symbol_file(x1, y1, x2 - x1, y2 - y1);
  bool written = os_write_file_replacing(os_resolve_name(path.c_str()).c_str(), contents);
  close_form(popup, window);
  if (!written)
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY, "Unable to create the output file.\nNothing was saved.");
}

// Appends what a symbol file held to the pad, coordinates as stored.
void append_to_pad(const SymbolContents& symbol) {
  for (const LineEntity* l = symbol.lines.head; l; l = l->next)
    add_line_entity(0, l->x1, l->y1, l->x2, l->y2, l->flags);
  for (const ArcEntity* a = symbol.arcs.head; a; a = a->next)
    add_arc_entity(0, a->cx, a->cy, a->start_x, a->start_y, a->end_x, a->end_y, a->radius, a->tag);
  for (const TextEntity* t = symbol.texts.head; t; t = t->next)
    add_text_entity(0, t->x, t->y, t->text, t->size, t->orientation);
}

void pad_load(WindowHandle window) {
  WindowHandle popup = open_file_form("Enter name of input file: ");
  std::string path;
  for (;;) {
    if (!read_confirmed_path(27, &path)) {
      close_form(popup, window);
      return;
    }
    if (os_can_open_for_reading(path.c_str())) break;
    write_at(2, 1, "File not found. Try again (Y/N)?");
    bool again = ask_yes_no();
    blank_answer_row(35);
    if (!again) {
      close_form(popup, window);
      return;
    }
  }

  write_at(2, 1, padded("Reading...", 33).c_str());
  std::string contents;
  bool read = os_read_file(path.c_str(), &contents);
  SymbolContents symbol{};
  bool whole = read && parse_symbol_file(contents.data(), contents.size(), &symbol);
  // Whatever could be read whole stays, even from a damaged file.
  append_to_pad(symbol);
  free_symbol_contents(&symbol);
  close_form(popup, window);
  snap_value = 0.0f;
  regenerate(window);
  if (read && !whole)
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY,
                   "The file ends early or holds lines\nthat do not match; kept what was read.");
}

void run_pad_command(CommandCode code, WindowHandle window) {
  int16_t count = 0;
  switch (code) {
    case COMMAND_DRAW_LINE: pad_line(window); break;
    case COMMAND_DRAW_TEXT: pad_text(window); break;
    case COMMAND_DRAW_ARC: pad_circle_or_arc(window, true); break;
    case COMMAND_DELETE_LINE: delete_lines(window, &count); break;
    case COMMAND_DELETE_TEXT: delete_texts(window, 0, &count); break;
    case COMMAND_DELETE_ARC: delete_arcs(window, &count); break;
    case COMMAND_REGENERATE: regenerate(window); break;
    case COMMAND_SNAP_TO: pad_snap(window); break;
    case COMMAND_SAVE_DIAGRAM: pad_save(window); break;
    case COMMAND_LOAD_DIAGRAM: pad_load(window); break;
    case COMMAND_SCALE: pad_scale(window); break;
    case COMMAND_SHIFT_SPACE: pad_shift(window); break;
    case COMMAND_DRAW_CIRCLE: pad_circle_or_arc(window, false); break;
    case COMMAND_EXTEND_TRIM: extend_trim(window); break;
    case COMMAND_NEW_DIAGRAM: pad_new(window); break;
    default: break;
  }
}

}  // namespace

void run_drawing_pad() {
  SetAside saved;
  WindowHandle window;
  enter_pad(&saved, &window);
  try {
    for (;;) {
      CommandCode code = wait_for_menu_command();
      if (code == COMMAND_EXIT) {
        if (confirm_exit()) break;
        continue;
      }
      run_pad_command(code, window);
    }
  } catch (...) {
    // The run ends inside the pad (a script ran out, a close was confirmed):
    // the screen and the store stay as they are, and the free drawing set
    // aside is given back to the heap.
    free_lines(&saved.lines);
    free_arcs(&saved.arcs);
    free_texts(&saved.texts);
    throw;
  }
  leave_pad(saved, window);
}
