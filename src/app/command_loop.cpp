#include "app/command_loop.h"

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
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/new_diagram.h"
#include "view/view.h"
#include "view/view_commands.h"

bool dispatch_command(CommandCode code) {
  WindowHandle window = screen_layout.drawing_window;
  int16_t count = 0;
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
      save_schematic(current_file_name);
      break;
    case 12:
      current_file_name[0] = 0;
      load_schematic(current_file_name);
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
    case 26: print_drawing(current_file_name, PRINT_TOTAL); break;
    case 27: print_drawing(current_file_name, PRINT_WINDOW); break;
    case 28: export_netlist(); break;
    case 29: move_line(); break;
    case 30: move_arc(); break;
    case 31: move_text(0); break;
    default: break;  // 14 (Scale) only works in the drawing pad
  }
  return false;
}

void run_command_loop() {
  for (;;) {
    CommandCode code = wait_for_menu_command();
    bool quit = dispatch_command(code);
    mplus_window_select(screen_layout.drawing_window);
    if (quit) return;
  }
}
