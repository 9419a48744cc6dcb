/*
 * Turns script text into a queue of steps and hands them to the program as input events. Reading
 * checks a line completely but keeps points that depend on the program, world points and menu
 * entries, unresolved; they are placed only when their step is taken, after the earlier events
 * have been handed out. The Script carries the queue, the text and the menu paths between the two
 * halves, and ScriptPointer carries position and buttons from one event to the next. The world
 * mapping is shared by all scripts and has to be set before the first world step is taken.
 */
#include "platform/script/script_reader.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/screen/gr.h"
#include "platform/keycodes.h"
#include "platform/kit/mplus.h"
#include "platform/os/os.h"

namespace {

// Null until the program sets it; a world step taken while it is null ends the script.
WorldToScreen world_mapper = nullptr;

// The values ScriptStep::button holds. When a step is handed out, whatever is not BUTTON_LEFT
// counts as the right button.
constexpr int BUTTON_LEFT = 0;
constexpr int BUTTON_RIGHT = 1;

std::string parse_line(const std::string& text, int line, Script* script);
std::string trim(const std::string& text);
void move_event(ScriptPointer* pointer, int x, int y, BackendEvent* event);
void fail(Script* script, const ScriptStep& step, const std::string& what, bool stop, std::string* failure);

}  // namespace

// The mapping is looked up when a step is taken, not when its line is read, so it may be set after
// the script has been read.
void headless_set_world_mapper(WorldToScreen mapper) { world_mapper = mapper; }

// Appends the text's steps after those still queued. Line numbers start again at 1 with each call,
// while the copy's lines go on growing, which is why a step carries both a line number and an
// index.
bool script_read_text(Script* script, const std::string& text, std::string* error_message) {
  // Parsed into a copy so that a bad line leaves the script as it was.
  Script read = *script;
  std::istringstream in(text);
  std::string line_text;
  int line = 0;
  while (std::getline(in, line_text)) {
    line++;
    // getline takes off only the newline. With CRLF text the carriage return would stick to the
    // last word, and "key Enter" would be an unknown key.
    if (!line_text.empty() && line_text.back() == '\r') line_text.pop_back();
    // Blank and comment lines are kept too, so the newest line is at lines.size() - 1 whatever it
    // holds.
    read.lines.push_back(line_text);
    std::string content = trim(line_text);
    if (content.empty() || content[0] == '#') continue;
    size_t first = read.steps.size();
    // The untrimmed line is passed on, since blanks at its end count for "type" and "key".
    std::string reason = parse_line(line_text, line, &read);
    // Looking at the first new step is enough: a screenshot line yields exactly one. The size test
    // is needed because a bare "type" is valid and yields none.
    if (reason.empty() && !read.screenshots_allowed && first < read.steps.size() &&
        read.steps[first].kind == ScriptStep::SCREENSHOT)
      reason = "no screenshots here";
    if (!reason.empty()) {
      *error_message = read.name + ":" + std::to_string(line) + ": " + reason + " '" + line_text + "'";
      return false;
    }
    for (size_t i = first; i < read.steps.size(); i++) read.steps[i].text_line = static_cast<int>(read.lines.size()) - 1;
  }
  *script = std::move(read);
  return true;
}

bool script_read_file(const std::string& path, Script* script, std::string* error_message) {
  std::string text;
  if (!os_read_stream(path.c_str(), &text)) {
    *error_message = "cannot read the script '" + path + "': " + os_error_text(errno);
    return false;
  }
  // Set before reading, because the messages for bad lines take their name from the script. It
  // stays set even when a line is then refused.
  script->name = path;
  return script_read_text(script, text, error_message);
}

