/*
 * Runs the popup for browsing, entering, editing, searching and deleting connections between
 * component pins. edit_connections repaints the current record, reads a key and calls a handler
 * until the user leaves. Entering is a chain of picks and pin numbers made with the popup closed;
 * a record is added only after confirmation, and its wires are drawn straight afterwards.
 * Connections refer to components by designation, which is looked up with find_designation when a
 * field is edited. remove_connection fills gaps with the last record, so connection numbers can
 * change.
 */
#include "components/connection_editor.h"

#include <cstdio>
#include <cstring>

#include "components/record_browser.h"
#include "edit/draw.h"
#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "store/store.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "view/picks.h"
#include "view/view.h"

namespace {

constexpr int KEY_LINE_ROW = 10;
// The labels of show_record take 29 characters, so values begin at column 30; the edit functions
// repaint from here.
constexpr int VALUE_COL = 30;
// Prompts on the prompt line are padded to this width, so a short one covers a longer one before
// it and blank_prompt removes either.
constexpr int PROMPT_BLANKS = 45;

// State of one run of edit_connections. current counts from 1, as a new record takes
// ++connection_count.
struct ConnectionEditor {
  int16_t current;
  WindowHandle popup;
};

// The helpers here share names with those of the component editor; the unnamed namespace keeps the
// two sets apart when linking.
void open_editor_popup(ConnectionEditor* editor) {
  editor->popup = mplus_popup_open_text(4, 5, 18, 75, MPLUS_STYLE_DOUBLE_FRAME, 2, 0);
  gr_set_text_colour(PROMPT_COLOUR);
}

void close_editor_popup(ConnectionEditor* editor) {
  mplus_popup_close(editor->popup);
  editor->popup = NO_WINDOW;
}

void blank_at(int row, int col, int count) {
  gr_set_text_position(row, col);
  write_blanks(count);
}

void read_field_at(int row, int col, char* text, int16_t max_length, int16_t* status) {
  gr_set_text_position(row, col);
  read_text_field(status, text, max_length);
}

void write_number_at(int row, int col, int value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  write_at(row, col, text);
}

// Rows 3, 4, 6 and 7 match the row numbers edit_connection passes on for letters A to D, so both
// must change together.
void show_record(int16_t current) {
  const ConnectionRecord& c = drawing_store.connections[current];
  char text[80];
  snprintf(text, sizeof text, "Connection Number:           %d", current);
  write_at(1, 1, text);
  snprintf(text, sizeof text, "A) Source designation:       %s", c.source_designation);
  write_at(3, 1, text);
  snprintf(text, sizeof text, "B) Source pin number:        %d", c.source_pin);
  write_at(4, 1, text);
  snprintf(text, sizeof text, "C) Destination designation:  %s", c.destination_designation);
  write_at(6, 1, text);
  snprintf(text, sizeof text, "D) Destination pin number:   %d", c.destination_pin);
  write_at(7, 1, text);
}

// Appends every line the user draws to the connection, until Escape at a
// first point.
void draw_wires(int16_t connection) {
  for (;;) {
    float x1, y1, x2, y2;
    int16_t flags, cancel;
    enter_line(&x1, &y1, &x2, &y2, &flags, &cancel);
    if (cancel) return;
    add_wire_segment(connection, x1, y1, x2, y2, flags);
  }
}

// A pin number on the prompt line at col, 1 to pin_count; -1 on Escape.
int read_pin_number(int col, int pin_count) {
  for (;;) {
    char text[3];
    int16_t status;
    read_field_at(screen_layout.text_rows, col, text, 2, &status);
    if (status == FIELD_ESCAPE) return -1;
    int pin = field_to_int(text);
    // Numbers outside the range are asked again without a message. With a pin count of 0 no number
    // fits, and only Escape ends the loop.
    if (pin >= 1 && pin <= pin_count) return pin;
  }
}

// The pin number as a small text on the component. False when Escape was
// pressed at the scale.
bool place_pin_text(int16_t component, float x, float y, int pin) {
  write_prompt("Enter Text Scale:                            ");
  float size;
  bool given = read_text_scale(&size);
  blank_prompt(PROMPT_BLANKS);
  if (!given) return false;
  const ComponentSlot& slot = drawing_store.slots[component];
  char text[8];
  snprintf(text, sizeof text, "%d", pin);
  // Stored relative to the component's origin but drawn below at the picked world point. On a
  // component at (10, 4) a pick at (11, 6) is stored as (1, 2).
  add_text_entity(component, x - slot.x1, y - slot.y1, text, size, 1);
  mplus_mouse_move(0, 0);
  // Through the drawing window, so that it lands where regeneration draws it.
  select_drawing_window();
  draw_text_world(x, y, text, size, 1, ENTITY_COLOUR);
  restore_drawing_viewport();
  return true;
}

// A point inside a component, asked until one is found; false on Escape.
bool pick_component(const char* prompt, int16_t* component) {
  for (;;) {
    gr_set_text_colour(PROMPT_COLOUR);
    write_prompt(prompt);
    float x, y;
    int16_t right, cancel;
    pick_point(&x, &y, &right, &cancel);
    blank_prompt(PROMPT_BLANKS);
    if (cancel) return false;
    *component = component_at_point(x, y);
    // A result of 0 means that no component lies at the point, so the user is asked again.
    if (*component) return true;
  }
}

// The steps in the order asked. Escape at a component or pin number goes back to an earlier
// question, and at the very first one it ends entering.
enum class Step { source, destination, source_pin, source_text, destination_pin, destination_text, confirm };

// The pin text step after a pin number: false when Escape at the scale
// asks for the pin number again.
bool pin_text_step(const char* prompt, int16_t component, int pin) {
  write_prompt(prompt);
  float x, y;
  int16_t right, cancel;
  pick_point(&x, &y, &right, &cancel);
  blank_prompt(PROMPT_BLANKS);
  // Cancelling the point only skips the label, so it counts as done. Just Escape at the scale
  // returns false and leads back to the pin number.
  if (cancel) return true;
  return place_pin_text(component, x, y, pin);
}

// Expects the popup open and opens it again on both ways out. The caller must have checked that a
// record is free, as the one added below is not tested against the limit.
void enter_connections(ConnectionEditor* editor) {
  close_editor_popup(editor);
  int16_t source = 0, destination = 0;
  int source_pin = 0, destination_pin = 0;
  Step step = Step::source;
  for (;;) {
    switch (step) {
      case Step::source:
        mplus_mouse_hide();
        if (!pick_component("Pick point inside source component.          ", &source)) {
          open_editor_popup(editor);
          return;
        }
        step = Step::destination;
        break;
      case Step::destination:
        step = pick_component("Pick point inside destination component.     ", &destination) ? Step::source_pin
                                                                                                 : Step::source;
        break;
      case Step::source_pin:
        write_prompt("Enter source pin number:                     ");
        source_pin = read_pin_number(26, drawing_store.slots[source].pin_count);
        blank_prompt(PROMPT_BLANKS);
        step = source_pin < 0 ? Step::destination : Step::source_text;
        break;
      case Step::source_text:
        step = pin_text_step("Pick Starting Point for source number.       ", source, source_pin)
                   ? Step::destination_pin
                   : Step::source_pin;
        break;
      case Step::destination_pin:
        write_prompt("Enter destination pin number:                ");
        destination_pin = read_pin_number(31, drawing_store.slots[destination].pin_count);
        blank_prompt(PROMPT_BLANKS);
        step = destination_pin < 0 ? Step::source_pin : Step::destination_text;
        break;
      case Step::destination_text:
        step = pin_text_step("Pick Starting Point for destination number.  ", destination, destination_pin)
                   ? Step::confirm
                   : Step::destination_pin;
        break;
      case Step::confirm: {
        const ComponentSlot& from = drawing_store.slots[source];
        const ComponentSlot& to = drawing_store.slots[destination];
        mplus_mouse_show();
        char question[96];
        snprintf(question, sizeof question, "Is this Okay?\n\nFrom: %s Pin# %d\nTo:   %s Pin# %d\n", from.designation,
                 source_pin, to.designation, destination_pin);
        int button = mplus_box_show(MPLUS_BOX_PLAIN, MPLUS_BUTTONS_YES_NO, question);
        // Set before the answer is looked at, so that both No and a wish for another connection
        // start again at the source.
        step = Step::source;
        if (button != 0) break;

        int16_t index = ++drawing_store.connection_count;
        ConnectionRecord& record = drawing_store.connections[index];
        // Designations are stored rather than slot numbers, because delete_component moves the
        // last component into the gap and so changes its number.
        copy_field(record.source_designation, DESIGNATION_CAPACITY, from.designation);
        copy_field(record.destination_designation, DESIGNATION_CAPACITY, to.designation);
        record.source_pin = static_cast<uint8_t>(source_pin);
        record.destination_pin = static_cast<uint8_t>(destination_pin);
        // Starts with an empty list, to which draw_wires adds by the record's index; the record
        // therefore has to be counted first.
        record.wires = {};
        editor->current = index;
        mplus_mouse_hide();
        draw_wires(index);
        record_accepted();
        mplus_mouse_show();
        bool another = mplus_box_show(MPLUS_BOX_PLAIN, MPLUS_BUTTONS_YES_NO, "Enter another connection?") == 0;
        // Leaves once the last record is used, even if the user wants another, so the next round
        // cannot go past MAX_CONNECTIONS.
        if (!another || drawing_store.connection_count >= MAX_CONNECTIONS) {
          open_editor_popup(editor);
          return;
        }
        break;
      }
    }
  }
}

// The number of blanks is chosen by the caller to cover its own message; the line about the key
// has a fixed length.
void report_failure(const char* message, int blanks) {
  write_at(11, 1, message);
  write_at(12, 1, "[SPACE] to reenter");
  wait_for_space();
  blank_at(11, 1, blanks);
  blank_at(12, 1, 19);
}

// Editing letters A and C: the designation must name a component.
void edit_designation(int row, const char* prompt, int col, char* field) {
  write_at(KEY_LINE_ROW, 1, prompt);
  for (;;) {
    char text[DESIGNATION_CAPACITY];
    int16_t status;
    read_field_at(KEY_LINE_ROW, col, text, 5, &status);
    if (status == FIELD_ESCAPE) break;
    upper_case(text);
    write_at(KEY_LINE_ROW, col, text);
    // An unknown designation is reported and asked again, so field changes only to one that a
    // component holds. Escape leaves the old text, which is repainted below.
    if (find_designation(text)) {
      copy_field(field, DESIGNATION_CAPACITY, text);
      break;
    }
    report_failure("Entered designation doesn't exist", 33);
  }
  // Wide enough for the longest designation, so no letter of the old one stays.
  blank_at(row, VALUE_COL, 8);
  write_at(row, VALUE_COL, field);
}

// Editing letters B and D: the pin must exist on the component named.
void edit_pin(int row, const char* prompt, int col, const char* designation, uint8_t* pin) {
  write_at(KEY_LINE_ROW, 1, prompt);
  for (;;) {
    char text[3];
    int16_t status;
    read_field_at(KEY_LINE_ROW, col, text, 2, &status);
    if (status == FIELD_ESCAPE) break;
    int value = field_to_int(text);
    // The component is looked up from the designation as it now stands, so after letter A or C the
    // limit is that of the newly named component. If no component has it, no number is accepted
    // and Escape is the way out.
    int16_t component = find_designation(designation);
    if (component && value >= 1 && value <= drawing_store.slots[component].pin_count) {
      *pin = static_cast<uint8_t>(value);
      break;
    }
    report_failure("Entered pin number doesn't exist on chip", 40);
  }
  blank_at(row, VALUE_COL, 4);
  write_number_at(row, VALUE_COL, *pin);
}

void edit_connection(ConnectionEditor* editor) {
  // The reference stays good through the loop, because editing neither adds nor removes records.
  ConnectionRecord& record = drawing_store.connections[editor->current];
  write_at(8, 1, "E) Exit edit");
  for (;;) {
    blank_at(KEY_LINE_ROW, 1, 64);
    write_at(KEY_LINE_ROW, 1, "Enter letter to change: ");
    gr_set_text_position(KEY_LINE_ROW, 25);
    int letter = read_choice("ABCDE");
    blank_at(KEY_LINE_ROW, 1, 32);
    switch (letter) {
      case 'A': edit_designation(3, "Enter source chip designation:", 32, record.source_designation); break;
      case 'B': edit_pin(4, "Enter source pin number:", 26, record.source_designation, &record.source_pin); break;
      case 'C':
        edit_designation(6, "Enter destination chip designation:", 37, record.destination_designation);
        break;
      case 'D':
        edit_pin(7, "Enter destination pin number:", 31, record.destination_designation, &record.destination_pin);
        break;
      default: blank_at(KEY_LINE_ROW, 1, 18); return;
    }
    record_accepted();
  }
}

void search_connections(ConnectionEditor* editor) {
  write_at(KEY_LINE_ROW, 1, "Enter designation search string: ");
  char text[DESIGNATION_CAPACITY];
  int16_t status;
  read_field_at(KEY_LINE_ROW, 34, text, 5, &status);
  if (status == FIELD_ESCAPE) return;
  upper_case(text);
  // Starts after the current record and does not wrap, so repeating a search steps through the
  // matches. With matches at 3 and 7 and record 1 current, it goes to 3, then 7, then stays there.
  for (int16_t i = editor->current + 1; i <= drawing_store.connection_count; ++i) {
    const ConnectionRecord& c = drawing_store.connections[i];
    if (strcmp(c.source_designation, text) == 0 || strcmp(c.destination_designation, text) == 0) {
      editor->current = i;
      return;
    }
  }
}

}  // namespace

