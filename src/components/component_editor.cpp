/*
 * Runs the popup in which components are entered, browsed, searched, edited, rotated and deleted.
 * edit_components loops: it repaints the current record of drawing_store, reads one key and calls
 * a handler, so handlers need not restore the record view. Entering gathers a ComponentEntry step
 * by step and takes a slot only when the component is placed. The D and E handlers find the
 * current record through running_editor, which edit_components must have set. Work on the drawing
 * is done with the popup closed, and the loop relies on finding it open again. Entities are stored
 * relative to the slot's x1, y1.
 */
#include "components/component_editor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "components/connection_editor.h"
#include "components/definition_files.h"
#include "components/drawing_pad.h"
#include "components/record_browser.h"
#include "components/symbol_file.h"
#include "edit/draw.h"
#include "edit/move.h"
#include "edit/pick_delete.h"
#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "platform/os/os.h"
#include "store/store.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/picks.h"
#include "view/view.h"

namespace {

// Popup row for keys and edit prompts. While a definition file is being edited, its error messages
// use the two rows below.
constexpr int KEY_LINE_ROW = 12;
// The labels of show_record take 30 characters from column 1, so values start at 31. The edit
// functions repaint only the value, so a label of another width would need this changed too.
constexpr int VALUE_COL = 31;
// The entry prompts for file names end before column 30, and both file steps read and show the
// name here.
constexpr int FILE_FIELD_COL = 30;
// Stored as the name itself when none is typed, so a later reader of the slot sees ordinary text
// and not an empty string.
constexpr const char* NO_NAME = "None Given";

// State of one run of edit_components, kept on its stack and passed to the handlers.
struct ComponentEditor {
  // Slot number counted from 1, as new components take ++component_count and find_designation uses
  // 0 for no match. It is brought back into range at the top of each pass of the main loop.
  int16_t current;
  WindowHandle popup;
};

// The editor of the running Place Component command: its D and E keys act
// on this one's current record.
ComponentEditor* running_editor = nullptr;

// What is typed while a new component is entered, before it gets a slot.
struct ComponentEntry {
  char name[NAME_CAPACITY];
  char designation[DESIGNATION_CAPACITY];
  char definition_file[DEFINITION_FILE_CAPACITY];
  // A code for pad_diameter, not a diameter; pad_size_text turns it into the number shown.
  uint8_t pad_size_code;
  uint8_t pin_count;
  // Needed only until placement: the symbol's lines, arcs and texts go into the slot, the file
  // name does not.
  char symbol_file[DEFINITION_FILE_CAPACITY];
};

// Every open must be paired with close_editor_popup before the next one, since the handle here is
// overwritten.
void open_editor_popup(ComponentEditor* editor) {
  gr_set_text_colour(PROMPT_COLOUR);
  editor->popup = mplus_popup_open_text(6, 6, 21, 74, MPLUS_STYLE_DOUBLE_FRAME, 2, 0);
  gr_set_text_colour(PROMPT_COLOUR);
}

// The handle is reset so that a closed popup is not mistaken for an open one.
void close_editor_popup(ComponentEditor* editor) {
  mplus_popup_close(editor->popup);
  editor->popup = NO_WINDOW;
}

// Text beyond 159 characters is cut off by vsnprintf rather than overrunning the buffer. The
// attribute lets the compiler check the arguments against the format: 3 is the format's position,
// 4 the first value's.
__attribute__((format(printf, 3, 4))) void write_format_at(int row, int col, const char* format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  write_at(row, col, text);
}

void blank_at(int row, int col, int count) {
  gr_set_text_position(row, col);
  write_blanks(count);
}

// max_length leaves out the terminator, so text needs at least one character more: a field of 8 is
// read into a buffer of 9.
void read_field_at(int row, int col, char* text, int16_t max_length, int16_t* status) {
  gr_set_text_position(row, col);
  read_text_field(status, text, max_length);
}

// The box returns the number of the button pressed, and Yes is button 0, hence the comparison with
// 0.
bool box_yes_no(const char* question) { return mplus_box_show(MPLUS_BOX_PLAIN, MPLUS_BUTTONS_YES_NO, question) == 0; }

// A pad size code from a file written elsewhere may lie outside the table.
std::string pad_size_text(uint8_t code) {
  char text[32];
  if (code <= 6)
    snprintf(text, sizeof text, "%1.2f", pad_diameter(code));
  else
    snprintf(text, sizeof text, "unknown (code %d)", code);
  return text;
}

// File names must start with a visible character and hold no bit-7 one there.
bool file_name_start_ok(const char* text) {
  // Without the cast a character above 127 could be negative where char is signed. An empty text
  // starts with 0 and a blank is 32, one below '!', so both are refused.
  unsigned char c = static_cast<unsigned char>(text[0]);
  return c >= '!' && c <= 127;
}

// Reads a file name of up to 8 characters at (row, 30); false on Escape.
bool read_file_name_field(int row, char* text) {
  int16_t status;
  do {
    // 14 columns cover a full name with its extension (8 + 4 = 12), which an earlier round may
    // have left in the field.
    blank_at(row, FILE_FIELD_COL, 14);
    read_field_at(row, FILE_FIELD_COL, text, 8, &status);
    if (status == FIELD_ESCAPE) return false;
  } while (!file_name_start_ok(text));
  return true;
}

// Builds the name as it is opened and stored: "dip14" with ".DEF" becomes "DIP14.DEF". The
// directory is added only where the file is opened.
void file_name_with_extension(char* out, size_t size, const char* text, const char* extension) {
  snprintf(out, size, "%s%s", text, extension);
  upper_case(out);
}

// A missing file and one that cannot be parsed are kept apart only so that the user gets the right
// message; both lead to asking again.
enum class DefinitionRead { ok, missing, unreadable };

// The pin count of a definition file: the sixth integer, which must fit a byte.
DefinitionRead read_definition_pins(const char* file_name, uint8_t* pin_count) {
  std::string contents;
  if (!os_read_file(os_path_in(defiles_dir, file_name).c_str(), &contents)) return DefinitionRead::missing;
  PinLayout layout;
  // Checked before the cast, because a count such as 256 would otherwise wrap to 0 in the byte.
  // *pin_count is written only when the result is ok.
  if (!read_pin_layout_header(contents.data(), contents.size(), &layout) || layout.pin_count < 0 ||
      layout.pin_count > 255)
    return DefinitionRead::unreadable;
  *pin_count = static_cast<uint8_t>(layout.pin_count);
  return DefinitionRead::ok;
}

// The definition file step shared by entering (row 4) and editing (row 12):
// asks until a file is read and its layout accepted; false on Escape.
bool choose_definition_file(ComponentEditor* editor, int row, const char* prompt, const char* designation,
                            const char* name, char* file_name, uint8_t* pin_count) {
  // Each round ends in one of four ways: Escape returns false, an accepted layout returns true, a
  // refused layout asks again at once, and a file error asks again after a key. The caller's
  // file_name and pin_count change only on acceptance, so Escape leaves them as they were.
  for (;;) {
    mplus_mouse_hide();
    write_at(row, 1, prompt);
    list_definition_files();
    // Listing the files is followed by selecting the popup again, as the field below must be read
    // in the popup. The same is done after the other calls that show a window of their own.
    mplus_window_select(editor->popup);
    char text[9];
    if (!read_file_name_field(row, text)) return false;
    // Built apart from file_name so that a refused or unreadable file does not replace the name
    // already held there.
    char candidate[DEFINITION_FILE_CAPACITY];
    file_name_with_extension(candidate, sizeof candidate, text, ".DEF");
    uint8_t pins = 0;
    DefinitionRead result = read_definition_pins(candidate, &pins);
    if (result == DefinitionRead::ok) {
      int16_t accepted = show_pin_layout(candidate, designation, name);
      mplus_window_select(editor->popup);
      if (accepted) {
        copy_field(file_name, DEFINITION_FILE_CAPACITY, candidate);
        *pin_count = pins;
        return true;
      }
      continue;
    }
    // The leading newline puts the message on the row under the field, and the next text goes one
    // row lower. After the key both rows are blanked in the same way.
    write_at(row, 1, result == DefinitionRead::missing ? "\nUnable to open file" : "\nUnable to read file");
    gr_write_text("\n[SPACE] to continue.");
    wait_for_space();
    write_at(row, 1, "\n                    ");
    gr_write_text("\n                       ");
  }
}

// The symbol step of entering: asks until a symbol file is previewed and
// accepted, offering the drawing pad for a missing one; false on Escape.
bool choose_symbol_file(ComponentEditor* editor, char* symbol_file) {
  // Creating a symbol in the drawing pad does not choose it: the loop asks for the name again, and
  // the new file then goes through the preview like any other. Answering No also asks again.
  for (;;) {
    write_at(7, 1, "Enter part symbol name: ");
    list_diagram_files();
    mplus_window_select(editor->popup);
    char text[9];
    if (!read_file_name_field(7, text)) return false;
    // Writes straight into the caller's buffer, so after Escape it may hold a name that was
    // refused. Callers must use it only when the result is true.
    file_name_with_extension(symbol_file, DEFINITION_FILE_CAPACITY, text, ".DIA");
    write_at(7, FILE_FIELD_COL, symbol_file);
    mplus_mouse_show();
    if (os_can_open_for_reading(os_path_in(diagrams_dir, symbol_file).c_str())) {
      int16_t accepted = preview_symbol(symbol_file);
      mplus_window_select(editor->popup);
      if (accepted) return true;
    } else {
      if (box_yes_no("Unable to open file.\nDo you wish to create it?")) run_drawing_pad();
      mplus_window_select(editor->popup);
    }
  }
}

// The designation rules for an upper-case text: false when it is reserved
// or a duplicate the user does not allow. *first is the lowest other slot
// holding it, 0 for none.
bool designation_acceptable(ComponentEditor* editor, const char* text, int16_t except_slot, int16_t* first) {
  *first = 0;
  // *first stays 0 for a reserved text because the duplicate search is then skipped. For an
  // allowed duplicate it is the slot whose data enter_one_component copies.
  bool acceptable = true;
  if (designation_reserved(text)) {
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY,
                   "That component designation\nis reserved.  Please choose another.");
    acceptable = false;
  } else if ((*first = find_designation(text, except_slot)) != 0) {
    acceptable = box_yes_no("That component designation exists.\nDo you wish to allow this?");
  }
  mplus_window_select(editor->popup);
  return acceptable;
}

