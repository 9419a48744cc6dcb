/*
 * Looks up component slots in drawing_store and reads the keys and answers that drive a record
 * list. read_record_key shows the key line and leaves the waiting to read_choice, whose result can
 * serve as the step key for page_record. The only state kept here is one handler pointer, so
 * installing a second handler replaces the first.
 */
#include "components/record_browser.h"

#include <cstring>

#include "platform/keycodes.h"
#include "platform/screen/gr.h"
#include "store/store.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"

namespace {

RecordAcceptedHandler accepted_handler = nullptr;

}  // namespace

void set_record_accepted_handler(RecordAcceptedHandler handler) { accepted_handler = handler; }

void record_accepted() {
  if (accepted_handler) accepted_handler();
}

int16_t component_at_point(float x, float y) {
  for (int16_t i = 1; i <= drawing_store.component_count; ++i) {
    const ComponentSlot& s = drawing_store.slots[i];
    // The corners may be stored in either order, so they are sorted first: x1 = 5, x2 = 2 gives
    // the span 2 to 5.
    float xmin = s.x1 < s.x2 ? s.x1 : s.x2, xmax = s.x1 < s.x2 ? s.x2 : s.x1;
    float ymin = s.y1 < s.y2 ? s.y1 : s.y2, ymax = s.y1 < s.y2 ? s.y2 : s.y1;
    if (xmin < x && x < xmax && ymin < y && y < ymax) return i;
  }
  return 0;
}

int16_t find_designation(const char* designation, int16_t except_slot) {
  // Slots are searched from 1, so the default except_slot of 0 leaves none out.
  for (int16_t i = 1; i <= drawing_store.component_count; ++i)
    if (i != except_slot && strcmp(drawing_store.slots[i].designation, designation) == 0) return i;
  return 0;
}

bool designation_reserved(const char* designation) {
  // Only a capital V matches, so lower-case input has to go through upper_case first.
  return designation[0] == 'V' && designation[1] >= '0' && designation[1] <= '9';
}

void upper_case(char* text) {
  for (; *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

int read_choice(const char* keys) {
  for (;;) {
    int c = read_char();
    if (c == CHAR_ESCAPE) return CHAR_ESCAPE;
    // strchr also finds the terminating zero, so a 0 let through would count as a valid choice.
    if (c == 0) continue;
    if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
    if (strchr(keys, c)) return c;
  }
}

int16_t keep_record_in_range(int16_t current, int16_t count) {
  // With count 0 this gives 0, which the next line raises to 1.
  if (current > count) current = count;
  return current < 1 ? 1 : current;
}

int16_t page_record(int16_t current, int16_t count, int key) {
  // With three records, + from 3 gives 1 and - from 1 gives 3.
  if (key == '+') return current >= count ? 1 : static_cast<int16_t>(current + 1);
  return current <= 1 ? count : static_cast<int16_t>(current - 1);
}

int read_record_key(int row, int16_t count, const char* key_line, const char* keys) {
  if (count == 0) {
    write_at(row, 1, "A)enter new data  N) end: ");
    return read_choice("AN");
  }
  write_at(row, 1, key_line);
  return read_choice(keys);
}

bool read_text_scale(float* size) {
  for (;;) {
    char text[5];
    int16_t status;
    // Set again on each pass, so a refused value is retyped in the same place.
    gr_set_text_position(screen_layout.text_rows, 19);
    read_text_field(&status, text, 4);
    if (status == FIELD_ESCAPE) return false;
    float value = field_to_real(text);
    if (value > 0.0f && value <= 1.0f) {
      *size = value;
      return true;
    }
  }
}