bool script_next_event(Script* script, ScriptPointer* pointer, BackendEvent* event, std::string* failure) {
  while (!script->steps.empty()) {
    // Moved out and popped before it is handled: fail may clear the queue, and a reference to its
    // front would then dangle.
    ScriptStep step = std::move(script->steps.front());
    script->steps.pop_front();
    switch (step.kind) {
      case ScriptStep::SCREENSHOT:
        // Not an input event: the screen as it is now, then on to the next event.
        if (!gr_write_png(step.path.c_str())) {
          const std::string reason = os_error_text(errno);
          fail(script, step, "cannot write the screenshot '" + step.path + "': " + reason, false, failure);
        }
        continue;
      case ScriptStep::KEY:
        *event = BackendEvent{BackendEvent::KEY, step.key, pointer->x, pointer->y, pointer->left, pointer->right};
        return true;
      case ScriptStep::MOVE:
        move_event(pointer, step.x, step.y, event);
        return true;
      case ScriptStep::WORLD_MOVE: {
        if (!world_mapper) {
          // Stopping empties the queue, so the continue below ends the loop and the caller gets
          // false.
          fail(script, step, "no world mapping for '" + script->lines[step.text_line] + "'", true, failure);
          continue;
        }
        int px = 0, py = 0;
        world_mapper(step.which, step.wx, step.wy, &px, &py);
        move_event(pointer, px, py, event);
        return true;
      }
      case ScriptStep::MENU_MOVE: {
        // For "menu File > Open" the first step looks up File alone; the second looks up File >
        // Open, after the press and release on File have been handed out. The char pointers in
        // path borrow from these labels, which stay unchanged during the call.
        const std::vector<std::string>& labels = script->menus[step.menu];
        std::vector<const char*> path;
        for (int i = 0; i < step.depth; i++) path.push_back(labels[i].c_str());
        int px = 0, py = 0;
        if (!mplus_menu_entry_point(path.data(), step.depth, &px, &py)) {
          std::string shown;
          for (int i = 0; i < step.depth; i++) shown += (i ? " > " : "") + labels[i];
          fail(script, step, "no menu entry '" + shown + "'", true, failure);
          continue;
        }
        move_event(pointer, px, py, event);
        return true;
      }
      case ScriptStep::BUTTON:
        (step.button == BUTTON_LEFT ? pointer->left : pointer->right) = step.press ? 1 : 0;
        *event = BackendEvent{BackendEvent::MOUSE, 0, pointer->x, pointer->y, pointer->left, pointer->right};
        return true;
      case ScriptStep::WHEEL:
        // A notch with the pointer at the pixel, as a real wheel turned there.
        move_event(pointer, step.x, step.y, event);
        // Has to follow move_event, which fills in the whole event as a MOUSE one.
        event->kind = step.wheel_up ? BackendEvent::WHEEL_UP : BackendEvent::WHEEL_DOWN;
        return true;
      case ScriptStep::CLOSE:
        *event = BackendEvent{BackendEvent::CLOSE, 0, pointer->x, pointer->y, pointer->left, pointer->right};
        return true;
      case ScriptStep::PAUSE:
        // The caller gets false here as at the end of the script; paused is what tells the two
        // apart.
        script->paused = true;
        script->steps.clear();
        return false;
    }
  }
  return false;
}

namespace {

// A real pointer cannot leave the screen, so neither can the script's.
void move_event(ScriptPointer* pointer, int x, int y, BackendEvent* event) {
  GrScreen screen = gr_screen();
  // On a screen 640 wide, x = 700 becomes 639 and x = -5 becomes 0. Without a screen there is
  // nothing to hold the point to, and it is taken as given.
  if (screen.width > 0 && screen.height > 0) {
    x = x < 0 ? 0 : (x >= screen.width ? screen.width - 1 : x);
    y = y < 0 ? 0 : (y >= screen.height ? screen.height - 1 : y);
  }
  pointer->x = x;
  pointer->y = y;
  *event = BackendEvent{BackendEvent::MOUSE, 0, pointer->x, pointer->y, pointer->left, pointer->right};
}

// A click that cannot be placed would send the rest of the script to the
// wrong places, so it ends the script; the message stays for the caller.
void fail(Script* script, const ScriptStep& step, const std::string& what, bool stop, std::string* failure) {
  std::string message = script->name + ":" + std::to_string(step.line) + ": " + what;
  os_message("%s", message.c_str());
  // Only an empty failure is filled, so the caller sees the first cause and not a later one.
  if (failure && failure->empty()) *failure = message;
  if (stop) script->steps.clear();
}

// --- Reading the script.

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A run of blanks separates like a single one: "  640  200 " gives "640" and "200", with no empty
// words.
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) i++;
    size_t start = i;
    while (i < text.size() && !is_blank(text[i])) i++;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Text of blanks alone gives an empty string, which callers use to detect a missing value.
std::string trim(const std::string& text) {
  size_t start = 0, end = text.size();
  while (start < end && is_blank(text[start])) start++;
  while (end > start && is_blank(text[end - 1])) end--;
  return text.substr(start, end - start);
}

// Compares without regard to case. The lengths must match first, so a mere beginning such as "Pg"
// does not pass for "PgUp".
bool same_letters(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; i++)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The whole word must be a number from -100000 to 100000, so "12x" fails. The bounds also make the
// cast to int lossless. On failure *value is left alone.
bool parse_int(const std::string& word, int* value) {
  if (word.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so an old error would refuse a
  // good number.
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || v < -100000 || v > 100000) return false;
  *value = static_cast<int>(v);
  return true;
}