// The letters A to D are the ones edit_component reads, and the rows are the ones the edit
// functions repaint: 3 name, 4 designation, 5 definition file, 6 pin count, 7 pad size. Moving a
// row here means moving it there.
void show_record(int16_t current) {
  const ComponentSlot& slot = drawing_store.slots[current];
  write_format_at(1, 1, "Component number:             %d of %d", current, drawing_store.component_count);
  write_format_at(3, 1, "A) Component name:            %s", slot.name);
  write_format_at(4, 1, "B) Component designation:     %s", slot.designation);
  write_format_at(5, 1, "C) Definition filename:       %s", slot.definition_file);
  write_format_at(6, 1, "   Total Number of pins:      %d", slot.pin_count);
  write_format_at(7, 1, "D) Pad size on component:     %s", pad_size_text(slot.pad_size_code).c_str());
  write_format_at(8, 1, "   Rectangular Boundaries     (%3.3f,%3.3f)-(%3.3f,%3.3f)", slot.x1, slot.y1, slot.x2,
                  slot.y2);
}

// Drawn through the drawing window, as regeneration draws, so that what
// appears at once lands on the very pixels a later regeneration uses (a
// shift by the window's pixel offset in world units can round one pixel off).
void draw_slot_text(const ComponentSlot& slot, const TextEntity& text) {
  draw_text_world(text.x + slot.x1, text.y + slot.y1, text.text, text.size, text.orientation, ENTITY_COLOUR);
}

