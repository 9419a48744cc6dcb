// BIOS key codes: ASCII in the low byte, scan code in the high byte.
// Extended keys and Alt+letter have 0 in the low byte.
#pragma once
#include <cstdint>

constexpr uint16_t KEY_ENTER = 0x1C0D;
constexpr uint16_t KEY_ESC = 0x011B;
constexpr uint16_t KEY_SPACE = 0x3920;
constexpr uint16_t KEY_BACKSPACE = 0x0E08;
constexpr uint16_t KEY_TAB = 0x0F09;
constexpr uint16_t KEY_UP = 0x4800;
constexpr uint16_t KEY_DOWN = 0x5000;
constexpr uint16_t KEY_LEFT = 0x4B00;
constexpr uint16_t KEY_RIGHT = 0x4D00;
constexpr uint16_t KEY_HOME = 0x4700;
constexpr uint16_t KEY_END = 0x4F00;
constexpr uint16_t KEY_PGUP = 0x4900;
constexpr uint16_t KEY_PGDN = 0x5100;
constexpr uint16_t KEY_INS = 0x5200;
constexpr uint16_t KEY_DEL = 0x5300;
constexpr uint16_t KEY_F1 = 0x3B00;  // F1..F10 are 0x3B00..0x4400
constexpr uint16_t KEY_ALT_X = 0x2D00;

// The character half (low byte) of the keys the commands' key readers
// compare with.
constexpr int CHAR_BACKSPACE = KEY_BACKSPACE & 0xFF;
constexpr int CHAR_ENTER = KEY_ENTER & 0xFF;
constexpr int CHAR_ESCAPE = KEY_ESC & 0xFF;

// The key code a printable ASCII character (or a control character such as
// Enter, Backspace, Escape, Tab) produces on a US keyboard.
uint16_t bios_key_for_char(unsigned char c);
// Alt plus a letter (either case): 0 in the low byte, the letter's scan code above.
uint16_t bios_key_for_alt_letter(char letter);
// Ctrl plus a letter (either case): the control code 1 to 26 in the low byte,
// the letter's scan code above (Ctrl+H is not Backspace, nor Ctrl+M Enter).
uint16_t bios_key_for_ctrl_letter(char letter);
// The letter whose Alt combination gives this code, or 0.
char alt_letter_for_key(uint16_t key);
