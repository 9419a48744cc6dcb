// The headless backend: the whole script is read before the program starts,
// so a bad line stops the run before anything happens; the events are then
// handed out one at a time. Clicks whose place depends on the program's state
// (world points, menu entries) are resolved when the program takes them.
#include "platform/headless/headless.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <vector>

#include "platform/gr.h"
#include "platform/keycodes.h"
#include "platform/mplus.h"

namespace {

WorldToScreen world_mapper = nullptr;

constexpr int BUTTON_LEFT = 0;
constexpr int BUTTON_RIGHT = 1;

// One thing the backend does when the program asks for an event. Moves whose
// target is a world point or a menu entry carry what is needed to find the
// pixel later; a screenshot is done on the way to the next event.
struct Step {
  enum Kind { KEY, MOVE, WORLD_MOVE, MENU_MOVE, BUTTON, SCREENSHOT, WHEEL, CLOSE } kind;
  int line = 0;  // script line number, for messages
  uint16_t key = 0;
  int x = 0, y = 0;
  int which = 0;  // world mapping: 0 drawing window, 1 drawing pad
  float wx = 0, wy = 0;
  int menu = 0;   // index of the menu path
  int depth = 0;  // labels of that path the click goes to
  int button = BUTTON_LEFT;
  bool press = false;
  bool wheel_up = false;
  std::string path;
};

struct Script {
  std::string name;
  std::vector<std::string> lines;               // as read, for messages
  std::vector<std::vector<std::string>> menus;  // label paths of menu lines
  std::deque<Step> steps;
};

bool parse_script(const std::string& path, Script* script, std::string* error_message);

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(Script script) : script_(std::move(script)) {}

  bool next_event(BackendEvent* event) override;
  void present() override {}
  void warp_pointer(int x, int y) override {
    x_ = x;
    y_ = y;
  }
  void set_cursor_visible(bool) override {}

  const std::string& failure() const { return failure_; }

 private:
  void fail(int line, const std::string& what, bool stop);
  void move_event(int x, int y, BackendEvent* event);