// Entity coordinates are offsets from x1, y1, so the origin is added to each point: a line end at
// (0.5, 0.2) in a component at (10, 4) is drawn at (10.5, 4.2). The radius is a length and needs
// no offset.
void draw_slot_on_screen(const ComponentSlot& slot) {
  select_drawing_window();
  float ox = slot.x1, oy = slot.y1;
  for (const LineEntity* l = slot.lines.head; l; l = l->next)
    draw_line_world(l->x1 + ox, l->y1 + oy, l->x2 + ox, l->y2 + oy, l->flags, ENTITY_COLOUR);
  for (const ArcEntity* a = slot.arcs.head; a; a = a->next)
    draw_arc_world(a->cx + ox, a->cy + oy, a->radius, a->start_x + ox, a->start_y + oy, a->end_x + ox,
                   a->end_y + oy, a->tag, ENTITY_COLOUR);
  for (const TextEntity* t = slot.texts.head; t; t = t->next) draw_slot_text(slot, *t);
  restore_drawing_viewport();
}

// Leaves the entity lists alone. In the abandoned placement that calls this, the symbol's lists
// have not yet been handed to the slot.
void clear_slot_fields(ComponentSlot* slot) {
  slot->name[0] = slot->designation[0] = slot->definition_file[0] = 0;
  slot->x1 = slot->y1 = slot->x2 = slot->y2 = 0.0f;
}

