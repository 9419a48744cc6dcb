// Key codes as a US keyboard gives them: ASCII low, scan code high.
#include <gtest/gtest.h>

#include "platform/keycodes.h"

namespace {

TEST(KeyCodes, CharactersGiveTheirKeysCode) {
  struct Case {
    unsigned char c;
    uint16_t code;
  } cases[] = {
      {'a', 0x1E61}, {'A', 0x1E41}, {'x', 0x2D78}, {'z', 0x2C7A}, {'q', 0x1071}, {'m', 0x326D},
      {'1', 0x0231}, {'!', 0x0221}, {'0', 0x0B30}, {')', 0x0B29}, {'-', 0x0C2D}, {'_', 0x0C5F},
      {'.', 0x342E}, {'/', 0x352F}, {'?', 0x353F}, {';', 0x273B}, {'"', 0x2822}, {'\\', 0x2B5C},
      {' ', KEY_SPACE}, {13, KEY_ENTER}, {27, KEY_ESC}, {8, KEY_BACKSPACE}, {9, KEY_TAB},
      {3, 0x2E03},  // Ctrl+C
  };
  for (const Case& c : cases) EXPECT_EQ(bios_key_for_char(c.c), c.code) << int(c.c);
}

TEST(KeyCodes, AltLettersBothWays) {
  EXPECT_EQ(bios_key_for_alt_letter('x'), KEY_ALT_X);
  EXPECT_EQ(bios_key_for_alt_letter('X'), KEY_ALT_X);
  EXPECT_EQ(bios_key_for_alt_letter('f'), 0x2100);
  EXPECT_EQ(bios_key_for_alt_letter('1'), 0);
  for (char l = 'A'; l <= 'Z'; ++l) EXPECT_EQ(alt_letter_for_key(bios_key_for_alt_letter(l)), l);
  // The plain letter, and extended keys without a letter, are no Alt letters.
  for (uint16_t k : {uint16_t(0x2D78), KEY_UP, KEY_F1, KEY_DEL, KEY_ENTER}) EXPECT_EQ(alt_letter_for_key(k), 0) << k;
}

TEST(KeyCodes, CtrlLettersGiveControlCodeAndTheLettersScanCode) {
  struct Case {
    char letter;
    uint16_t code;
  } cases[] = {
      {'a', 0x1E01}, {'Z', 0x2C1A}, {'z', 0x2C1A}, {'y', 0x1519}, {'c', 0x2E03},
      // The four that share their control code with a key of their own.
      {'h', 0x2308}, {'i', 0x1709}, {'j', 0x240A}, {'m', 0x320D},
      {'1', 0}, {'[', 0},
  };
  for (const Case& c : cases) EXPECT_EQ(bios_key_for_ctrl_letter(c.letter), c.code) << c.letter;
  // No control letter reads as an Alt letter.
  for (char l = 'a'; l <= 'z'; ++l) EXPECT_EQ(alt_letter_for_key(bios_key_for_ctrl_letter(l)), 0) << l;
}

}  // namespace
