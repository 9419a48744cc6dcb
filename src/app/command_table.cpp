/*
 * Ties each menu command code to the routine that carries it out and to the name its undo step
 * gets. dispatch_command looks the entry up with find_command, deals with the undo name first and
 * then calls run, whose result tells the command loop whether to end. The small functions here
 * give the editor's routines the one shape the table needs, filling in the drawing window, slot 0
 * or the current file name. Those for saving and loading also tell the undo history when the
 * drawing matches its file.
 */
#include "app/command_table.h"

#include <cstring>
#include <string>

#include "app/recovery.h"
#include "app/undo_history.h"
#include "components/component_editor.h"
#include "components/connection_editor.h"
#include "components/drawing_pad.h"
#include "edit/draw.h"
#include "edit/extend_trim.h"
#include "edit/move.h"
#include "edit/pick_delete.h"
#include "files/export_commands.h"
#include "files/print.h"
#include "files/schematic_commands.h"
#include "ui/menu_tree.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/new_diagram.h"
#include "view/view.h"
#include "view/view_commands.h"

namespace {

// Most routines never end the editing.
template <void (*routine)()>
bool then_go_on() {
  // The routine is a template argument, so each one gets a plain function returning bool that fits
  // the table. False keeps run_command_loop going.
  routine();
  return false;
}

// An answer of 0 is the confirmed one, as in the window's close request; true ends the command
// loop.
bool exit_editor() { return confirm_quit() == 0; }

// The commands that work on the drawing window and slot 0, the free drawing.
void draw_text() { enter_text(0); }
void delete_line() {
  // The delete routines want a place for a count; nothing here needs it afterwards.
  int16_t count = 0;
  delete_lines(screen_layout.drawing_window, &count);
}
void delete_text() {
  int16_t count = 0;
  delete_texts(screen_layout.drawing_window, 0, &count);
}
void delete_arc() {
  int16_t count = 0;
  delete_arcs(screen_layout.drawing_window, &count);
}
void regenerate_drawing() { regenerate(screen_layout.drawing_window); }
void extend_or_trim() { extend_trim(screen_layout.drawing_window); }
void move_free_text() { move_text(0); }

// Save and Load always ask for the name.
void save_diagram() {
  // The name is emptied first, which makes the save routine ask. The drawing counts as saved just
  // when the routine returns true, so a save that fails leaves the changed-mark on.
  current_file_name[0] = 0;
  if (try_save_schematic(current_file_name)) undo_mark_saved();
}
void load_diagram() {
  // Emptying the name also serves as the test for success: if it is still empty after the call,
  // nothing was loaded and the saved mark is not moved.
  current_file_name[0] = 0;
  load_schematic(current_file_name);
  // A name is set only by a load that read the whole file.
  if (current_file_name[0]) undo_mark_saved();
}
void show_drawing_info() { drawing_info(current_file_name); }
// Printing replaces the program: the recovery file is finished first.
void print_total() {
  recovery_wait();
  print_drawing(current_file_name, PRINT_TOTAL);
}
void print_window() {
  recovery_wait();
  print_drawing(current_file_name, PRINT_WINDOW);
}

// Ctrl+S: the drawing saved under its name at once; a drawing with no name
// of its own yet gets Save Diagram's questions.
void save_now() {
  // INITIAL_FILE_NAME counts as no name, so a new drawing is not written under it unasked. This is
  // worked out before the name is emptied and before the save can fill it in, since the note below
  // depends on how things stood at the start.
  bool named = current_file_name[0] && std::strcmp(current_file_name, INITIAL_FILE_NAME) != 0;
  if (!named) current_file_name[0] = 0;
  // Without a completed save there is neither a saved mark nor a note.
  if (!try_save_schematic(current_file_name)) return;
  undo_mark_saved();
  // Shown just for a save that asked for no name: "plan" stays as it is, is written at once and
  // gives "Saved plan".
  if (named) show_note((std::string("Saved ") + current_file_name).c_str());
}

// The undo names are the ones the notes give.
constexpr CommandEntry COMMANDS[] = {
    {COMMAND_EXIT, nullptr, exit_editor},
    {COMMAND_DRAW_LINE, "Draw Line", then_go_on<draw_line_command>},
    {COMMAND_DRAW_TEXT, "Draw Text", then_go_on<draw_text>},
    {COMMAND_DRAW_ARC, "Draw Arc", then_go_on<draw_arc_command>},
    {COMMAND_DELETE_LINE, "Delete Line", then_go_on<delete_line>},
    {COMMAND_DELETE_TEXT, "Delete Text", then_go_on<delete_text>},
    {COMMAND_DELETE_ARC, "Delete Circle/Arc", then_go_on<delete_arc>},
    {COMMAND_REGENERATE, nullptr, then_go_on<regenerate_drawing>},
    {COMMAND_SNAP_TO, "Snap To", then_go_on<set_snap>},
    {COMMAND_ZOOM_IN, "Zoom In", then_go_on<zoom_in>},
    {COMMAND_SAVE_DIAGRAM, nullptr, then_go_on<save_diagram>},
    {COMMAND_LOAD_DIAGRAM, "Load Diagram", then_go_on<load_diagram>},
    {COMMAND_DRAW_COMPONENT, "Draw Component", then_go_on<run_drawing_pad>},
    {COMMAND_PLACE_COMPONENT, "Place Component", then_go_on<edit_components>},
    {COMMAND_ZOOM_OUT, "Zoom Out", then_go_on<zoom_out>},
    {COMMAND_DRAWING_INFO, nullptr, then_go_on<show_drawing_info>},
    {COMMAND_SHIFT_SPACE, "Shift Space", then_go_on<shift_space>},
    {COMMAND_DRAW_CIRCLE, "Draw Circle", then_go_on<draw_circle_command>},
    {COMMAND_EXTEND_TRIM, "Extend/Trim", then_go_on<extend_or_trim>},
    {COMMAND_MAKE_CONNECTION, "Make Connection", then_go_on<edit_connections>},
    {COMMAND_ZOOM_TOTAL, "Zoom Total", then_go_on<zoom_total>},
    {COMMAND_NEW_DIAGRAM, "New Diagram", then_go_on<new_diagram>},
    {COMMAND_EXPORT_DXF, nullptr, then_go_on<export_dxf>},
    {COMMAND_PRINT_TOTAL, nullptr, then_go_on<print_total>},
    {COMMAND_PRINT_WINDOW, nullptr, then_go_on<print_window>},
    {COMMAND_EXPORT_NETLIST, nullptr, then_go_on<export_netlist>},
    {COMMAND_MOVE_LINE, "Move Line", then_go_on<move_line>},
    {COMMAND_MOVE_ARC, "Move Circle/Arc", then_go_on<move_arc>},
    {COMMAND_MOVE_TEXT, "Move Text", then_go_on<move_free_text>},
    {COMMAND_UNDO, nullptr, then_go_on<undo_last_change>},
    {COMMAND_REDO, nullptr, then_go_on<redo_last_change>},
    {COMMAND_SAVE_NOW, nullptr, then_go_on<save_now>},
};

}  // namespace

// The entry belongs to the constant table, so the pointer stays good while the program runs. A
// code with no row gives null, which dispatch_command takes as nothing to run.
const CommandEntry* find_command(CommandCode code) {
  for (const CommandEntry& command : COMMANDS) {
    // The first match wins, so a second row for the same code would not be reached.
    if (command.code == code) return &command;
  }
  return nullptr;
}
