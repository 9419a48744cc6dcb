#include "app/command_loop.h"

#include <string>

#include "app/command_table.h"
#include "app/recovery.h"
#include "app/undo_history.h"
#include "components/record_browser.h"
#include "platform/kit/mplus.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/view_commands.h"

namespace {

void keep_state(const UndoState& state) {
  recovery_keep(state);
  show_file_in_title(!state.saved);
}

// After every command and wheel zoom: the changed-mark and the recovery file.
void after_change() {
  UndoState state;
  undo_current_state(&state);
  keep_state(state);
}

// After each record a long command accepted: the same, and the record an
// undo step of its own.
void after_record() {
  UndoState state;
  undo_checkpoint(&state);
  keep_state(state);
}

}  // namespace

bool dispatch_command(CommandCode code) {
  const CommandEntry* command = find_command(code);
  if (code != COMMAND_UNDO && code != COMMAND_REDO) {
    hide_note();
    if (command && command->undo_name)
      undo_remember(command->undo_name);
    else
      undo_settle();
  }
  if (!command) return false;  // Scale only works in the drawing pad
  return command->run();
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
  std::string title = "Velmora";
  if (current_file_name[0]) title += std::string(" - ") + current_file_name;
  if (unsaved) title += " *";
  mplus_set_title(title.c_str());
}

void run_command_loop(bool recovered) {
  set_record_accepted_handler(after_record);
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
