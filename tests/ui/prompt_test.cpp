/*
 * Feeds queued keys to the text field, the yes/no question and the wait for space, then checks the
 * results, the screen cells and how many keys were left unread. Each test installs its own KeyFeed
 * before calling the prompt, and TearDown removes it. A prompt that reads past its last key leaves
 * with ScriptEnded, which fails a test unless it expects that. The line-end and number helpers at
 * the end are tested without a screen or keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/screen/gr.h"
#include "platform/keycodes.h"
#include "platform/kit/mplus.h"
#include "support/key_feed.h"
#include "support/scenario.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"

namespace {

std::vector<uint16_t> keys_of(const std::string& text) {
  std::vector<uint16_t> keys;
  // Going through unsigned char keeps a character above 127 from being passed on as a negative
  // number.
  for (unsigned char c : text) keys.push_back(bios_key_for_char(c));
  return keys;
}

class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gr_reset();
    mplus_reset();
    gr_set_video_mode(18);
    screen_layout_for_mode(18, &screen_layout);
  }
  void TearDown() override { platform_set_backend(nullptr); }
};

// One run of the field: the keys typed, the longest text allowed, and the three results expected,
// namely cells, stored text and status.
struct FieldCase {
  const char* name;
  std::vector<uint16_t> keys;
  int max_length;
  const char* shown;  // the field's cells afterwards
  const char* destination;
  int16_t status;
};

class TextFieldTest : public PromptTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(TextFieldTest, ShowsStoresAndEndsAsTyped) {
  const FieldCase& c = GetParam();
  KeyFeed feed(c.keys);
  platform_set_backend(&feed);
  gr_set_text_position(3, 10);
  // The old text and the status of -1 are values no case expects, so a field that failed to store
  // its results would be noticed.
  char destination[81] = "untouched";
  int16_t status = -1;
  read_text_field(&status, destination, static_cast<int16_t>(c.max_length));
  EXPECT_EQ(status, c.status);
  EXPECT_STREQ(destination, c.destination);
  // All max_length cells are compared, so the blanks in a case's shown text prove that the waiting
  // underscores were cleared when the field ended.
  EXPECT_EQ(screen_text(3, 10, c.max_length), c.shown);
  // The key that ends the field is the last in each list; a field that ended early would leave
  // keys behind.
  EXPECT_EQ(feed.left(), 0u);
}

// Takes a by value, so the caller's list is unchanged; it adds keys that have no character to text
// made by keys_of.
std::vector<uint16_t> plus(std::vector<uint16_t> a, std::initializer_list<uint16_t> b) {
  a.insert(a.end(), b);
  return a;
}

// In FullFieldTakesBackspace, A to E fill the five cells, X is dropped, backspace removes E and Z
// takes its place, giving ABCDZ. The arrow, function key and Escape cases show that the typed text
// is stored whichever key ends the field.
INSTANTIATE_TEST_SUITE_P(
    Keys, TextFieldTest,
    ::testing::Values(
        FieldCase{"BackspaceInTheMiddle", {'A', 'B', KEY_BACKSPACE, 'C', KEY_ENTER}, 5, "AC   ", "AC", FIELD_ENTER},
        FieldCase{"FullFieldIgnoresLetters", plus(keys_of("ABCDEF"), {KEY_ENTER}), 5, "ABCDE", "ABCDE", FIELD_ENTER},
        FieldCase{"FullFieldTakesBackspace", plus(keys_of("ABCDEX"), {KEY_BACKSPACE, 'Z', KEY_ENTER}), 5, "ABCDZ",
                  "ABCDZ", FIELD_ENTER},
        FieldCase{"UpKeepsTheText", {'r', '1', KEY_UP}, 10, "r1        ", "r1", FIELD_UP},
        FieldCase{"RightArrow", {'7', KEY_RIGHT}, 2, "7 ", "7", FIELD_RIGHT},
        FieldCase{"DownArrow", {KEY_DOWN}, 2, "  ", "", FIELD_DOWN},
        FieldCase{"LeftArrow", {'x', KEY_LEFT}, 1, "x", "x", FIELD_LEFT},
        FieldCase{"OtherExtendedKeyEndsLikeEnter", {'4', KEY_F1}, 4, "4   ", "4", FIELD_ENTER},
        FieldCase{"EscapeWithNothingTyped", {KEY_ESC}, 8, "        ", "", FIELD_ESCAPE},
        FieldCase{"EscapeKeepsWhatWasTyped", {'a', 'b', KEY_ESC}, 8, "ab      ", "ab", FIELD_ESCAPE},
        FieldCase{"BackspaceOnEmptyFieldDoesNothing", {KEY_BACKSPACE, KEY_BACKSPACE, 'Q', KEY_ENTER}, 3, "Q  ", "Q",
                  FIELD_ENTER}),
    [](const auto& info) { return std::string(info.param.name); });

// With no ending key the queue runs out after 'A', which freezes the field as it looks during
// input: one letter and four underscores.
TEST_F(PromptTest, FieldShowsUnderscoresWhileWaiting) {
  KeyFeed feed({'A'});
  platform_set_backend(&feed);
  gr_set_text_position(5, 1);
  char destination[16];
  int16_t status;
  EXPECT_THROW(read_text_field(&status, destination, 5), ScriptEnded);
  EXPECT_EQ(screen_text(5, 1, 5), "A____");
}

TEST_F(PromptTest, YesNoIgnoresEverythingElse) {
  // Alt+keypad-plus has the scan code of 'N'; it must not count as an answer.
  KeyFeed yes({KEY_ENTER, KEY_ESC, 'x', 0x4E00, 'y'});
  platform_set_backend(&yes);
  EXPECT_EQ(ask_yes_no(), 1);
  // A second feed replaces the first, so this question starts with fresh keys; the upper-case
  // letter counts too.
  KeyFeed no({KEY_SPACE, 'N'});
  platform_set_backend(&no);
  EXPECT_EQ(ask_yes_no(), 0);
}

// The 'b' queued after the space must still be there, which shows that the wait stops at the space
// and reads nothing ahead.
TEST_F(PromptTest, WaitForSpaceDiscardsOtherKeys) {
  KeyFeed feed({'a', KEY_ENTER, KEY_ESC, KEY_SPACE, 'b'});
  platform_set_backend(&feed);
  wait_for_space();
  EXPECT_EQ(feed.left(), 1u);
}

// The text is cut in its own buffer, hence the arrays instead of string literals. The cases are a
// carriage return first, a line feed at the very start, and no line end at all.
TEST(PromptText, StripLineEndCutsAtTheFirstLineEnd) {
  char crlf[] = "AB\r\nCD";
  strip_line_end(crlf);
  EXPECT_STREQ(crlf, "AB");
  char lf[] = "\nX";
  strip_line_end(lf);
  EXPECT_STREQ(lf, "");
  char plain[] = "plain";
  strip_line_end(plain);
  EXPECT_STREQ(plain, "plain");
}

// Text after the number is ignored and text without one gives 0. The words nan and inf and the
// hexadecimal form, which strtod would accept, must not get through: "0x10" stops after its first
// 0.
TEST(PromptText, FieldNumbersTakeOnlyALeadingDecimal) {
  struct {
    const char* text;
    float value;
  } cases[] = {{"2.5", 2.5f}, {"0.25", 0.25f}, {"-0.5", -0.5f}, {"1e1", 10.0f}, {" 0.5x", 0.5f},
               {"abc", 0.0f}, {"", 0.0f},     {".", 0.0f},     {"nan", 0.0f},  {"inf", 0.0f}, {"0x10", 0.0f}};
  for (const auto& c : cases) EXPECT_EQ(field_to_real(c.text), c.value) << c.text;
  EXPECT_EQ(field_to_int("14"), 14);
  EXPECT_EQ(field_to_int("x"), 0);
}

}  // namespace
