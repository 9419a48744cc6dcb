// The editor's commands, one row each: the code its menu entry returns, the
// name undo gives the change it makes, and the routine that carries it out.
// A new command is a code in ui/command_codes.h, a row here and an entry in
// the menu tree.
#pragma once
#include "ui/command_codes.h"

// Carries out one command; returns true when it ends the editing (Exit
// confirmed), false for the loop to wait for the next choice.
using CommandRoutine = bool (*)();

struct CommandEntry {
  CommandCode code;
  // The change's name for undo ("Draw Line"), or nullptr for a command that
  // changes neither the drawing nor the view nor the snap value (Save, the
  // exports, printing, Drawing Info, undo and redo themselves).
  const char* undo_name;
  CommandRoutine run;
};

// The row of a code, or nullptr for a code no command answers in the main
// editor (Scale belongs to the drawing pad).
const CommandEntry* find_command(CommandCode code);