void edit_connections() {
  ConnectionEditor editor{1, NO_WINDOW};
  mplus_mouse_hide();
  open_editor_popup(&editor);
  for (;;) {
    mplus_mouse_hide();
    mplus_window_clear(editor.popup);
    int16_t count = drawing_store.connection_count;
    // A removal may have left the number past the end, so it is adjusted before show_record reads
    // the record.
    editor.current = keep_record_in_range(editor.current, count);
    if (count == 0)
      write_at(1, 1, "No connection data has been entered yet.");
    else
      show_record(editor.current);
    int key = read_record_key(KEY_LINE_ROW, count, "E)dit A)enter new  D)elete S)earch +)next -)prev L)ine N)end: ",
                              "EADS+-LN");
    blank_at(KEY_LINE_ROW, 1, 65);
    switch (key) {
      case '+':
      case '-': editor.current = page_record(editor.current, count, key); break;
      case 'A':
        // The limit is tested here for the first new record; enter_connections tests it again
        // after each one it adds.
        if (count < MAX_CONNECTIONS) enter_connections(&editor);
        break;
      case 'D':
        write_at(KEY_LINE_ROW, 1, "Are you sure you want to delete this connection? (Y/N)");
        if (ask_yes_no()) {
          remove_connection(editor.current);
          if (editor.current > 1) --editor.current;
          record_accepted();
        }
        break;
      case 'E': edit_connection(&editor); break;
      case 'L':
        // The lines are drawn with the popup closed, and they are added to the wires the
        // connection already has.
        close_editor_popup(&editor);
        mplus_mouse_hide();
        draw_wires(editor.current);
        record_accepted();
        mplus_mouse_show();
        open_editor_popup(&editor);
        break;
      case 'S': search_connections(&editor); break;
      default:
        close_editor_popup(&editor);
        mplus_mouse_show();
        return;
    }
  }
}

void remove_connection(int16_t index) {
  DrawingStore& store = drawing_store;
  if (index < 1 || index > store.connection_count) return;
  // Must come first: the copy below overwrites the list head, and the segments could then no
  // longer be reached.
  free_lines(&store.connections[index].wires);
  int16_t last = store.connection_count;
  // The last record takes the freed number: removing 2 of 4 makes number 4 the new number 2. A
  // caller looping upwards must test the same index again, as delete_component does. When index is
  // the last one, this copies the record onto itself and the reset below empties it.
  store.connections[index] = store.connections[last];
  // The vacated record keeps nothing, so no list is ever shared.
  store.connections[last] = ConnectionRecord{};
  --store.connection_count;
}
