// File > Print Drawing: the plot file written, the drawing saved, then the
// hand-over to the print program.
#include "files/print.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/output_name.h"
#include "files/schematic_commands.h"
#include "formats/plot_file.h"
#include "formats/print_result.h"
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

constexpr const char* PRINT_PROGRAM = "ZORVEL.EXE";
constexpr const char* COMPANION_PROGRAM = "zorvel";

ScreenRebuilder screen_rebuilder = nullptr;

// The print program in the current directory, in any letter case; else the
// companion installed beside the editor.
bool start_print_program(const char* plot_name, const char* schematic_name) {
  const std::vector<std::string> arguments = {"ZORVEL", plot_name, schematic_name};
  std::string local = os_resolve_name(PRINT_PROGRAM);
  if (os_can_open_for_reading(local.c_str())) {
    if (local.find(OS_SEPARATOR) == std::string::npos) local = os_path_in(".", local);
    os_replace_program(local.c_str(), arguments);
  }
  const std::string dir = os_executable_dir();
  if (!dir.empty()) os_replace_program(os_path_in(dir, COMPANION_PROGRAM).c_str(), arguments);
  return false;
}

void take_screen_down() {
  mplus_base_window_destroy(screen_layout.drawing_window);
  mplus_mouse_reset();
  mplus_menu_bar_close();
  mplus_set_video_mode(-1);
}

// Back at the drawing after no print program could be started: the screen
// again, and the drawing as the schematic just saved holds it.
void come_back(const char* schematic_name) {
  if (screen_rebuilder) screen_rebuilder();
  std::string contents;
  if (schematic_name[0] && os_read_file(schematic_name, &contents)) {
    free_all_records();
    clear_drawing();
    parse_schematic(contents.data(), contents.size());
  }
  regenerate(screen_layout.drawing_window);
  mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY, "The print program could not\nbe started. Nothing was printed.");
}

// What the print program hands over may hold any byte; the box shows
// printable characters only.
std::string printable(const std::string& text) {
  std::string shown;
  for (char c : text) shown += c >= ' ' && c < 127 ? c : '?';
  return shown;
}

// A name as the box shows it: no longer than the box's line.
std::string shown_name(const std::string& name) {
  constexpr size_t LONGEST = 40;
  return printable(name.substr(0, LONGEST));
}

// The server's reason as the box shows it: printable characters, broken
// at blanks into lines of the box's width, three lines at the most.
std::string shown_reason(const std::string& reason) {
  constexpr size_t WIDTH = 40, LINES = 3;
  const std::string clean = printable(reason);
  std::string text;
  size_t start = 0;
  for (size_t line = 0; line < LINES && start < clean.size(); ++line) {
    while (start < clean.size() && clean[start] == ' ') ++start;
    size_t end = std::min(clean.size(), start + WIDTH);
    if (end < clean.size()) {
      const size_t blank = clean.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank;
    }
    if (start >= end) break;
    if (!text.empty()) text += '\n';
    text += clean.substr(start, end - start);
    start = end;
  }
  return text;
}

// A kept page's full path as the box shows it: printable characters in
// lines of the box's width, broken after a folder's separator or a blank
// where one is near; a path longer than three lines keeps its end, where
// the file's own name is.
std::string shown_path(const std::string& path) {
  constexpr size_t WIDTH = 40, LINES = 3;
  std::string clean = printable(path);
  if (clean.size() > WIDTH * LINES) clean = "..." + clean.substr(clean.size() - (WIDTH * LINES - 3));
  std::string text;
  size_t start = 0;
  while (start < clean.size()) {
    size_t end = std::min(clean.size(), start + WIDTH);
    if (end < clean.size()) {
      const size_t after = clean.find_last_of(std::string(1, OS_SEPARATOR) + " ", end - 1);
      if (after != std::string::npos && after >= start + WIDTH / 2) end = after + 1;
    }
    if (!text.empty()) text += '\n';
    text += clean.substr(start, end - start);
    start = end;
  }
  return text;
}

// The box's text for the print program's word and fields; empty for a
// value that is none of its forms.
std::string print_result_text(const std::string& value) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t end; (end = value.find('\n', start)) != std::string::npos; start = end + 1)
    fields.push_back(value.substr(start, end - start));
  if (fields.size() == 2 && fields[0] == "printed")
    return "The drawing went to printer\n" + shown_name(fields[1]) + ".";
  if (fields.size() == 2 && fields[0] == "kept")
    return "No printer is set up, so the drawing\nwas kept as\n" + shown_path(fields[1]);
  if (fields.size() == 2 && fields[0] == "unanswered")
    return "The print server does not answer,\nso the drawing was kept as\n" + shown_path(fields[1]);
  if (fields.size() == 3 && fields[0] == "failed") {
    std::string text = "The print server answered with an\nerror, so the drawing was kept as\n" + shown_path(fields[1]);
    if (!fields[2].empty()) text += "\n" + shown_reason("The server said: " + fields[2]);
    return text;
  }
  if (fields.size() == 2 && fields[0] == "unprinted") return "Nothing was printed:\n" + shown_reason(fields[1]);
  if ((fields.size() == 3 || fields.size() == 4) && fields[0] == "refused") {
    std::string text =
        "Printer " + shown_name(fields[1]) + " did not take\nthe drawing. It was kept as\n" + shown_path(fields[2]);
    if (fields.size() == 4 && !fields[3].empty()) text += "\n" + shown_reason("The printer said: " + fields[3]);
    return text;
  }
  return "";
}

}  // namespace

void show_print_result() {
  const char* value = std::getenv(PRINT_RESULT_VARIABLE);
  if (!value) return;
  const std::string text = print_result_text(value);
  // Said once: a later print or program started from here starts afresh.
  unsetenv(PRINT_RESULT_VARIABLE);
  if (text.empty()) return;
  mplus_box_show(MPLUS_BOX_PLAIN, MPLUS_BUTTONS_OKAY, text.c_str());
}

void set_screen_rebuilder(ScreenRebuilder rebuild) { screen_rebuilder = rebuild; }

void print_drawing(char* file_name, int16_t mode) {
  char plot_name[] = "PRXXXXXX";
  if (!os_make_temp_name(plot_name)) {
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY,
                   "No name could be found for\nthe plot file. Nothing was printed.");
    return;
  }
  mplus_mouse_hide();
  gr_set_text_colour(PROMPT_COLOUR);
  WindowHandle popup = mplus_popup_open_text(5, 5, 9, 61, MPLUS_STYLE_DOUBLE_FRAME, 1, 0);
  write_padded(1, "Calculating and writing...", 38);
  bool written = os_write_file_replacing(plot_name, format_plot_file(mode));
  mplus_popup_close(popup);
  mplus_window_select(screen_layout.drawing_window);
  mplus_mouse_show();
  if (!written) {
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY, "The plot file could not be\nwritten. Nothing was printed.");
    return;
  }
  // The print program gets the drawing only through the saved schematic:
  // without it the drawing would be gone once the screen is taken down.
  if (!try_save_schematic(file_name)) {
    os_remove_file(plot_name);
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY, "Nothing was printed.");
    return;
  }
  take_screen_down();
  start_print_program(plot_name, file_name);
  os_remove_file(plot_name);
  come_back(file_name);
}
