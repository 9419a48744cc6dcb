// The prompt line and the keyboard helpers every command uses.
#pragma once
#include <cstdint>

// How a text field ended: Enter, Escape, or an arrow key (to the field
// above, right, below or left, for forms of several fields).
constexpr int16_t FIELD_ENTER = 0;
constexpr int16_t FIELD_ESCAPE = 1;
constexpr int16_t FIELD_UP = 2;
constexpr int16_t FIELD_RIGHT = 3;
constexpr int16_t FIELD_DOWN = 4;
constexpr int16_t FIELD_LEFT = 5;

// Reads one key without echo, blocking: returns its character code, or 0 for
// an extended key, whose scan code the next call returns.
int read_key();
// Reads one key for a question that names its keys (Y/N/B/Escape and the
// like): its character, or 0 for an extended key, whose scan code is taken
// with it so it can never be mistaken for a letter. Prefer this to read_key
// everywhere except text fields.
int read_char();

// A field of max_length underscores at the text position, in the prompt
// colour, edited with Backspace; *status is FIELD_* by the key that ended
// it (another extended key ends it as Enter). The text typed so far goes
// to destination, Escape and the arrows included.
void read_text_field(int16_t* status, char* destination, int16_t max_length);
// Waits for Y or N (either case): 1 for yes, 0 for no; other keys are passed over.
int16_t ask_yes_no();
// Cuts text at its first CR or LF.
void strip_line_end(char* text);
// Waits for the space bar; other keys are passed over.
void wait_for_space();

// Writes text at column 1 of the prompt line in PROMPT_COLOUR.
void write_prompt(const char* text);
// Writes count blanks at column 1 of the prompt line.
void blank_prompt(int count);
// A note at the menu bar (what undo did, where a save went) on the prompt
// line of the drawing window, left until hide_note blanks it before the next
// command, so that the command's prompts stand on an empty line.
void show_note(const char* text);
void hide_note();
// Forgets the note without blanking it: a new run's screen holds none.
void forget_note();
// Writes count blanks at the current text position.
void write_blanks(int count);
// Writes text at (row, col) of the current text window.
void write_at(int row, int col, const char* text);
// Converts a read field to a number the way the commands do: the leading
// number of the text, 0 when there is none.
float field_to_real(const char* text);
int field_to_int(const char* text);
