// File > Save Diagram and Load Diagram, and the load of a schematic held in
// memory: the dialogues around the schematic file.
#include "files/schematic_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "files/output_name.h"
#include "formats/schematic_file.h"
#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "platform/os/os.h"
#include "store/store.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/new_diagram.h"
#include "view/view.h"

namespace {

WindowHandle open_prompt_window() {
  mplus_mouse_hide();
  gr_set_text_colour(PROMPT_COLOUR);
  return mplus_popup_open_text(5, 5, 9, 53, MPLUS_STYLE_DOUBLE_FRAME, 1, 0);
}

void leave(WindowHandle prompt) {
  mplus_popup_close(prompt);
  mplus_window_select(screen_layout.drawing_window);
  mplus_mouse_show();
}

// The name the save creates: upper case, or the name of a file that already
// answers to it in another letter case, so that the two never stand side by
// side on a file system that tells case apart.
std::string name_to_create(const char* file_name) {
  std::string upper = file_name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return os_resolve_name(upper.c_str());
}

void warn_about_zero_space() {
  gr_set_text_colour(HIGHLIGHT_COLOUR);
  WindowHandle popup = mplus_popup_open_text(9, 10, 13, 70, MPLUS_STYLE_DOUBLE_FRAME, 4, 0);
  write_at(1, 1, "The save drive has ZERO space available now, you should");
  write_at(2, 1, "resave your information on a larger disk to be safe!!!!");
  write_at(3, 1, "            Press [SPACE] to continue");
  wait_for_space();
  gr_set_text_colour(PROMPT_COLOUR);
  mplus_popup_close(popup);
}

bool write_schematic(const char* file_name) {
  std::string path = name_to_create(file_name);
  write_padded(2, "Saving...", 38);
  if (!os_write_file_replacing(path.c_str(), format_schematic())) {
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY, "The drawing was NOT saved:\nthe file could not be written.");
    return false;
  }
  if (free_clusters_on_drive(path.c_str()) == 0) warn_about_zero_space();
  return true;
}

void show_incomplete_read() {
  mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY,
                 "The file could not be read\ncompletely. The drawing holds\nwhat could be read.");
}

}  // namespace

long free_clusters_on_drive(const char* path) { return os_free_clusters(path); }

bool try_save_schematic(char* file_name) {
  WindowHandle prompt = open_prompt_window();
  bool asked = file_name[0] == '\0';
  if (asked && !ask_output_name("Enter name of output file: ", 28, ".sch", file_name)) {
    leave(prompt);
    return false;
  }
  bool saved = write_schematic(file_name);
  // A name chosen here stands for a file that now holds the drawing; when
  // the write failed it stands for nothing.
  if (!saved && asked) file_name[0] = '\0';
  leave(prompt);
  return saved;
}

void save_schematic(char* file_name) { try_save_schematic(file_name); }

void load_schematic(char* file_name) {
  // Connections left after their components were deleted would take the
  // file's wires into their lists as much as slots would take its entities.
  if (drawing_store.component_count > 0 || drawing_store.connection_count > 0) {
    new_diagram();
    // Cancelling the clearing cancels the load: the file's slots would
    // otherwise be written over the components in memory.
    if (drawing_store.component_count > 0 || drawing_store.connection_count > 0) return;
  }
  WindowHandle prompt = open_prompt_window();
  bool asked = file_name[0] == '\0';
  if (asked) {
    write_at(1, 1, "Enter name of input file: ");
    for (;;) {
      char typed[11];
      int16_t status = FIELD_ENTER;
      gr_set_text_position(1, 27);
      read_text_field(&status, typed, 10);
      if (status != FIELD_ENTER) {
        leave(prompt);
        return;
      }
      std::string full = std::string(typed) + ".sch";
      write_at(2, 1, "Is everything correct? (Y/N)");
      if (!ask_yes_no()) {
        gr_set_text_position(2, 1);
        write_blanks(30);
        continue;
      }
      if (os_can_open_for_reading(full.c_str())) {
        copy_field(file_name, FILE_NAME_CAPACITY, full.c_str());
        break;
      }
      write_at(2, 1, "File not found. Try again (Y/N)?");
      int16_t again = ask_yes_no();
      gr_set_text_position(2, 1);
      write_blanks(35);
      if (!again) {
        leave(prompt);
        return;
      }
    }
  }
  write_padded(2, "Reading...", 33);
  std::string contents;
  if (!os_read_file(file_name, &contents)) {
    leave(prompt);
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY, "The file could not be read.");
    // Nothing was loaded, so the name must not stand for this drawing.
    copy_field(file_name, FILE_NAME_CAPACITY, asked ? "" : INITIAL_FILE_NAME);
    return;
  }
  mplus_popup_close(prompt);
  if (!load_schematic_bytes(contents)) {
    // A save under this name without asking (printing) would destroy what
    // could not be read.
    file_name[0] = '\0';
  }
  mplus_window_select(screen_layout.drawing_window);
  mplus_mouse_show();
}

bool load_schematic_bytes(const std::string& contents) {
  bool complete = parse_schematic(contents.data(), contents.size());
  regenerate(screen_layout.drawing_window);
  if (!complete) show_incomplete_read();
  return complete;
}
