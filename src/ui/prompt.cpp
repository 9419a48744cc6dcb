/*
 * Reads the keyboard through the kit's event queue and writes prompts, input fields and notes as
 * text. Keys come from next_key_code, either through read_key, which splits an extended key over
 * two calls, or through read_char, which drops the scan code. The two share pending_scan_code, and
 * the note functions share note_width, which tells hide_note how much to blank.
 */
#include "ui/prompt.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/keycodes.h"
#include "platform/kit/mplus.h"
#include "platform/screen/gr.h"
#include "ui/screen_layout.h"

namespace {

int note_width = 0;  // columns of the note on the prompt line, 0 when none is shown
// Wider than the short notes, so that one of them covers the one before.
constexpr int NOTE_WIDTH = 30;

int pending_scan_code = -1;  // the second half of an extended key

// Blocks until a key arrives; other events taken meanwhile are discarded.
uint16_t next_key_code() {
  MplusEvent event;
  for (;;) {
    if (mplus_next_event(&event) == MPLUS_EVENT_KEY) return event.key;
  }
}

void write_char_at(int row, int col, char c) {
  // A typed line feed would move the cursor; show it as a blank instead.
  char text[2] = {c == '\n' ? ' ' : c, 0};
  gr_set_text_position(row, col);
  gr_write_text(text);
}

}  // namespace

int read_key() {
  if (pending_scan_code >= 0) {
    int scan = pending_scan_code;
    pending_scan_code = -1;
    return scan;
  }
  uint16_t code = next_key_code();
  int ascii = code & 0xFF;
  // A zero low byte marks an extended key: code 0x4800 returns 0 now and 0x48 on the next call.
  if (ascii == 0) pending_scan_code = code >> 8;
  return ascii;
}

int read_char() {
  // Drop a scan code left by read_key, or a later read_key would return it as a character.
  pending_scan_code = -1;
  return next_key_code() & 0xFF;
}

// max_length must be at most 80, as held has 81 bytes, and destination needs max_length + 1. n
// counts the characters held and also gives the cursor column, col + n.
void read_text_field(int16_t* status, char* destination, int16_t max_length) {
  *status = FIELD_ENTER;
  int row, col;
  gr_get_text_position(&row, &col);
  gr_set_text_colour(PROMPT_COLOUR);
  std::string underscores(static_cast<size_t>(max_length), '_');
  gr_write_text(underscores.c_str());
  gr_set_text_position(row, col);

  char held[81] = {};
  int n = 0;
  bool ended = false;
  while (n <= max_length && !ended) {
    int key;
    // A full field takes no more characters, only keys that edit or end it.
    if (n == max_length) {
      do key = read_key();
      while (key != CHAR_BACKSPACE && key != CHAR_ENTER && key != CHAR_ESCAPE && key != 0);
    } else {
      key = read_key();
    }
    if (key == 0) {
      switch (read_key()) {
        case KEY_UP >> 8: *status = FIELD_UP; break;
        case KEY_RIGHT >> 8: *status = FIELD_RIGHT; break;
        case KEY_DOWN >> 8: *status = FIELD_DOWN; break;
        case KEY_LEFT >> 8: *status = FIELD_LEFT; break;
        default: break;
      }
      ended = true;
    } else if (key == CHAR_ESCAPE) {
      *status = FIELD_ESCAPE;
      ended = true;
    } else if (key == CHAR_BACKSPACE) {
      if (n > 0) {
        --n;
        write_char_at(row, col + n, '_');
        gr_set_text_position(row, col + n);
      }
    } else if (key == CHAR_ENTER) {
      ended = true;
    } else {
      write_char_at(row, col + n, static_cast<char>(key));
      held[n] = static_cast<char>(key);
      ++n;
    }
  }
  // The cursor stands after the last character, so this wipes the unused underscores: 3 typed of 8
  // gives 5 blanks.
  write_blanks(max_length - n);
  held[n] = 0;
  memcpy(destination, held, static_cast<size_t>(n) + 1);
}

int16_t ask_yes_no() {
  for (;;) {
    int c = read_char();
    if (c == 'Y' || c == 'y') return 1;
    if (c == 'N' || c == 'n') return 0;
  }
}

void strip_line_end(char* text) {
  text[strcspn(text, "\n\r")] = 0;
}

void wait_for_space() {
  while (read_char() != ' ') {
  }
}

void write_prompt(const char* text) {
  gr_set_text_colour(PROMPT_COLOUR);
  gr_set_text_position(screen_layout.text_rows, 1);
  gr_write_text(text);
}

void blank_prompt(int count) {
  gr_set_text_position(screen_layout.text_rows, 1);
  write_blanks(count);
}

void show_note(const char* text) {
  std::string note = text;
  // Pads to the widest of 30, the note still shown and this text, so no tail of the old one stays:
  // a 10-character note after one of 42 is written 42 wide.
  note.resize(static_cast<size_t>(std::max(NOTE_WIDTH, std::max(note_width, static_cast<int>(note.size())))), ' ');
  mplus_window_select(screen_layout.drawing_window);
  write_prompt(note.c_str());
  note_width = static_cast<int>(note.size());
}

void forget_note() { note_width = 0; }

void hide_note() {
  if (note_width == 0) return;
  mplus_window_select(screen_layout.drawing_window);
  blank_prompt(note_width);
  note_width = 0;
}

void write_blanks(int count) {
  if (count <= 0) return;
  std::string blanks(static_cast<size_t>(count), ' ');
  gr_write_text(blanks.c_str());
}

void write_at(int row, int col, const char* text) {
  gr_set_text_position(row, col);
  gr_write_text(text);
}

// Only a plain decimal number counts, so "nan", "inf" or hexadecimal input
// can never slip past a range check.
float field_to_real(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  while (*p >= '0' && *p <= '9') ++p, digits = true;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p, digits = true;
  }
  if (!digits) return 0.0f;
  // An exponent counts only with a digit after it: "2e" reads as 2, "1.5e3" as 1500.
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (*e >= '0' && *e <= '9') {
      while (*e >= '0' && *e <= '9') ++e;
      p = e;
    }
  }
  std::string number(start, p);
  return static_cast<float>(strtod(number.c_str(), nullptr));
}

// The base is fixed at 10, so "010" gives 10, not 8.
int field_to_int(const char* text) { return static_cast<int>(strtol(text, nullptr, 10)); }
