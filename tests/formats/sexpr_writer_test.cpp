/*
 * Checks that the s-expression writer yields KiCad text exactly: nested opens and closes must
 * return to depth 0, lengths must print as millimetres, and strings must come out quoted and
 * escaped.
 */
#include "formats/sexpr_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(SexprWriter, ListsOpenWhereTheyAreToldAndCloseThemselves) {
  SexprWriter w;
  sexpr_open(&w, "export");
  sexpr_string_list(&w, "version", "E");
  sexpr_open(&w, "nets", SexprPlace::NEW_LINE);
  sexpr_open(&w, "net", SexprPlace::NEW_LINE);
  // Lengths are whole numbers at 10000 to the millimetre, so 127000 prints as 12.7 and -3175 as
  // -0.3175.
  sexpr_point(&w, "at", 127000, -3175);
  sexpr_string_list(&w, "type", "KiCad", SexprPlace::GLUED);
  sexpr_close(&w);
  sexpr_close(&w);
  sexpr_close_on_new_line(&w);
  EXPECT_EQ(w.depth, 0);
  EXPECT_EQ(sexpr_finish(&w), "(export (version \"E\")\n  (nets\n    (net (at 12.7 -0.3175)(type \"KiCad\")))\n)\n");
}

TEST(SexprWriter, MillimetresKeepEveryDigitAndNoTrailingZero) {
  struct Case {
    SexprLength length;
    const char* text;
  } cases[] = {{0, "0"}, {10000, "1"}, {127000, "12.7"}, {-3175, "-0.3175"}, {1, "0.0001"}, {-10000, "-1"},
               {254000000, "25400"}};
  for (const Case& c : cases) EXPECT_EQ(sexpr_mm_text(c.length), c.text) << c.length;
}

TEST(SexprWriter, StringsAreEscapedAndMadeUtf8) {
  SexprWriter w;
  sexpr_open(&w, "name");
  // The lone E9 byte becomes the pair C3 A9, while a pair already in UTF-8 passes unchanged.
  sexpr_string(&w, std::string("a\"b\\c\td\xE9") + "\xC3\xA9");
  sexpr_close(&w);
  EXPECT_EQ(sexpr_finish(&w), "(name \"a\\\"b\\\\c d\xC3\xA9\xC3\xA9\")\n");
}

}  // namespace