// The designation text a new component gets, placed by the user.
void label_component(int16_t index) {
  // Each prompt below is padded to 29 characters, so it fully covers the one before it and
  // blank_prompt(29) removes it.
  ComponentSlot& slot = drawing_store.slots[index];
  gr_set_text_colour(PROMPT_COLOUR);
  write_prompt("Pick Starting Point for Text.");
  float x, y;
  int16_t right, cancel;
  pick_point(&x, &y, &right, &cancel);
  blank_prompt(29);
  // Cancelling the point gives up only the label; the component stays placed.
  if (cancel) return;
  write_prompt("Enter Text Scale:            ");
  float size;
  // Escape here leaves the component without its label (T adds one later).
  if (!read_text_scale(&size)) {
    blank_prompt(29);
    return;
  }
  write_prompt("Do you want horizontal text? ");
  int16_t horizontal = ask_yes_no();
  blank_prompt(29);
  // The picked point is in world units and is made relative to the origin before it is stored: x
  // 12 on a component at x1 = 10 is kept as 2. The text then follows when the component is moved.
  add_text_entity(index, x - slot.x1, y - slot.y1, slot.designation, size, horizontal);
  // The newest text is the tail of the list, so only this one is drawn and the symbol on screen is
  // left as it is.
  if (slot.texts.tail) {
    select_drawing_window();
    draw_slot_text(slot, *slot.texts.tail);
    restore_drawing_viewport();
  }
}

// Gives the entered component its slot, reads its symbol and places it.
// False when it was abandoned (the count is set back).
bool place_new_component(ComponentEditor* editor, const ComponentEntry& entry) {
  // Closed so that the user can pick a place on the drawing. On false the popup is open again; on
  // true it is still closed and the caller must open it.
  close_editor_popup(editor);
  // The slot is taken before the symbol is read, so every way out that places nothing has to go
  // through the cleanup that lowers the count.
  int16_t index = ++drawing_store.component_count;
  ComponentSlot& slot = drawing_store.slots[index];
  copy_field(slot.name, NAME_CAPACITY, entry.name);
  copy_field(slot.designation, DESIGNATION_CAPACITY, entry.designation);
  copy_field(slot.definition_file, DEFINITION_FILE_CAPACITY, entry.definition_file);
  slot.pad_size_code = entry.pad_size_code;
  slot.pin_count = entry.pin_count;

  // The file was opened a moment ago, but it may have gone or be damaged.
  std::string contents;
  // Zero-initialised because free_symbol_contents is also called when the file was never opened or
  // parsed.
  SymbolContents symbol{};
  bool opened = os_read_file(os_path_in(diagrams_dir, entry.symbol_file).c_str(), &contents);
  bool parsed = opened && parse_symbol_file(contents.data(), contents.size(), &symbol);
  float px = 0, py = 0;
  // Starts as cancelled, so a file that cannot be opened or read takes the same cleanup as a user
  // who cancels the pick.
  int16_t cancel = 1;
  if (parsed) {
    pick_place_point(symbol.x2 - symbol.x1, symbol.y2 - symbol.y1, &px, &py, &cancel);
  } else {
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY,
                   opened ? "The symbol file cannot be read.\nThe component is not placed."
                          : "Unable to open the symbol file.\nThe component is not placed.");
  }
  if (cancel) {
    free_symbol_contents(&symbol);
    clear_slot_fields(&slot);
    --drawing_store.component_count;
    mplus_mouse_show();
    open_editor_popup(editor);
    return false;
  }
  slot.x1 = px;
  slot.y1 = py;
  slot.x2 = px + symbol.x2;
  slot.y2 = py + symbol.y2;
  // The list heads are copied, not the entities, so the slot now owns them. Freeing the symbol
  // after this point would leave the slot with dangling pointers.
  slot.lines = symbol.lines;
  slot.arcs = symbol.arcs;
  slot.texts = symbol.texts;
  draw_slot_on_screen(slot);
  label_component(index);
  // The new component becomes the current one, so the record view shows it when the popup opens
  // again.
  editor->current = index;
  return true;
}

// The questions in the order asked. Escape goes back to an earlier step, and a refused
// confirmation returns to start.
enum class EntryStep { start, name, designation, definition, symbol, confirm };

