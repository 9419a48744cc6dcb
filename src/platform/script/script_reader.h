// The script of input events: lines read into steps, and the steps handed
// out as input events one at a time. The headless backend reads a whole
// file; the browser reads the text fed to the page. Clicks whose place
// depends on the program's state (world points, menu entries) are resolved
// when the program takes them.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"

// The program's WorldToScreen, used by wclick and pclick.
void headless_set_world_mapper(WorldToScreen mapper);

struct ScriptStep {
  enum Kind { KEY, MOVE, WORLD_MOVE, MENU_MOVE, BUTTON, SCREENSHOT, WHEEL, CLOSE, PAUSE } kind;
  int line = 0;       // line number in its text, for messages
  int text_line = 0;  // index into Script::lines
  uint16_t key = 0;
  int x = 0, y = 0;
  int which = 0;  // world mapping: 0 drawing window, 1 drawing pad
  float wx = 0, wy = 0;
  int menu = 0;   // index into Script::menus
  int depth = 0;  // labels of that path the click goes to
  int button = 0; // 0 left, 1 right
  bool press = false;
  bool wheel_up = false;
  std::string path;
};

struct Script {
  std::string name;                             // file name or "feed", for messages
  bool screenshots_allowed = true;
  std::vector<std::string> lines;               // every line read, for messages
  std::vector<std::vector<std::string>> menus;  // label paths of menu lines
  std::deque<ScriptStep> steps;
  // A pause line was reached: no event comes after it, however many lines
  // follow, and the program is to wait as for input that never comes.
  bool paused = false;
};

// The pointer as the script has left it.
struct ScriptPointer {
  int x = 0, y = 0, left = 0, right = 0;
};

// Reads the lines of text after what the script holds. A line that cannot
// be read queues nothing of the text and gives false with a message naming
// the line ("NAME:LINE: reason 'text'").
bool script_read_text(Script* script, const std::string& text, std::string* error_message);
bool script_read_file(const std::string& path, Script* script, std::string* error_message);

// Takes steps until one is an input event. False when the script has no
// events left (or has reached a pause, which then sets paused). A click that cannot be placed ends the script and a
// screenshot that cannot be written is skipped; either way *failure gets a
// message naming the line (the first one is kept).
bool script_next_event(Script* script, ScriptPointer* pointer, BackendEvent* event, std::string* failure);
