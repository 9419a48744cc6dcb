// The undo history: what the drawing, the view and the snap value were
// before each change made from the menu bar, so that Ctrl+Z can put back the
// state before the last change and Ctrl+Y the state after it again. Files on
// disk are never touched; the current file name comes back with the change
// that set it (Load).
//
// A state is kept compactly: each component slot and each connection is
// serialised to bytes of its own, and equal bytes are held once for the
// whole history, so a change costs only the slots and connections it
// altered.
#pragma once
#include <cstddef>

constexpr int UNDO_DEPTH = 100;  // changes that can be undone

// Call before a change named `name` (a menu label such as "Delete Line").
// The state as it is now is remembered; it becomes an undoable change only
// if the state differs at the next call into the history, and such a change
// drops what could have been redone.
void undo_remember(const char* name);

// Call before a command that is no change (Save, exports, Drawing Info):
// ends the change remembered last, so that what the command does (a Save
// names the drawing) is not taken for part of it.
void undo_settle();

// Ctrl+Z and Ctrl+Y at the menu bar: put back the state before the last
// change (after the last undone one), regenerate the drawing window and say
// on the prompt line what was undone or redone, or that there was nothing.
void undo_last_change();
void redo_last_change();

// Blanks the note of an undo or redo if one is shown, so that the next
// command's prompts stand on an empty line.
void undo_hide_note();

// Forgets every change (a new run of the program).
void undo_clear();

struct UndoUsage {
  int undo_count;
  int redo_count;
  size_t bytes;  // serialised states held, each distinct piece counted once
};
// Settles the change remembered last (kept if it changed anything) and tells
// what the history holds.
UndoUsage undo_usage();