// One new component, from its number to its label. Returns true when the
// user wants to enter another.
bool enter_one_component(ComponentEditor* editor) {
  // Lives outside the loop so that answers survive a step back; nothing reaches drawing_store
  // until place_new_component. The caller must have checked that a slot is free.
  ComponentEntry entry{};
  bool definition_copied = false;
  EntryStep step = EntryStep::start;
  for (;;) {
    switch (step) {
      case EntryStep::start:
        mplus_window_clear(editor->popup);
        mplus_mouse_hide();
        // Shows the number the component would get; the count itself is raised only at placement.
        write_format_at(1, 1, "Entering Component Number:   %d", drawing_store.component_count + 1);
        step = EntryStep::name;
        break;

      case EntryStep::name: {
        write_at(2, 1, "Enter Name of component:     ");
        int16_t status;
        char text[NAME_CAPACITY];
        read_field_at(2, 30, text, 15, &status);
        if (status == FIELD_ESCAPE) {
          mplus_window_clear(editor->popup);
          mplus_mouse_show();
          return false;
        }
        if (text[0] == 0 || text[0] == ' ') {
          copy_field(entry.name, NAME_CAPACITY, NO_NAME);
          write_at(2, 30, NO_NAME);
        } else {
          copy_field(entry.name, NAME_CAPACITY, text);
        }
        step = EntryStep::designation;
        break;
      }

      case EntryStep::designation: {
        write_at(3, 1, "Enter Component designation: ");
        int16_t status;
        char text[DESIGNATION_CAPACITY];
        do {
          read_field_at(3, 30, text, 5, &status);
        } while (status != FIELD_ESCAPE && (text[0] == 0 || text[0] == ' '));
        if (status == FIELD_ESCAPE) {
          step = EntryStep::start;
          break;
        }
        upper_case(text);
        write_at(3, 30, text);
        int16_t first;
        // The step is unchanged, so leaving the switch asks for the designation again.
        if (!designation_acceptable(editor, text, 0, &first)) break;
        copy_field(entry.designation, DESIGNATION_CAPACITY, text);
        // Reset because the user may have come back here after a duplicate and now typed a new
        // designation, which needs its own definition file.
        definition_copied = false;
        if (!first) {
          step = EntryStep::definition;
          break;
        }
        // A component sharing a designation takes over the definition file, pin count and pad size
        // of the slot found, so those questions are skipped and only a symbol is chosen.
        const ComponentSlot& model = drawing_store.slots[first];
        copy_field(entry.definition_file, DEFINITION_FILE_CAPACITY, model.definition_file);
        entry.pad_size_code = model.pad_size_code;
        entry.pin_count = model.pin_count;
        definition_copied = true;
        write_format_at(4, 1, "Enter pin layout file name:  %s  ", entry.definition_file);
        write_format_at(5, 1, "Total number of pins:        %d", entry.pin_count);
        write_format_at(6, 1, "Enter pad size:              %s ", pad_size_text(entry.pad_size_code).c_str());
        step = EntryStep::symbol;
        break;
      }

      case EntryStep::definition:
        if (!choose_definition_file(editor, 4, "Enter pin layout file name:                ", entry.designation,
                                    entry.name, entry.definition_file, &entry.pin_count)) {
          step = EntryStep::designation;
          break;
        }
        mplus_mouse_hide();
        write_at(4, FILE_FIELD_COL, entry.definition_file);
        write_format_at(5, 1, "Total number of pins:        %d\n", entry.pin_count);
        write_at(6, 1, "Enter pad size: ");
        entry.pad_size_code = static_cast<uint8_t>(choose_pad_size());
        mplus_window_select(editor->popup);
        write_at(6, FILE_FIELD_COL, pad_size_text(entry.pad_size_code).c_str());
        step = EntryStep::symbol;
        break;

      case EntryStep::symbol:
        // Back to the step that came before: the designation when the
        // definition was copied from a duplicate.
        if (!choose_symbol_file(editor, entry.symbol_file)) {
          step = definition_copied ? EntryStep::designation : EntryStep::definition;
          break;
        }
        step = EntryStep::confirm;
        break;

      case EntryStep::confirm: {
        mplus_mouse_hide();
        write_at(10, 1, "Is everything OK? (Y/N)");
        if (!ask_yes_no()) {
          step = EntryStep::start;
          break;
        }
        // After an abandoned placement entering ends altogether, without the question about
        // another component. The popup has already been opened again.
        if (!place_new_component(editor, entry)) return false;
        record_accepted();
        mplus_mouse_show();
        bool another = box_yes_no("Do you wish to add another component?");
        // Placement left the popup closed; it must be open for the next component or for the main
        // loop.
        open_editor_popup(editor);
        return another;
      }
    }
  }
}

// The limit is tested before each component, since place_new_component takes its slot without a
// test. With MAX_COMPONENTS in use the function returns at once.
void enter_components(ComponentEditor* editor) {
  while (drawing_store.component_count < MAX_COMPONENTS) {
    if (!enter_one_component(editor)) return;
  }
}

void search_components(ComponentEditor* editor) {
  mplus_mouse_hide();
  write_at(KEY_LINE_ROW, 1, "Search by 1) Designation  2) Exit:");
  if (read_choice("12") != '1') return;
  write_at(13, 1, "Enter search string: ");
  char text[DESIGNATION_CAPACITY];
  int16_t status;
  read_field_at(13, 22, text, 5, &status);
  if (status == FIELD_ESCAPE) {
    blank_at(13, 1, 25);
    return;
  }
  upper_case(text);
  // Designations are stored in upper case, so the text was converted first. Without a match the
  // current record stays as it was.
  int16_t found = find_designation(text);
  if (found) editor->current = found;
}

