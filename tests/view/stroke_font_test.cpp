// The stroke font: the glyph table, the character map and how one
// character is drawn (plain and overbarred).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/screen/gr.h"
#include "view/stroke_font.h"
#include "view/view.h"

namespace {

// One expected glyph: how many slots it uses and those slots written out as text. Coordinates are
// hundredths of the character size, with y growing downwards, so (80,90) at size 1 lies 0.8 right
// and 0.9 down from the cell's corner. The count must agree with the pairs in the text, because
// end_points prints exactly that many slots and the two strings are compared whole.
struct GlyphRow {
  int strokes;
  const char* end_points;  // "(x1,y1)-(x2,y2)" in slot order, blank-separated
};

// Glyphs 0 to 43.
const GlyphRow GLYPH_TABLE[GLYPH_COUNT] = {
    {9, "(60,0)-(80,22) (20,0)-(60,0) (0,22)-(20,0) (0,22)-(0,67) (0,67)-(20,90) (20,90)-(60,90) (80,67)-(60,90) (80,22)-(80,67) (0,90)-(80,0)"},
    {3, "(40,0)-(40,90) (12,90)-(68,90) (40,0)-(20,22)"},
    {5, "(0,22)-(20,0) (20,0)-(60,0) (60,0)-(80,22) (0,90)-(80,90) (80,22)-(0,90)"},
    {9, "(0,22)-(20,0) (20,0)-(60,0) (60,0)-(80,22) (80,22)-(60,45) (60,45)-(80,67) (80,67)-(60,90) (20,90)-(60,90) (0,67)-(20,90) (40,45)-(60,45)"},
    {3, "(60,0)-(60,90) (0,45)-(64,45) (60,0)-(0,45)"},
    {7, "(0,67)-(20,90) (20,90)-(60,90) (80,67)-(60,90) (60,45)-(80,67) (0,45)-(60,45) (0,45)-(0,0) (0,0)-(80,0)"},
    {10, "(60,0)-(80,22) (20,0)-(60,0) (0,22)-(20,0) (0,22)-(0,67) (0,67)-(20,90) (20,90)-(60,90) (80,67)-(60,90) (60,45)-(80,67) (20,45)-(60,45) (20,45)-(0,67)"},
    {3, "(0,0)-(80,0) (80,0)-(0,90) (28,45)-(52,45)"},
    {11, "(0,22)-(20,0) (20,0)-(60,0) (60,0)-(80,22) (80,22)-(60,45) (60,45)-(80,67) (80,67)-(60,90) (0,67)-(20,90) (20,90)-(60,90) (20,45)-(60,45) (0,22)-(20,45) (20,45)-(0,67)"},
    {7, "(20,45)-(60,45) (0,22)-(20,45) (0,22)-(20,0) (20,0)-(60,0) (60,0)-(80,22) (80,22)-(60,45) (60,45)-(20,90)"},
    {6, "(0,90)-(0,22) (0,22)-(20,0) (20,0)-(60,0) (60,0)-(80,22) (80,22)-(80,90) (0,45)-(80,45)"},
    {8, "(60,0)-(80,22) (80,22)-(60,45) (60,45)-(80,67) (80,67)-(60,90) (60,90)-(0,90) (0,0)-(0,90) (0,0)-(60,0) (0,45)-(60,45)"},
    {7, "(60,0)-(80,22) (20,0)-(60,0) (0,22)-(20,0) (0,22)-(0,67) (0,67)-(20,90) (20,90)-(60,90) (80,67)-(60,90)"},
    {6, "(0,0)-(0,90) (0,0)-(60,0) (60,0)-(80,22) (80,67)-(60,90) (60,90)-(0,90) (80,22)-(80,67)"},
    {4, "(0,0)-(0,90) (0,45)-(60,45) (0,0)-(80,0) (0,90)-(80,90)"},
    {3, "(0,0)-(80,0) (0,0)-(0,90) (0,45)-(60,45)"},
    {8, "(60,0)-(80,22) (20,0)-(60,0) (0,22)-(20,0) (0,22)-(0,60) (0,67)-(20,90) (20,90)-(60,90) (80,67)-(60,90) (40,67)-(80,67)"},
    {3, "(0,0)-(0,90) (0,45)-(80,45) (80,0)-(80,90)"},
    {3, "(40,0)-(40,90) (0,0)-(80,0) (0,90)-(80,90)"},
    {4, "(0,67)-(20,90) (20,90)-(60,90) (80,67)-(60,90) (80,0)-(80,67)"},
    {3, "(0,0)-(0,90) (0,45)-(80,0) (0,45)-(80,90)"},
    {2, "(0,0)-(0,90) (0,90)-(80,90)"},
    {4, "(0,0)-(0,90) (80,0)-(80,90) (0,0)-(40,45) (40,45)-(80,0)"},
    {3, "(0,0)-(0,90) (80,0)-(80,90) (0,0)-(80,90)"},
    {8, "(60,0)-(80,22) (20,0)-(60,0) (0,22)-(20,0) (0,22)-(0,67) (0,67)-(20,90) (20,90)-(60,90) (80,67)-(60,90) (80,22)-(80,67)"},
    {5, "(0,0)-(0,90) (0,0)-(60,0) (0,45)-(60,45) (60,0)-(80,22) (80,22)-(60,45)"},
    {9, "(60,0)-(80,22) (20,0)-(60,0) (0,22)-(20,0) (0,22)-(0,67) (0,67)-(20,90) (20,90)-(60,90) (80,67)-(60,90) (80,22)-(80,67) (60,67)-(80,90)"},
    {6, "(0,0)-(0,90) (0,0)-(60,0) (0,45)-(60,45) (60,0)-(80,22) (80,22)-(60,45) (40,45)-(80,90)"},
    {9, "(60,0)-(80,22) (20,0)-(60,0) (0,22)-(20,0) (0,22)-(20,45) (20,45)-(60,45) (60,45)-(80,67) (80,67)-(60,90) (20,90)-(60,90) (0,67)-(20,90)"},
    {2, "(0,0)-(80,0) (40,0)-(40,90)"},
    {5, "(0,0)-(0,67) (0,67)-(20,90) (20,90)-(60,90) (60,90)-(80,67) (80,67)-(80,0)"},
    {2, "(0,0)-(40,90) (40,90)-(80,0)"},
    {4, "(0,0)-(0,90) (80,0)-(80,90) (0,90)-(40,45) (40,45)-(80,90)"},
    {2, "(0,0)-(80,90) (0,90)-(80,0)"},
    {3, "(0,0)-(40,45) (40,45)-(80,0) (40,45)-(40,90)"},
    {3, "(0,90)-(80,0) (0,0)-(80,0) (0,90)-(80,90)"},
    {2, "(40,22)-(40,67) (20,45)-(60,45)"},
    {1, "(20,45)-(60,45)"},
    {0, ""},
    {1, "(80,0)-(0,90)"},
    {3, "(0,0)-(80,90) (0,90)-(80,0) (0,45)-(80,45)"},
    {4, "(36,90)-(44,90) (44,90)-(44,82) (44,82)-(36,82) (36,82)-(36,90)"},
    {3, "(50,0)-(80,0) (80,0)-(80,90) (80,90)-(50,90)"},
    {3, "(30,0)-(0,0) (0,0)-(0,90) (0,90)-(30,90)"},
};

// Prints the first count slots of a built glyph in the notation of GLYPH_TABLE. The blank goes
// before every stroke but the first, so the result has no trailing blank, and a count of 0 gives
// the empty text that glyph 38 expects. Slot order and the direction of each stroke both matter to
// the comparison.
std::string end_points(int glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const Stroke& s = stroke_font.glyphs[glyph][i];
    char one[32];
    std::snprintf(one, sizeof one, "%s(%d,%d)-(%d,%d)", i ? " " : "", s.x1, s.y1, s.x2, s.y2);
    text += one;
  }
  return text;
}

