// The recovery file: while the editor runs, the drawing as a Save would
// write it, with its file name, kept in the start folder after every change,
// so that a run that dies loses nothing a finished command made. Each run
// has a file of its own, beside a lock file held while it runs; a start
// offers only the files of runs that are gone.
//
// The file is written off the user's path: the blocks of slots and
// connections that did not change are kept as text, and the whole is put
// together and written (through a temporary, flushed, renamed) by the
// background writer.
#pragma once
#include "app/undo_history.h"

// At start-up, with the screen open and the drawing empty: takes this run's
// file name and lock, then offers the files of gone runs one at a time on
// the prompt line ("Recover unsaved changes to NAME? (Y/N)"). A file that
// holds what its schematic on disk holds is removed without a question.
// Returns true when a drawing was recovered: it is then the current one,
// with its file name, and not saved.
bool recovery_start();
// After a command at the menu bar: the file brought up to the state (removed
// when the state is the saved one). When the folder cannot be written the
// prompt line says so, once a run.
void recovery_keep(const UndoState& state);
// Returns when what is being written has been written (before the program
// is replaced by another).
void recovery_wait();
// A normal end: this run's file and lock go.
void recovery_end();
