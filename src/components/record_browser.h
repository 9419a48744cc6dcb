// What the component editor and the connection editor share: stepping
// through a list of records, the key line under it, the component under a
// point, designations, the text scale question, and telling the program
// above that a record was accepted.
#pragma once
#include <cstdint>

// The first component in slot order whose boundary strictly contains the point; 0 for none.
int16_t component_at_point(float x, float y);

// The lowest component slot (1..component_count) other than except_slot
// whose designation equals the text exactly; 0 for none.
int16_t find_designation(const char* designation, int16_t except_slot = 0);
// "V" followed by a digit is kept back for the program's own use.
bool designation_reserved(const char* designation);
// Letters a to z become upper case, in place.
void upper_case(char* text);
// Waits for one of keys (letters match in either case) or Escape; returns
// the key (letters upper case) or 27.
int read_choice(const char* keys);
// The record lists of both editors: keeps current within 1..count (1 when
// there are none), and steps it for + and - with wrapping round.
int16_t keep_record_in_range(int16_t current, int16_t count);
int16_t page_record(int16_t current, int16_t count, int key);
// The key line of a record list at (row, 1): with records, key_line and
// its keys; without, "A)enter new data  N) end: " with A and N. Returns the
// key as read_choice does.
int read_record_key(int row, int16_t count, const char* key_line, const char* keys);
// "Enter Text Scale:" on the prompt line, read at column 19 until the value
// is above 0 and at most 1.0. Returns false on Escape.
bool read_text_scale(float* size);

// Said by the editors after each record they accepted (a component entered,
// edited, turned, moved or deleted, a text added; a connection with its
// wires, edited or deleted), so that the program keeps it at once as a
// change of its own: in the recovery file and as one undo step. The
// program installs what is done; with nothing installed it is nothing.
using RecordAcceptedHandler = void (*)();
void set_record_accepted_handler(RecordAcceptedHandler handler);
void record_accepted();