// Checks the used slots as text and requires the remaining ones, up to STROKE_SLOTS, to be all
// zero. A stroke too many in the font therefore shows up even though end_points stops at the row's
// count.
TEST(StrokeFont, EveryGlyphHasItsStrokesAndNothingAfterThem) {
  build_stroke_font();
  for (int g = 0; g < GLYPH_COUNT; ++g) {
    const GlyphRow& row = GLYPH_TABLE[g];
    EXPECT_EQ(end_points(g, row.strokes), row.end_points) << "glyph " << g;
    for (int i = row.strokes; i < STROKE_SLOTS; ++i) {
      const Stroke& s = stroke_font.glyphs[g][i];
      EXPECT_TRUE(s.x1 == 0 && s.y1 == 0 && s.x2 == 0 && s.y2 == 0) << "glyph " << g << " slot " << i;
    }
  }
}

// Every character's strokes in the world, plain and overbarred, at sizes
// and places whose sums round: each end is the font's double arithmetic
// rounded once to a float, in slot order, the bar last.
TEST(StrokeFont, WorldStrokesAreTheFontsArithmeticRoundedOnce) {
  // The expected strokes below are computed from stroke_font itself, so the table has to be built
  // before the loops and not just before char_strokes.
  build_stroke_font();
  // 0.1, 0.17 and 1/3 have no exact float value, so the products carry rounding. Near 1e6
  // neighbouring floats are 0.0625 apart, so there the ends of small characters are rounded
  // heavily when narrowed.
  const float sizes[] = {0.1f, 0.17f, 1.0f / 3, 100000.0f};
  const float places[][2] = {{0.0f, 0.0f}, {12.345f, -7.89f}, {1e6f + 0.5f, 3.3f}};
  for (int c = 0; c < 256; ++c)
    for (float size : sizes)
      for (const auto& at : places) {
        const float x = at[0], y = at[1];
        int16_t glyph, last;
        glyph_for_char(static_cast<unsigned char>(c & 0x7F), &glyph, &last);
        std::vector<WorldStroke> expected;
        const bool bar = c & 0x80;
        // The drop below the bar is narrowed to float before it is added to y; keeping it in
        // double could change the last bit of the expected ends. Only the vertical part of a
        // barred glyph is scaled by 0.9: at size 1 a y of 90 becomes 0.1 + 0.9 * 0.9 = 0.91.
        const float d = size * 0.1;
        // For a blank or unmapped character last is -1, so nothing is added here and only a
        // possible bar remains.
        for (int i = 0; i <= last; ++i) {
          const Stroke& k = stroke_font.glyphs[glyph][i];
          if (!bar)
            expected.push_back({static_cast<float>(x + k.x1 * 0.01 * size), static_cast<float>(y + k.y1 * 0.01 * size),
                                static_cast<float>(x + k.x2 * 0.01 * size), static_cast<float>(y + k.y2 * 0.01 * size)});
          else
            expected.push_back({static_cast<float>(x + k.x1 * 0.01 * size),
                                static_cast<float>(y + d + k.y1 * 0.01 * size * 0.9),
                                static_cast<float>(x + k.x2 * 0.01 * size),
                                static_cast<float>(y + d + k.y2 * 0.01 * size * 0.9)});
        }
        // The bar spans the full cell width, size, while the glyph below it reaches only 0.8 of
        // it.
        if (bar) expected.push_back({x, y, x + size, y});
        // The array has to hold the longest glyph and its bar: 8 has eleven strokes, so twelve
        // with bit 7 set.
        WorldStroke got[CHAR_STROKES_MAX];
        const int n = char_strokes(static_cast<unsigned char>(c), size, x, y, got);
        // This has to stop the test on a mismatch, because the loop below indexes expected with n.
        ASSERT_EQ(n, static_cast<int>(expected.size())) << c;
        for (int i = 0; i < n; ++i) {
          // Compared for exact equality, since a tolerance would hide a second rounding on the way
          // to float.
          ASSERT_EQ(got[i].x1, expected[i].x1) << c << " " << i;
          ASSERT_EQ(got[i].y1, expected[i].y1) << c << " " << i;
          ASSERT_EQ(got[i].x2, expected[i].x2) << c << " " << i;
          ASSERT_EQ(got[i].y2, expected[i].y2) << c << " " << i;
        }
      }
}