bool parse_float(const std::string& word, float* value) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(word.c_str(), &end);
  // strtof reads "inf" and "nan" as numbers; the isfinite test keeps them out of world
  // coordinates.
  if (*end != '\0' || errno != 0 || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// The button word is optional and must be the last. With at = 2, two words mean left, a third has
// to name the button, and a fourth is refused.
bool parse_button(const std::vector<std::string>& words, size_t at, int* button) {
  if (words.size() == at) {
    *button = BUTTON_LEFT;
    return true;
  }
  if (words.size() != at + 1) return false;
  if (words[at] == "left") *button = BUTTON_LEFT;
  else if (words[at] == "right") *button = BUTTON_RIGHT;
  else return false;
  return true;
}

// The key a typed character gives; 0 for one a keyboard cannot type.
uint16_t key_for_char(unsigned char c) {
  // Tab is the only control character let through. Bytes from 0x80 up are refused, and so is a
  // letter outside ASCII in UTF-8.
  if (c != '\t' && (c < 0x20 || c > 0x7E)) return 0;
  return bios_key_for_char(c);
}

// Gives 0 when nothing matches. Single characters come first, so "F" is the letter and not an
// unfinished function key; they keep their case, while the longer names ignore it.
uint16_t key_for_name(const std::string& name) {
  struct Named {
    const char* name;
    uint16_t key;
  };
  static const Named named[] = {
      {"Enter", KEY_ENTER}, {"Esc", KEY_ESC},   {"Space", KEY_SPACE}, {"Backspace", KEY_BACKSPACE},
      {"Tab", KEY_TAB},     {"Up", KEY_UP},     {"Down", KEY_DOWN},   {"Left", KEY_LEFT},
      {"Right", KEY_RIGHT}, {"Home", KEY_HOME}, {"End", KEY_END},     {"PgUp", KEY_PGUP},
      {"PgDn", KEY_PGDN},   {"Ins", KEY_INS},   {"Del", KEY_DEL},
  };
  if (name.size() == 1 && name[0] != '\t') return key_for_char(static_cast<unsigned char>(name[0]));
  for (const Named& n : named)
    if (same_letters(name, n.name)) return n.key;
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    // The digit test is there because strtol accepts a sign, and "F+5" would otherwise pass as F5.
    // Function keys lie 0x100 apart, so F5 is KEY_F1 + 0x400.
    if (parse_int(name.substr(1), &n) && n >= 1 && n <= 10 && std::isdigit(static_cast<unsigned char>(name[1])))
      return static_cast<uint16_t>(KEY_F1 + (n - 1) * 0x100);
  }
  if (name.size() == 5 && same_letters(name.substr(0, 4), "Alt+") && std::isalpha(static_cast<unsigned char>(name[4])))
    return bios_key_for_alt_letter(name[4]);
  if (name.size() == 6 && same_letters(name.substr(0, 5), "Ctrl+") && std::isalpha(static_cast<unsigned char>(name[5])))
    return bios_key_for_ctrl_letter(name[5]);
  return 0;
}

// Fields the kind does not use keep their defaults; text_line is filled in later by
// script_read_text.
ScriptStep make_step(ScriptStep::Kind kind, int line) {
  ScriptStep step;
  step.kind = kind;
  step.line = line;
  return step;
}

void add_button(Script* script, int line, int button, bool press) {
  ScriptStep step = make_step(ScriptStep::BUTTON, line);
  step.button = button;
  step.press = press;
  script->steps.push_back(step);
}

