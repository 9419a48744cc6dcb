/*
 * Runs the shared export dialogue: run_export opens the prompt window, ask_output_name loops there
 * until a name is accepted or the user leaves, and the write callback then gets that name. The
 * window stays open during the write, so the progress text and a failure box appear over it. Row 2
 * carries the questions and the progress in turn, so each text must cover or blank the one before
 * it.
 */
#include "files/output_name.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "platform/os/os.h"
#include "store/store.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "ui/session.h"

namespace {

constexpr int NAME_LENGTH = 10;

void blank_row_two(int count) {
  gr_set_text_position(2, 1);
  write_blanks(count);
}

}  // namespace

bool ask_output_name(const char* question, int field_col, const char* extension, char* name) {
  write_at(1, 1, question);
  for (;;) {
    char typed[NAME_LENGTH + 1];
    int16_t status = FIELD_ENTER;
    gr_set_text_position(1, field_col);
    read_text_field(&status, typed, NAME_LENGTH);
    if (status != FIELD_ENTER) return false;
    // An empty name would make a hidden file that no later name can reach.
    if (typed[0] == '\0') continue;
    // The extension is added before the existence test, so the file tested is the one that will be
    // written: PLAN with .dxf becomes PLAN.dxf.
    std::string full = std::string(typed) + extension;
    write_at(2, 1, "Is everything correct? (Y/N)");
    if (!ask_yes_no()) {
      blank_row_two(30);
      continue;
    }
    if (os_can_open_for_reading(full.c_str())) {
      write_at(2, 1, "That file exists! Overwrite? (Y/N)?");
      if (!ask_yes_no()) {
        // The overwrite question is 35 characters long; without blanking, its tail would stay
        // behind the 16 characters of the next question.
        blank_row_two(35);
        write_at(2, 1, "Try again? (Y/N)");
        if (!ask_yes_no()) return false;
        blank_row_two(17);
        continue;
      }
    }
    copy_field(name, FILE_NAME_CAPACITY, full.c_str());
    return true;
  }
}

void run_export(int last_col, const char* question, int field_col, const char* extension, const char* progress,
                bool (*write)(const char* path), const char* failure_text) {
  mplus_mouse_hide();
  gr_set_text_colour(PROMPT_COLOUR);
  WindowHandle prompt = mplus_popup_open_text(5, 5, 9, last_col, MPLUS_STYLE_DOUBLE_FRAME, 1, 0);
  char name[FILE_NAME_CAPACITY];
  if (ask_output_name(question, field_col, extension, name)) {
    // The accepted question is still on row 2; 38 columns cover even the 35 of the overwrite
    // question.
    write_padded(2, progress, 38);
    if (!write(name)) mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY, failure_text);
  }
  mplus_popup_close(prompt);
  mplus_mouse_show();
}

// The width is a minimum: longer text is not cut to it, only to the 127 characters the buffer
// holds.
void write_padded(int row, const char* text, int width) {
  char line[128];
  std::snprintf(line, sizeof line, "%-*s", width, text);
  write_at(row, 1, line);
}