// last is an index, not a count: 8 has eleven strokes and gives 10, while a character without
// strokes gives -1 and the empty glyph 38. Several characters may share a glyph, as ',' and '.'
// do.
TEST(StrokeFont, CharacterMapGivesGlyphAndLastStroke) {
  build_stroke_font();
  struct Case {
    unsigned char c;
    int glyph, last;
  } cases[] = {
      {'0', 0, 8},   {'9', 9, 6},   {'A', 10, 5},  {'a', 10, 5},  {'Z', 35, 2},  {'z', 35, 2},
      {'+', 36, 1},  {'-', 37, 0},  {'/', 39, 0},  {'*', 40, 2},  {',', 41, 3},  {'.', 41, 3},
      {')', 42, 2},  {']', 42, 2},  {'(', 43, 2},  {'[', 43, 2},  {' ', 38, -1}, {'=', 38, -1},
      {'#', 38, -1}, {'_', 38, -1}, {0x7F, 38, -1}, {'8', 8, 10},
      // Bit 7 is cleared before the map.
      {'A' | 0x80, 10, 5}, {'0' | 0x80, 0, 8}, {' ' | 0x80, 38, -1},
  };
  for (const Case& c : cases) {
    // No case expects -5, so an output that glyph_for_char fails to write is noticed.
    int16_t glyph = -5, last = -5;
    glyph_for_char(c.c, &glyph, &last);
    EXPECT_EQ(glyph, c.glyph) << "character " << int(c.c);
    EXPECT_EQ(last, c.last) << "character " << int(c.c);
  }
}

