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
#include <memory>
#include <vector>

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

// Forgets every change (a new run of the program).
void undo_clear();

// The state after a command, for the changed-mark and the recovery file.
struct UndoState {
  // One piece per component slot (0 to the count) and per connection (1 to
  // the count): the same piece exactly when the bytes are the same, however
  // often they were made, for as long as the piece is held.
  std::vector<std::shared_ptr<const void>> slots;
  std::vector<std::shared_ptr<const void>> connections;
  // Drawing, view and snap value are those last saved or loaded. (A name
  // alone is no change: a Save left unanswered forgets the name of a
  // drawing that is on disk all the same.)
  bool saved = false;
};
// Settles the change remembered last and tells the state as it is now. The
// next call into the history takes this state as its own, unless something
// else changed the drawing in between (nothing does at the menu bar).
void undo_current_state(UndoState* state);
// Inside a long command, after each record it accepted (a component
// entered, a connection with its wires): the change remembered so far is
// settled as one of its own, a change of the same name is remembered from
// here on, and *state tells the state as undo_current_state does. So one
// Ctrl+Z takes back the last record, not the whole visit.
void undo_checkpoint(UndoState* state);
// The state as it is now is on disk under the current file name (a Save, a
// Load, the start). Until the first call after undo_clear no state is (a
// recovered drawing).
void undo_mark_saved();

struct UndoUsage {
  int undo_count;
  int redo_count;
  size_t bytes;  // serialised states held, each distinct piece counted once
};
// Settles the change remembered last (kept if it changed anything) and tells
// what the history holds.
UndoUsage undo_usage();