// Reads one line into steps; returns the reason when it cannot.
std::string parse_line(const std::string& text, int line, Script* script) {
  // Each command below checks its whole line before it adds to the script, so a refused line adds
  // no steps and no menu path. The command words are matched with their case.
  size_t start = 0;
  while (start < text.size() && is_blank(text[start])) start++;
  size_t word_end = start;
  while (word_end < text.size() && !is_blank(text[word_end])) word_end++;
  std::string word = text.substr(start, word_end - start);
  // Everything after the one blank that follows the word, blanks kept.
  std::string rest = word_end < text.size() ? text.substr(word_end + 1) : std::string();
  // args is for commands made of separate words. Commands in which blanks matter, such as "type",
  // work from rest instead.
  std::vector<std::string> args = split_words(rest);

  if (word == "key") {
    // "key  " is the space bar written as a character; otherwise a name.
    std::string name = rest == " " ? rest : trim(rest);
    uint16_t key = key_for_name(name);
    if (key == 0) return "unknown key";
    ScriptStep step = make_step(ScriptStep::KEY, line);
    step.key = key;
    script->steps.push_back(step);
    return "";
  }
  if (word == "type") {
    // Collected apart so that a character that cannot be typed queues none of the line. A blank at
    // the end is typed too: "type ab " with one blank after the b gives three keys.
    std::vector<ScriptStep> keys;
    for (unsigned char c : rest) {
      ScriptStep step = make_step(ScriptStep::KEY, line);
      step.key = key_for_char(c);
      if (step.key == 0) return "cannot type character " + std::to_string(c);
      keys.push_back(step);
    }
    script->steps.insert(script->steps.end(), keys.begin(), keys.end());
    return "";
  }
  if (word == "move") {
    ScriptStep step = make_step(ScriptStep::MOVE, line);
    // Negative pixels are accepted here; move_event holds them to the screen when the step is
    // taken.
    if (args.size() != 2 || !parse_int(args[0], &step.x) || !parse_int(args[1], &step.y)) return "bad pixel";
    script->steps.push_back(step);
    return "";
  }
  if (word == "down" || word == "up") {
    int button = BUTTON_LEFT;
    if (!parse_button(args, 0, &button)) return "bad button";
    add_button(script, line, button, word == "down");
    return "";
  }
  if (word == "click" || word == "wclick" || word == "pclick") {
    if (args.size() < 2) return "bad point";
    // All three commands give a move, a press and a release, as separate events. Only "click"
    // knows its pixel now; the other two keep world coordinates for the mapping.
    ScriptStep step = make_step(word == "click" ? ScriptStep::MOVE : ScriptStep::WORLD_MOVE, line);
    if (word == "click") {
      if (!parse_int(args[0], &step.x) || !parse_int(args[1], &step.y)) return "bad pixel";
    } else {
      step.which = word == "wclick" ? 0 : 1;
      if (!parse_float(args[0], &step.wx) || !parse_float(args[1], &step.wy)) return "bad point";
    }
    int button = BUTTON_LEFT;
    if (!parse_button(args, 2, &button)) return "bad button";
    script->steps.push_back(step);
    add_button(script, line, button, true);
    add_button(script, line, button, false);
    return "";
  }
  if (word == "menu") {
    std::vector<std::string> labels;
    size_t from = 0;
    for (;;) {
      size_t to = rest.find('>', from);
      std::string label = trim(rest.substr(from, to == std::string::npos ? std::string::npos : to - from));
      // Refuses a bare "menu" as well as "File >" and "> Open", where a label would be empty.
      if (label.empty()) return "bad menu path";
      labels.push_back(label);
      if (to == std::string::npos) break;
      from = to + 1;
    }
    int menu = static_cast<int>(script->menus.size());
    script->menus.push_back(labels);
    // One click for each level of the path: two labels give six steps, a move, a press and a
    // release at depth 1 and the same at depth 2. The steps share the path by its index in menus.
    for (size_t depth = 1; depth <= labels.size(); depth++) {
      ScriptStep step = make_step(ScriptStep::MENU_MOVE, line);
      step.menu = menu;
      step.depth = static_cast<int>(depth);
      script->steps.push_back(step);
      add_button(script, line, BUTTON_LEFT, true);
      add_button(script, line, BUTTON_LEFT, false);
    }
    return "";
  }
  if (word == "wheel") {
    ScriptStep step = make_step(ScriptStep::WHEEL, line);
    if (args.size() != 3 || (args[0] != "up" && args[0] != "down")) return "bad wheel notch";
    if (!parse_int(args[1], &step.x) || !parse_int(args[2], &step.y)) return "bad pixel";
    step.wheel_up = args[0] == "up";
    script->steps.push_back(step);
    return "";
  }
  if (word == "close") {
    if (!args.empty()) return "close takes nothing";
    script->steps.push_back(make_step(ScriptStep::CLOSE, line));
    return "";
  }
  if (word == "pause") {
    if (!args.empty()) return "pause takes nothing";
    // Lines after the pause are still checked and queued; reaching this step drops them.
    script->steps.push_back(make_step(ScriptStep::PAUSE, line));
    return "";
  }
  if (word == "screenshot") {
    ScriptStep step = make_step(ScriptStep::SCREENSHOT, line);
    // Taken from rest and not from args, so a file name may contain blanks.
    step.path = trim(rest);
    if (step.path.empty()) return "missing file name";
    script->steps.push_back(step);
    return "";
  }
  return "unknown event";
}

}  // namespace