// Character geometry at 100 pixels per unit, origin (0, 0), on the bare screen.
class CharacterPixels : public ::testing::Test {
 protected:
  // At 100 pixels per unit a character of size 1 drawn at (0, 0) has its font coordinates as pixel
  // coordinates, which is why the expectations below can be read straight from GLYPH_TABLE.
  void SetUp() override {
    gr_reset();
    ASSERT_NE(gr_set_video_mode(18), 0);
    build_stroke_font();
    view_window = {0.0f, 0.0f, 100.0f, 100.0f};
  }
  void TearDown() override { gr_reset(); }

  // Bounding box and number of the pixels found. It starts inverted, so the first pixel sets all
  // four sides; with a count of 0 the sides mean nothing.
  struct Extent {
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1, count = 0;
  };
  // Scans a rectangle of absolute screen pixels, both corners included, for colour 3, the colour
  // in which these tests draw.
  static Extent lit(int x1, int y1, int x2, int y2) {
    Extent e;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (gr_get_pixel_abs(x, y) == 3) {
          e.x1 = std::min(e.x1, x), e.y1 = std::min(e.y1, y);
          e.x2 = std::max(e.x2, x), e.y2 = std::max(e.y2, y);
          ++e.count;
        }
    return e;
  }
};

// The bar covers columns 0 to 100 of row 0, hence 101 pixels. The glyph's rows run from 10 + 0 *
// 0.9 = 10 to 10 + 90 * 0.9 = 91, leaving rows 1 to 9 empty, and its width stays 80.
TEST_F(CharacterPixels, OverbarRunsAlongTheTopAndTheGlyphIsSqueezedBelowIt) {
  draw_char('A' | 0x80, 1.0f, 0.0f, 0.0f, 3);
  Extent bar = lit(0, 0, 200, 0);
  EXPECT_EQ(bar.x1, 0);
  EXPECT_EQ(bar.x2, 100);
  EXPECT_EQ(bar.count, 101);
  EXPECT_EQ(lit(0, 1, 200, 9).count, 0);
  Extent glyph = lit(0, 1, 200, 200);
  EXPECT_EQ(glyph.y1, 10);
  EXPECT_EQ(glyph.y2, 91);
  EXPECT_EQ(glyph.x1, 0);
  EXPECT_EQ(glyph.x2, 80);
}

TEST_F(CharacterPixels, PlainCharacterFillsEightyByNinetyOfTheCell) {
  draw_char('H', 1.0f, 0.0f, 0.0f, 3);
  Extent e = lit(0, 0, 200, 200);
  EXPECT_EQ(e.x1, 0);
  EXPECT_EQ(e.y1, 0);
  EXPECT_EQ(e.x2, 80);
  EXPECT_EQ(e.y2, 90);
  // Lower case is drawn as upper case; blanks and unmapped characters draw
  // nothing, an overbarred blank only its bar.
  gr_set_video_mode(18);
  draw_char('h', 1.0f, 0.0f, 0.0f, 3);
  EXPECT_EQ(lit(0, 0, 200, 200).count, e.count);
  // Setting the mode again gives an empty screen; without it the H drawn before would be counted
  // in the check for nothing.
  gr_set_video_mode(18);
  for (unsigned char c : {' ', '=', '#'}) draw_char(c, 1.0f, 0.0f, 0.0f, 3);
  EXPECT_EQ(lit(0, 0, 639, 479).count, 0);
  draw_char(' ' | 0x80, 1.0f, 0.0f, 0.0f, 3);
  EXPECT_EQ(lit(0, 0, 639, 479).count, 101);
}