  Script script_;
  int x_ = 0, y_ = 0;
  int left_ = 0, right_ = 0;
  std::string failure_;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(const std::string& script_path, std::string* error_message) {
  Script script;
  std::string message;
  if (!parse_script(script_path, &script, &message)) {
    if (error_message) *error_message = message;
    return nullptr;
  }
  return std::make_unique<HeadlessBackend>(std::move(script));
}

void headless_set_world_mapper(WorldToScreen mapper) { world_mapper = mapper; }

bool headless_script_failed(const Backend* backend, std::string* message) {
  auto headless = dynamic_cast<const HeadlessBackend*>(backend);
  if (!headless || headless->failure().empty()) return false;
  if (message) *message = headless->failure();
  return true;
}

namespace {

bool HeadlessBackend::next_event(BackendEvent* event) {
  for (;;) {
    if (script_.steps.empty()) throw ScriptEnded();
    Step step = std::move(script_.steps.front());
    script_.steps.pop_front();
    switch (step.kind) {
      case Step::SCREENSHOT:
        // Not an input event: the screen as it is now, then on to the next event.
        if (!gr_write_png(step.path.c_str())) fail(step.line, "cannot write the screenshot '" + step.path + "'", false);
        continue;
      case Step::KEY:
        *event = BackendEvent{BackendEvent::KEY, step.key, x_, y_, left_, right_};
        return true;
      case Step::MOVE:
        move_event(step.x, step.y, event);
        return true;
      case Step::WORLD_MOVE: {
        if (!world_mapper) {
          fail(step.line, "no world mapping for '" + script_.lines[step.line - 1] + "'", true);
          continue;
        }
        int px = 0, py = 0;
        world_mapper(step.which, step.wx, step.wy, &px, &py);
        move_event(px, py, event);
        return true;
      }
      case Step::MENU_MOVE: {
        const std::vector<std::string>& labels = script_.menus[step.menu];
        std::vector<const char*> path;
        for (int i = 0; i < step.depth; i++) path.push_back(labels[i].c_str());
        int px = 0, py = 0;
        if (!mplus_menu_entry_point(path.data(), step.depth, &px, &py)) {
          std::string shown;
          for (int i = 0; i < step.depth; i++) shown += (i ? " > " : "") + labels[i];
          fail(step.line, "no menu entry '" + shown + "'", true);
          continue;
        }
        move_event(px, py, event);
        return true;
      }
      case Step::BUTTON:
        (step.button == BUTTON_LEFT ? left_ : right_) = step.press ? 1 : 0;
        *event = BackendEvent{BackendEvent::MOUSE, 0, x_, y_, left_, right_};
        return true;
      case Step::WHEEL:
        // A notch with the pointer at the pixel, as a real wheel turned there.
        move_event(step.x, step.y, event);
        event->kind = step.wheel_up ? BackendEvent::WHEEL_UP : BackendEvent::WHEEL_DOWN;
        return true;
      case Step::CLOSE:
        *event = BackendEvent{BackendEvent::CLOSE, 0, x_, y_, left_, right_};
        return true;
    }
  }
}

// A real pointer cannot leave the screen, so neither can the script's.
void HeadlessBackend::move_event(int x, int y, BackendEvent* event) {
  GrScreen screen = gr_screen();
  if (screen.width > 0 && screen.height > 0) {
    x = x < 0 ? 0 : (x >= screen.width ? screen.width - 1 : x);
    y = y < 0 ? 0 : (y >= screen.height ? screen.height - 1 : y);
  }
  x_ = x;
  y_ = y;
  *event = BackendEvent{BackendEvent::MOUSE, 0, x_, y_, left_, right_};
}

// A click that cannot be placed would send the rest of the script to the
// wrong places, so it ends the script; the message stays for the caller.
void HeadlessBackend::fail(int line, const std::string& what, bool stop) {
  std::string message = script_.name + ":" + std::to_string(line) + ": " + what;
  std::fprintf(stderr, "%s\n", message.c_str());
  if (failure_.empty()) failure_ = message;
  if (stop) script_.steps.clear();
}

// --- Reading the script.

bool is_blank(char c) { return c == ' ' || c == '\t'; }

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

std::string trim(const std::string& text) {
  size_t start = 0, end = text.size();
  while (start < end && is_blank(text[start])) start++;
  while (end > start && is_blank(text[end - 1])) end--;
  return text.substr(start, end - start);
}

bool same_letters(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; i++)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool parse_int(const std::string& word, int* value) {
  if (word.empty()) return false;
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
  if (*end != '\0' || errno != 0 || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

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
  if (c != '\t' && (c < 0x20 || c > 0x7E)) return 0;
  return bios_key_for_char(c);
}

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
    if (parse_int(name.substr(1), &n) && n >= 1 && n <= 10 && std::isdigit(static_cast<unsigned char>(name[1])))
      return static_cast<uint16_t>(KEY_F1 + (n - 1) * 0x100);
  }
  if (name.size() == 5 && same_letters(name.substr(0, 4), "Alt+") && std::isalpha(static_cast<unsigned char>(name[4])))
    return bios_key_for_alt_letter(name[4]);
  if (name.size() == 6 && same_letters(name.substr(0, 5), "Ctrl+") && std::isalpha(static_cast<unsigned char>(name[5])))
    return bios_key_for_ctrl_letter(name[5]);
  return 0;
}

Step make_step(Step::Kind kind, int line) {
  Step step;
  step.kind = kind;
  step.line = line;
  return step;
}

void add_button(Script* script, int line, int button, bool press) {
  Step step = make_step(Step::BUTTON, line);
  step.button = button;
  step.press = press;
  script->steps.push_back(step);
}

// Reads one line into steps; returns the reason when it cannot.
std::string parse_line(const std::string& text, int line, Script* script) {
  size_t start = 0;
  while (start < text.size() && is_blank(text[start])) start++;
  size_t word_end = start;
  while (word_end < text.size() && !is_blank(text[word_end])) word_end++;
  std::string word = text.substr(start, word_end - start);
  // Everything after the one blank that follows the word, blanks kept.
  std::string rest = word_end < text.size() ? text.substr(word_end + 1) : std::string();
  std::vector<std::string> args = split_words(rest);

  if (word == "key") {
    // "key  " is the space bar written as a character; otherwise a name.
    std::string name = rest == " " ? rest : trim(rest);
    uint16_t key = key_for_name(name);
    if (key == 0) return "unknown key";
    Step step = make_step(Step::KEY, line);
    step.key = key;
    script->steps.push_back(step);
    return "";
  }
  if (word == "type") {
    std::vector<Step> keys;
    for (unsigned char c : rest) {
      Step step = make_step(Step::KEY, line);
      step.key = key_for_char(c);
      if (step.key == 0) return "cannot type character " + std::to_string(c);
      keys.push_back(step);
    }
    script->steps.insert(script->steps.end(), keys.begin(), keys.end());
    return "";
  }
  if (word == "move") {
    Step step = make_step(Step::MOVE, line);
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
    Step step = make_step(word == "click" ? Step::MOVE : Step::WORLD_MOVE, line);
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
      if (label.empty()) return "bad menu path";
      labels.push_back(label);
      if (to == std::string::npos) break;
      from = to + 1;
    }
    int menu = static_cast<int>(script->menus.size());
    script->menus.push_back(labels);
    for (size_t depth = 1; depth <= labels.size(); depth++) {
      Step step = make_step(Step::MENU_MOVE, line);
      step.menu = menu;
      step.depth = static_cast<int>(depth);
      script->steps.push_back(step);
      add_button(script, line, BUTTON_LEFT, true);
      add_button(script, line, BUTTON_LEFT, false);
    }
    return "";
  }
  if (word == "wheel") {
    Step step = make_step(Step::WHEEL, line);
    if (args.size() != 3 || (args[0] != "up" && args[0] != "down")) return "bad wheel notch";
    if (!parse_int(args[1], &step.x) || !parse_int(args[2], &step.y)) return "bad pixel";
    step.wheel_up = args[0] == "up";
    script->steps.push_back(step);
    return "";
  }
  if (word == "close") {
    if (!args.empty()) return "close takes nothing";
    script->steps.push_back(make_step(Step::CLOSE, line));
    return "";
  }
  if (word == "screenshot") {
    Step step = make_step(Step::SCREENSHOT, line);
    step.path = trim(rest);
    if (step.path.empty()) return "missing file name";
    script->steps.push_back(step);
    return "";
  }
  return "unknown event";
}

bool parse_script(const std::string& path, Script* script, std::string* error_message) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error_message = "cannot read the script '" + path + "': " + std::strerror(errno);
    return false;
  }
  script->name = path;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    line++;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    script->lines.push_back(text);
    std::string content = trim(text);
    if (content.empty() || content[0] == '#') continue;
    std::string reason = parse_line(text, line, script);
    if (!reason.empty()) {
      *error_message = path + ":" + std::to_string(line) + ": " + reason + " '" + text + "'";
      return false;
    }
  }
  if (in.bad()) {
    *error_message = "cannot read the script '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace
