#include "platform/web/web_input.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/keycodes.h"

namespace {

struct NamedKey {
  const char* name;
  uint16_t code;
};

// Keys without text. The keypad with Num Lock off reports its cursor-block
// names here; with Num Lock on its digits come as text, as on the desktop.
constexpr NamedKey NAMED_KEYS[] = {
    {"Enter", KEY_ENTER},     {"Escape", KEY_ESC},    {"Backspace", KEY_BACKSPACE}, {"Tab", KEY_TAB},
    {"ArrowUp", KEY_UP},      {"ArrowDown", KEY_DOWN}, {"ArrowLeft", KEY_LEFT},      {"ArrowRight", KEY_RIGHT},
    {"Home", KEY_HOME},       {"End", KEY_END},        {"PageUp", KEY_PGUP},         {"PageDown", KEY_PGDN},
    {"Insert", KEY_INS},      {"Delete", KEY_DEL},
};

// The letter a key stands for: its text where that is a letter, else the
// letter of its place on the keyboard (Alt changes the text on some hosts).
char letter_of(const std::string& key, const std::string& code) {
  if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])) && static_cast<unsigned char>(key[0]) < 0x80)
    return static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
  if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char>(code[3] - 'A' + 'a');
  return 0;
}

}  // namespace

uint16_t web_key_code(const std::string& key, const std::string& code, int modifiers) {
  // AltGr types characters; it is not Alt (some hosts report it as Ctrl+Alt).
  bool alt_graph = (modifiers & WEB_ALT_GRAPH) || ((modifiers & WEB_ALT) && (modifiers & WEB_CTRL));
  bool alt = (modifiers & WEB_ALT) && !alt_graph;
  bool ctrl = (modifiers & WEB_CTRL) && !alt_graph;
  char letter = letter_of(key, code);
  if (alt && letter) return bios_key_for_alt_letter(letter);
  // Control letters have no text; the BIOS gave them codes 1 to 26.
  if (ctrl && letter) return bios_key_for_ctrl_letter(letter);
  // Alt+Enter is the window's own key (full screen), never the program's.
  if (alt && key == "Enter") return 0;
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1]))) {
    int n = std::atoi(key.c_str() + 1);
    if (n >= 1 && n <= 10 && (key.size() == 2 || n == 10)) return static_cast<uint16_t>(KEY_F1 + (n - 1) * 0x100);
    return 0;
  }
  for (const NamedKey& named : NAMED_KEYS)
    if (key == named.name) return named.code;
  if (key.size() == 1) {
    unsigned char c = static_cast<unsigned char>(key[0]);
    // The text an Alt combination would type is not a key of its own.
    if (alt || c < 0x20 || c > 0x7E) return 0;
    return bios_key_for_char(c);
  }
  return 0;
}

void web_canvas_to_screen(double px, double py, double shown_w, double shown_h, int screen_w, int screen_h, int* x,
                          int* y) {
  auto map = [](double p, double shown, int size) {
    if (!(shown > 0) || size <= 0) return 0;
    double pixel = std::floor(p * size / shown);
    if (!(pixel >= 0)) return 0;
    if (pixel >= size) return size - 1;
    return static_cast<int>(pixel);
  };
  *x = map(px, shown_w, screen_w);
  *y = map(py, shown_h, screen_h);
}

bool web_key_is_browser_zoom(const std::string& key, int modifiers) {
  if ((modifiers & (WEB_CTRL | WEB_ALT)) != WEB_CTRL) return false;
  return key == "+" || key == "=" || key == "-" || key == "_" || key == "0";
}