// At 79 pixels per unit A ends at 0.8 * 79 = 63.2 and B starts at column 79, so columns 64 to 78
// are the gap. Drawn vertically, A ends at row 71 and B starts at row 79, which leaves rows 72 to
// 78 empty. Note that draw_text_world takes the position before the text and size, while draw_char
// takes the size first.
TEST_F(CharacterPixels, TextAdvancesOneCellPerCharacter) {
  view_window = {0.0f, 0.0f, 79.0f, 79.0f};
  draw_text_world(0.0f, 0.0f, "AB", 1.0f, 1, 3);
  Extent e = lit(0, 0, 639, 479);
  EXPECT_EQ(e.x1, 0);
  EXPECT_EQ(e.y1, 0);
  EXPECT_EQ(e.x2, 142);  // 1.8 units
  EXPECT_EQ(e.y2, 71);   // 0.9 units
  // B's first column is its cell's left edge, 1.0 unit in; nothing between.
  EXPECT_EQ(lit(64, 0, 78, 79).count, 0);
  EXPECT_GT(lit(79, 0, 79, 79).count, 0);

  gr_set_video_mode(18);
  draw_text_world(1.0f, 0.0f, "AB", 1.0f, 0, 3);  // vertical: B below A
  e = lit(0, 0, 639, 479);
  EXPECT_EQ(e.x1, 79);
  EXPECT_EQ(e.x2, 142);
  EXPECT_EQ(e.y2, 150);  // 1.9 units
  EXPECT_EQ(lit(0, 72, 639, 78).count, 0);
}

// Small characters come from masks kept by their shape and are drawn again
// at other places and zooms from the same mask: each must set exactly the
// pixels of its strokes drawn one by one, wherever it lies, cut by the
// viewport's edges too.
TEST_F(CharacterPixels, SmallCharactersSetThePixelsOfTheirStrokesOneByOne) {
  // The fixed seed repeats the same trials on each run, so a reported trial number can be
  // reproduced.
  std::mt19937 random(11);
  // Places from -0.3 to 2.2 units at 40 to 160 pixels per unit reach from -48 to 352 pixels, past
  // both sides of the viewport. Sizes run from below a tenth of a pixel to about 19 pixels.
  std::uniform_real_distribution<float> place(-0.3f, 2.2f), size_of(0.002f, 0.12f), scale_of(40.0f, 160.0f);
  const char chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-/*,)( ";
  // Taken once, before the mode is set again in the loop, so the copies below rely on the pixel
  // buffer staying in place.
  const GrScreen screen = gr_screen();
  for (int trial = 0; trial < 6000; ++trial) {
    // The 44 characters and the step of 9 for the bar have no common factor, so every character
    // also comes up overbarred, once in each 396 trials.
    const unsigned char c = static_cast<unsigned char>(chars[trial % (sizeof chars - 1)] | (trial % 9 == 0 ? 0x80 : 0));
    const float size = size_of(random), x = place(random), y = place(random);
    // Chosen outside the pass loop, so that both passes draw under the same view. The two scales
    // are drawn separately, so characters are also stretched unevenly.
    view_window = {0.0f, 0.0f, scale_of(random), scale_of(random)};
    std::vector<uint8_t> drawn[2];
    for (int pass = 0; pass < 2; ++pass) {
      gr_set_video_mode(18);
      gr_set_viewport(3, 5, 200, 190);  // corners run past every edge
      // Pass 0 is the reference, made of single lines from char_strokes; pass 1 is the character
      // as draw_char sets it.
      if (pass == 0) {
        WorldStroke strokes[CHAR_STROKES_MAX];
        const int n = char_strokes(c, size, x, y, strokes);
        for (int i = 0; i < n; ++i) draw_line_world(strokes[i].x1, strokes[i].y1, strokes[i].x2, strokes[i].y2, 0, 3);
      } else {
        draw_char(c, size, x, y, 3);
      }
      // Copies the whole screen and not just the viewport, so a pixel set outside the clipping
      // edges also makes the passes differ.
      drawn[pass].assign(screen.pixels, screen.pixels + screen.width * screen.height);
    }
    ASSERT_EQ(drawn[1], drawn[0]) << "trial " << trial << " character " << int(c) << " size " << size;
  }
}

// A character far beyond any pixel (here one a thousand million units off,
// and a text of size 100000) takes the general path, and what of it reaches the
// screen is drawn there; the fast path never converts a position it cannot
// hold (the sanitizer build stops on that).
TEST_F(CharacterPixels, CharactersFarBeyondThePixelsAreDrawnSafely) {
  // At this scale 1e9 units are 7.9e10 pixels, more than a 32-bit integer holds. The large E ends
  // millions of pixels away, but its top and left strokes start at (0, 0) and run along the
  // screen's edges, so some of it must show.
  view_window = {0.0f, 0.0f, 79.0f, 79.0f};
  draw_text_world(1e9f, 1.0f, "A", 1.0f, 1, 3);
  EXPECT_EQ(lit(0, 0, 639, 479).count, 0);
  draw_text_world(0.0f, 0.0f, "E", 100000.0f, 1, 3);
  EXPECT_GT(lit(0, 0, 639, 479).count, 0);
}

}  // namespace
