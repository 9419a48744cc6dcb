// The name dialogue that the file commands of this module share, and the
// message they give when a file cannot be written or read.
#pragma once
#include <string>

// Inside the open prompt window: shows question at row 1, column 1, reads a
// name of at most 10 characters at field_col, appends extension and asks
// "Is everything correct? (Y/N)", then, for a file that exists, whether to
// overwrite it or to try again. Writes the full name (at most 15
// characters) to name and returns true when the user chose one; false when
// the user left without a name.
bool ask_output_name(const char* question, int field_col, const char* extension, char* name);

// A whole export command: hides the mouse, opens the prompt window (text
// rows 5 to 9, columns 5 to last_col), asks for the name as above, shows the
// progress text padded to 38 characters at row 2, has write write the file
// (replacing any file of that name only once all of it is written) and
// closes the window. A write that fails is reported with failure_text.
void run_export(int last_col, const char* question, int field_col, const char* extension, const char* progress,
                bool (*write)(const char* path), const char* failure_text);

// Shows text padded with blanks to width at (row, 1) of the current window.
void write_padded(int row, const char* text, int width);
