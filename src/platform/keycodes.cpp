/*
 * Builds and reads 16-bit key codes with a scan code in the high byte and a character in the low
 * byte. The character, Alt and Ctrl conversions share one letter table, indexed from 'a', and the
 * reverse lookup searches that same table, so a changed entry alters both directions together.
 */
#include "platform/keycodes.h"

#include <cctype>

namespace {

// US keyboard scan codes of the letters, 'a' to 'z'.
constexpr uint8_t LETTER_SCAN[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

struct CharScan {
  char c;
  uint8_t scan;
};

// Digits and punctuation, unshifted and shifted on the same key.
constexpr CharScan SYMBOL_SCAN[] = {
    {'1', 0x02}, {'!', 0x02}, {'2', 0x03}, {'@', 0x03}, {'3', 0x04}, {'#', 0x04},
    {'4', 0x05}, {'$', 0x05}, {'5', 0x06}, {'%', 0x06}, {'6', 0x07}, {'^', 0x07},
    {'7', 0x08}, {'&', 0x08}, {'8', 0x09}, {'*', 0x09}, {'9', 0x0A}, {'(', 0x0A},
    {'0', 0x0B}, {')', 0x0B}, {'-', 0x0C}, {'_', 0x0C}, {'=', 0x0D}, {'+', 0x0D},
    {'[', 0x1A}, {'{', 0x1A}, {']', 0x1B}, {'}', 0x1B}, {';', 0x27}, {':', 0x27},
    {'\'', 0x28}, {'"', 0x28}, {'`', 0x29}, {'~', 0x29}, {'\\', 0x2B}, {'|', 0x2B},
    {',', 0x33}, {'<', 0x33}, {'.', 0x34}, {'>', 0x34}, {'/', 0x35}, {'?', 0x35},
    {' ', 0x39},
};

uint16_t code(uint8_t scan, unsigned char ascii) { return static_cast<uint16_t>((scan << 8) | ascii); }

}  // namespace

// The named control keys come before the Ctrl+letter range, which overlaps them: 8 gives
// Backspace, not Ctrl+H.
uint16_t bios_key_for_char(unsigned char c) {
  switch (c) {
    case CHAR_BACKSPACE: return KEY_BACKSPACE;
    case 9: return KEY_TAB;
    case 10: return code(0x1C, 10);  // Ctrl+Enter
    case CHAR_ENTER: return KEY_ENTER;
    case CHAR_ESCAPE: return KEY_ESC;
    case 127: return code(0x0E, 127);  // Ctrl+Backspace
    default: break;
  }
  if (c >= 'a' && c <= 'z') return code(LETTER_SCAN[c - 'a'], c);
  if (c >= 'A' && c <= 'Z') return code(LETTER_SCAN[c - 'A'], c);
  // Codes 8, 9, 10 and 13 have already returned above. For example, 3 takes the entry of 'c' and
  // gives 0x2E03.
  if (c >= 1 && c <= 26) return code(LETTER_SCAN[c - 1], c);  // Ctrl+letter
  for (const CharScan& s : SYMBOL_SCAN) {
    if (static_cast<unsigned char>(s.c) == c) return code(s.scan, c);
  }
  // No key of its own (typed with Alt and the keypad): scan code 0.
  return c;
}

uint16_t bios_key_for_alt_letter(char letter) {
  int l = std::tolower(static_cast<unsigned char>(letter));
  if (l < 'a' || l > 'z') return 0;
  return code(LETTER_SCAN[l - 'a'], 0);
}

uint16_t bios_key_for_ctrl_letter(char letter) {
  int l = std::tolower(static_cast<unsigned char>(letter));
  if (l < 'a' || l > 'z') return 0;
  return code(LETTER_SCAN[l - 'a'], static_cast<unsigned char>(l - 'a' + 1));
}

// A non-zero low byte means an ordinary character, so 0 comes back at once. 0x2D00 gives 'X';
// 0x4800 matches no letter and gives 0.
char alt_letter_for_key(uint16_t key) {
  if ((key & 0xFF) != 0) return 0;
  uint8_t scan = static_cast<uint8_t>(key >> 8);
  for (int i = 0; i < 26; ++i) {
    if (LETTER_SCAN[i] == scan) return static_cast<char>('A' + i);
  }
  return 0;
}