// The popup is closed while the text is entered on the drawing.
void add_component_text(ComponentEditor* editor) {
  close_editor_popup(editor);
  enter_text(editor->current);
  record_accepted();
  open_editor_popup(editor);
}

// Editing letter A: the name.
void edit_name(ComponentSlot* slot) {
  write_at(KEY_LINE_ROW, 1, "Enter new name: ");
  char text[NAME_CAPACITY];
  int16_t status;
  read_field_at(KEY_LINE_ROW, 17, text, 15, &status);
  // Escape keeps the old name, while an empty or blank-first entry replaces it with NO_NAME. The
  // value is repainted in both cases.
  if (status != FIELD_ESCAPE) copy_field(slot->name, NAME_CAPACITY, (text[0] == 0 || text[0] == ' ') ? NO_NAME : text);
  blank_at(KEY_LINE_ROW, 1, 33);
  blank_at(3, VALUE_COL, 16);
  write_at(3, VALUE_COL, slot->name);
}

// Editing letter B: the designation, with the reserved and duplicate rules.
void edit_designation(ComponentEditor* editor) {
  ComponentSlot* slot = &drawing_store.slots[editor->current];
  for (;;) {
    write_at(KEY_LINE_ROW, 1, "Enter new designation: ");
    char text[DESIGNATION_CAPACITY];
    int16_t status;
    read_field_at(KEY_LINE_ROW, 24, text, 5, &status);
    if (status == FIELD_ESCAPE) return;
    // An empty or blank-first designation cannot survive a save and reload
    // (the file reader skips blank lines and leading blanks), so it is asked again.
    if (text[0] == 0 || text[0] == ' ') continue;
    upper_case(text);
    int16_t first;
    // The current slot is left out of the search, so typing the component's own designation again
    // is not reported as a duplicate.
    if (!designation_acceptable(editor, text, editor->current, &first)) continue;
    copy_field(slot->designation, DESIGNATION_CAPACITY, text);
    blank_at(4, VALUE_COL, 7);
    write_at(4, VALUE_COL, slot->designation);
    return;
  }
}

// Editing letter C: the definition file and with it the pin count.
void edit_definition_file(ComponentEditor* editor) {
  ComponentSlot* slot = &drawing_store.slots[editor->current];
  // Collected in locals, so that Escape leaves the slot untouched and the file name and pin count
  // change together.
  char file_name[DEFINITION_FILE_CAPACITY];
  uint8_t pins;
  if (!choose_definition_file(editor, KEY_LINE_ROW, "Enter definition file name:    ", slot->designation, slot->name,
                              file_name, &pins))
    return;
  copy_field(slot->definition_file, DEFINITION_FILE_CAPACITY, file_name);
  slot->pin_count = pins;
  blank_at(5, VALUE_COL, 14);
  write_at(5, VALUE_COL, slot->definition_file);
  blank_at(6, VALUE_COL, 5);
  write_format_at(6, VALUE_COL, "%d", slot->pin_count);
}

// Editing letter D: the pad size.
void edit_pad_size(ComponentEditor* editor) {
  ComponentSlot* slot = &drawing_store.slots[editor->current];
  write_at(KEY_LINE_ROW, 1, "Enter new pad size for component:");
  slot->pad_size_code = static_cast<uint8_t>(choose_pad_size());
  mplus_window_select(editor->popup);
  blank_at(7, VALUE_COL, 5);
  write_at(7, VALUE_COL, pad_size_text(slot->pad_size_code).c_str());
}

// Editing letter E: a new place for the component; its entities stay as
// stored, relative to the new origin.
void move_component(ComponentEditor* editor) {
  ComponentSlot* slot = &drawing_store.slots[editor->current];
  close_editor_popup(editor);
  // The box keeps its size because the same differences are added to the new corner: (2,3)-(5,4)
  // placed at (10,10) becomes (10,10)-(13,11). After a rotation a difference may be negative, and
  // its sign is kept.
  float dx = slot->x2 - slot->x1, dy = slot->y2 - slot->y1;
  float x, y;
  int16_t cancel;
  pick_place_point(dx, dy, &x, &y, &cancel);
  if (!cancel) {
    slot->x1 = x;
    slot->y1 = y;
    slot->x2 = x + dx;
    slot->y2 = y + dy;
    regenerate(screen_layout.drawing_window);
  }
  open_editor_popup(editor);
}

// A quarter turn counter-clockwise on the screen (world y grows downward)
// is (x, y) -> (y, -x). Exact, so that turns never drift and four of them
// give back the original; adding 0 keeps a negated 0 from printing as -0.000.
void turn_point(float* x, float* y, int16_t k) {
  // For the point (2, 1), k = 1 gives (1, -2), k = 2 gives (-2, -1) and k = 3 gives (-1, 2). Both
  // results are computed before either is stored, as each needs the other's old value.
  for (int16_t i = 0; i < k; ++i) {
    float turned_x = *y + 0.0f;
    float turned_y = -*x + 0.0f;
    *x = turned_x;
    *y = turned_y;
  }
}

}  // namespace

void edit_components() {
  ComponentEditor editor{1, NO_WINDOW};
  // The previous pointer is put back on leaving, so a nested run does not leave running_editor
  // pointing at an editor whose stack frame is gone.
  ComponentEditor* outer = running_editor;
  running_editor = &editor;
  gr_set_text_colour(PROMPT_COLOUR);
  open_editor_popup(&editor);
  for (;;) {
    mplus_window_clear(editor.popup);
    mplus_mouse_hide();
    int16_t count = drawing_store.component_count;
    // Handlers may have added or removed components since the last pass, so the current number is
    // checked before the record is read.
    editor.current = keep_record_in_range(editor.current, count);
    if (count == 0)
      write_at(1, 1, "No component data has been entered yet");
    else
      show_record(editor.current);
    int key = read_record_key(KEY_LINE_ROW, count, "E)dit A)enter new D)elete S)earch +)next -)prev T)ext N)end: ",
                              "EADS+-TN");
    blank_at(KEY_LINE_ROW, 1, 62);
    mplus_mouse_show();
    switch (key) {
      case '+':
      case '-': editor.current = page_record(editor.current, count, key); break;
      case 'A': enter_components(&editor); break;
      case 'D': delete_component_or_text(); break;
      case 'E': edit_component(); break;
      case 'S': search_components(&editor); break;
      case 'T': add_component_text(&editor); break;
      default:
        close_editor_popup(&editor);
        running_editor = outer;
        return;
    }
  }
}

void delete_component_or_text() {
  ComponentEditor* editor = running_editor;
  // Called from outside without a running editor, or with no component to act on, this does
  // nothing.
  if (!editor || drawing_store.component_count < 1) return;
  mplus_mouse_hide();
  write_at(KEY_LINE_ROW, 1, "Delete 1) Component  2) Text  3) None (1-3): ");
  int choice = 0;
  while (choice < 1 || choice > 3) {
    char text[2];
    int16_t status;
    read_field_at(KEY_LINE_ROW, 46, text, 1, &status);
    // Escape leaves the question as None does.
    choice = status == FIELD_ESCAPE ? 3 : field_to_int(text);
  }
  if (choice == 3) return;
  // Padding to 57 characters wipes the rest of the longer first question, which reaches column 45
  // with its answer at 46.
  write_format_at(KEY_LINE_ROW, 1, "%-57s",
                  choice == 1 ? "Delete component, are you sure? (Y/N)" : "Delete Text, are you sure? (Y/N)");
  if (!ask_yes_no()) return;
  close_editor_popup(editor);
  if (choice == 1) {
    delete_component(editor->current);
    // The record shown next is the one before the deleted one. At 1 it stays, and the main loop
    // settles the case where no component is left.
    if (editor->current > 1) --editor->current;
    regenerate(screen_layout.drawing_window);
  } else {
    int16_t deleted;
    delete_texts(screen_layout.drawing_window, editor->current, &deleted);
  }
  record_accepted();
  open_editor_popup(editor);
}

void edit_component() {
  ComponentEditor* editor = running_editor;
  if (!editor || drawing_store.component_count < 1) return;
  mplus_mouse_hide();
  write_at(9, 1, "E) Move Diagram   F) Rotate Diagram   G) Move Text");
  write_at(10, 1, "H) Exit edit");
  bool editing = true;
  // Letters A to D, and a move that is answered with No, stay in the loop. A confirmed move, a
  // rotation and a text move open a fresh popup without the record in it, so they end editing and
  // let the main loop paint it again.
  while (editing) {
    blank_at(KEY_LINE_ROW, 1, 62);
    write_at(KEY_LINE_ROW, 1, "Enter letter to change: ");
    gr_set_text_position(KEY_LINE_ROW, 25);
    int letter = read_choice("ABCDEFGH");
    blank_at(KEY_LINE_ROW, 1, 32);
    ComponentSlot* slot = &drawing_store.slots[editor->current];
    switch (letter) {
      case 'A': edit_name(slot); break;
      case 'B': edit_designation(editor); break;
      case 'C': edit_definition_file(editor); break;
      case 'D': edit_pad_size(editor); break;
      case 'E':
        write_at(KEY_LINE_ROW, 1, "Are you sure you want to move this diagram? (Y/N)");
        if (!ask_yes_no()) break;
        move_component(editor);
        editing = false;
        break;
      case 'F': {
        int16_t k = choose_rotation();
        // The stored data is turned first, then the popup is closed and the drawing regenerated,
        // so the screen shows the new position. A choice of 0 turns nothing.
        rotate_component(editor->current, k);
        close_editor_popup(editor);
        regenerate(screen_layout.drawing_window);
        open_editor_popup(editor);
        editing = false;
        break;
      }
      case 'G':
        close_editor_popup(editor);
        restore_drawing_viewport();
        move_text(editor->current);
        open_editor_popup(editor);
        editing = false;
        break;
      default: editing = false; break;
    }
    record_accepted();
  }
  blank_at(9, 1, 50);
  blank_at(10, 1, 12);
}

// Returns the number of quarter turns, so choice 3 means 270 degrees. Escape returns 0, and other
// numbers outside 0 to 3 are asked again.
int16_t choose_rotation() {
  WindowHandle popup = mplus_popup_open_text(2, 46, 9, 79, MPLUS_STYLE_DOUBLE_FRAME, 5, 0);
  gr_set_text_colour(PROMPT_COLOUR);
  write_at(1, 7, "Select Amount of Rotation");
  write_at(2, 10, "(Counter-Clockwise)");
  write_at(3, 1, "1) 90 degrees");
  write_at(4, 1, "2) 180 degrees");
  write_at(5, 1, "3) 270 degrees");
  write_at(6, 1, "Choice:");
  int choice;
  do {
    char text[2];
    int16_t status;
    read_field_at(6, 9, text, 1, &status);
    choice = status == FIELD_ESCAPE ? 0 : field_to_int(text);
  } while (choice < 0 || choice > 3);
  mplus_popup_close(popup);
  return static_cast<int16_t>(choice);
}

void rotate_component(int16_t index, int16_t k) {
  // Brings k into 0 to 3 for negative numbers too, where % keeps the sign: -1 gives (-1 + 4) % 4 =
  // 3, and 5 gives 1.
  k = static_cast<int16_t>(((k % 4) + 4) % 4);
  if (k == 0) return;
  ComponentSlot& slot = drawing_store.slots[index];
  // The far corner is turned as an offset from x1, y1, which stay fixed. A box (10,10)-(12,11)
  // turned once has the offset (2, 1) become (1, -2) and ends at (11, 8), so x2, y2 may lie before
  // x1, y1.
  float px = slot.x2 - slot.x1, py = slot.y2 - slot.y1;
  turn_point(&px, &py, k);
  slot.x2 = slot.x1 + px;
  slot.y2 = slot.y1 + py;
  // Entities are already relative to the origin, so they turn without conversion. For a text only
  // the starting point turns; its orientation field is not changed.
  for (TextEntity* t = slot.texts.head; t; t = t->next) turn_point(&t->x, &t->y, k);
  for (ArcEntity* a = slot.arcs.head; a; a = a->next) {
    turn_point(&a->cx, &a->cy, k);
    turn_point(&a->start_x, &a->start_y, k);
    turn_point(&a->end_x, &a->end_y, k);
  }
  for (LineEntity* l = slot.lines.head; l; l = l->next) {
    turn_point(&l->x1, &l->y1, k);
    turn_point(&l->x2, &l->y2, k);
  }
}

void delete_component(int16_t index) {
  DrawingStore& store = drawing_store;
  if (index < 1 || index > store.component_count) return;
  char designation[DESIGNATION_CAPACITY];
  // Copied before the slot is overwritten, because the search through the connections below still
  // needs it.
  copy_field(designation, DESIGNATION_CAPACITY, store.slots[index].designation);
  free_slot_entities(&store.slots[index]);
  int16_t last = store.component_count;
  // The last component fills the gap, so numbers are not stable: deleting 2 of 5 makes number 5
  // the new number 2. The freed entities must be gone before this, or their list heads would be
  // lost.
  store.slots[index] = store.slots[last];
  // Both slots now hold the same list heads. Emptying the last one leaves a single owner, and it
  // also drops the freed pointers when the deleted component was itself the last.
  store.slots[last].lines = {};
  store.slots[last].arcs = {};
  store.slots[last].texts = {};
  --store.component_count;

  // The connection moved into a gap is tested in its turn.
  int16_t i = 1;
  while (i <= store.connection_count) {
    const ConnectionRecord& c = store.connections[i];
    if (strcmp(c.source_designation, designation) == 0 || strcmp(c.destination_designation, designation) == 0)
      remove_connection(i);
    else
      ++i;
  }
}
