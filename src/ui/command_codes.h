// The command codes: what each menu entry's action returns and what the
// command loops dispatch. The values are the menu tree's; 0 stands for no
// command and is never dispatched, and no entry returns 20.
#pragma once
#include <cstdint>

enum CommandCode : int16_t {
  COMMAND_EXIT = 1,  // File > Exit, and Alt+X
  COMMAND_DRAW_LINE = 2,
  COMMAND_DRAW_TEXT = 3,
  COMMAND_DRAW_ARC = 4,
  COMMAND_DELETE_LINE = 5,
  COMMAND_DELETE_TEXT = 6,
  COMMAND_DELETE_ARC = 7,
  COMMAND_REGENERATE = 8,
  COMMAND_SNAP_TO = 9,
  COMMAND_ZOOM_IN = 10,
  COMMAND_SAVE_DIAGRAM = 11,
  COMMAND_LOAD_DIAGRAM = 12,
  COMMAND_DRAW_COMPONENT = 13,
  COMMAND_SCALE = 14,  // only the drawing pad enables it
  COMMAND_PLACE_COMPONENT = 15,
  COMMAND_ZOOM_OUT = 16,
  COMMAND_DRAWING_INFO = 17,
  COMMAND_SHIFT_SPACE = 18,
  COMMAND_DRAW_CIRCLE = 19,
  COMMAND_EXTEND_TRIM = 21,
  COMMAND_MAKE_CONNECTION = 22,
  COMMAND_ZOOM_TOTAL = 23,
  COMMAND_NEW_DIAGRAM = 24,
  COMMAND_EXPORT_DXF = 25,
  COMMAND_PRINT_TOTAL = 26,
  COMMAND_PRINT_WINDOW = 27,
  COMMAND_EXPORT_NETLIST = 28,
  COMMAND_MOVE_LINE = 29,
  COMMAND_MOVE_ARC = 30,
  COMMAND_MOVE_TEXT = 31,
  // Ctrl+Z, Ctrl+Y and Ctrl+S at the waiting bar; no entry shows them.
  COMMAND_UNDO = 32,
  COMMAND_REDO = 33,
  COMMAND_SAVE_NOW = 34,
};
