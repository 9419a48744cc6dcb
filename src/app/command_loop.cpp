#include "app/command_loop.h"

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
#include "io/dxf_export.h"
#include "io/netlist_export.h"
#include "io/print.h"
#include "io/schematic_file.h"
#include "platform/backend.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/new_diagram.h"
#include "view/view.h"
#include "view/view_commands.h"

namespace {

struct ChangeName {
  CommandCode code;
  const char* name;
};

// The commands that may change the drawing, the view or the snap value, by
// the names their notes give. Save, exports, printing and Drawing Info
// change none of them.
constexpr ChangeName CHANGE_NAMES[] = {
    {2, "Draw Line"},          {3, "Draw Text"},         {4, "Draw Arc"},        {5, "Delete Line"},
    {6, "Delete Text"},        {7, "Delete Circle/Arc"}, {9, "Snap To"},         {10, "Zoom In"},
    {12, "Load Diagram"},      {13, "Draw Component"},   {15, "Place Component"}, {16, "Zoom Out"},
    {18, "Shift Space"},       {19, "Draw Circle"},      {21, "Extend/Trim"},    {22, "Make Connection"},
    {23, "Zoom Total"},        {24, "New Diagram"},      {29, "Move Line"},      {30, "Move Circle/Arc"},
    {31, "Move Text"},
};

const char* change_name(CommandCode code) {
  for (const ChangeName& c : CHANGE_NAMES) {
    if (c.code == code) return c.name;
  }
  return nullptr;
}

// Ctrl+S: the drawing saved under its name at once; a drawing with no name
// of its own yet gets Save Diagram's questions.
void save_now() {
  bool named = current_file_name[0] && std::strcmp(current_file_name, INITIAL_FILE_NAME) != 0;
  if (!named) current_file_name[0] = 0;
  if (!try_save_schematic(current_file_name)) return;
  undo_mark_saved();
  if (named) show_note((std::string("Saved ") + current_file_name).c_str());
}

// After every command and wheel zoom: the changed-mark and the recovery file.
void after_change() {
  UndoState state;
  undo_current_state(&state);
  recovery_keep(state);
  show_file_in_title(!state.saved);
}

}  // namespace

bool dispatch_command(CommandCode code) {
  WindowHandle window = screen_layout.drawing_window;
  int16_t count = 0;
  if (code != UNDO_COMMAND && code != REDO_COMMAND) {
    hide_note();
    if (const char* name = change_name(code))
      undo_remember(name);
    else
      undo_settle();
  }
  switch (code) {
    case 1: return confirm_quit() == 0;
    case 2: draw_line_command(); break;
    case 3: enter_text(0); break;
    case 4: draw_arc_command(); break;
    case 5: delete_lines(window, &count); break;
    case 6: delete_texts(window, 0, &count); break;
    case 7: delete_arcs(window, &count); break;
    case 8: regenerate(window); break;
    case 9: set_snap(); break;
    case 10: zoom_in(); break;
    case 11:
      current_file_name[0] = 0;
      if (try_save_schematic(current_file_name)) undo_mark_saved();
      break;
    case 12:
      current_file_name[0] = 0;
      load_schematic(current_file_name);
      // A name is set only by a load that read the whole file.
      if (current_file_name[0]) undo_mark_saved();
      break;
    case 13: run_drawing_pad(); break;
    case 15: edit_components(); break;
    case 16: zoom_out(); break;
    case 17: drawing_info(current_file_name); break;
    case 18: shift_space(); break;
    case 19: draw_circle_command(); break;
    case 21: extend_trim(window); break;
    case 22: edit_connections(); break;
    case 23: zoom_total(); break;
    case 24: new_diagram(); break;
    case 25: export_dxf(); break;
    // Printing replaces the program: the recovery file is finished first.
    case 26: recovery_wait(), print_drawing(current_file_name, PRINT_TOTAL); break;
    case 27: recovery_wait(), print_drawing(current_file_name, PRINT_WINDOW); break;
    case 28: export_netlist(); break;
    case 29: move_line(); break;
    case 30: move_arc(); break;
    case 31: move_text(0); break;
    case UNDO_COMMAND: undo_last_change(); break;
    case REDO_COMMAND: redo_last_change(); break;
    case SAVE_NOW_COMMAND: save_now(); break;
    default: break;  // 14 (Scale) only works in the drawing pad
  }
  return false;
}

namespace {

void answer_close_request() {
  if (confirm_quit() == 0) throw QuitConfirmed{};
}

// Only the main editor's drawing zooms; the drawing pad's menu bar waits
// with its own window current.
void zoom_by_wheel(int notches, int x, int y) {
  if (mplus_current_window() != screen_layout.drawing_window) return;
  hide_note();
  undo_remember("Wheel Zoom");
  zoom_at_pointer(notches, x, y);
  after_change();
}

}  // namespace

void install_window_input_handlers() {
  mplus_set_close_handler(answer_close_request);
  mplus_set_wheel_handler(zoom_by_wheel);
}

void show_file_in_title(bool unsaved) {
  Backend* backend = platform_backend();
  if (!backend) return;
  std::string title = "Velmora";
  if (current_file_name[0]) title += std::string(" - ") + current_file_name;
  if (unsaved) title += " *";
  backend->set_title(title.c_str());
}

void run_command_loop(bool recovered) {
  undo_clear();
  if (!recovered) undo_mark_saved();
  after_change();
  for (;;) {
    CommandCode code = wait_for_menu_command();
    bool quit = dispatch_command(code);
    // Load, Save and New Diagram change the name; the others leave it.
    after_change();
    mplus_window_select(screen_layout.drawing_window);
    if (quit) return;
  }
}
