// Modes, text cells and their read-back, the PNG and the screen state.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/screen/gr.h"

namespace {

// Sets a video mode, draws or writes text, and checks the outcome by reading pixels, text cells,
// the state getters or a PNG file back. The tests share the one global screen behind the gr_
// calls, so the fixture resets it before and after each of them. Order matters inside a test:
// colours, positions, windows and write modes persist from call to call, and a successful mode
// change puts the windows, text position, write mode and line style back to their defaults.
class GrScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { gr_reset(); }
  void TearDown() override { gr_reset(); }
};

// Writes straight into the pixel buffer, one byte a pixel, so viewport, colour and write mode play
// no part. A mode must be set first, since the size comes from the current screen.
void fill_screen(int colour) {
  const GrScreen s = gr_screen();
  std::memset(s.pixels, colour, static_cast<size_t>(s.width) * s.height);
}

// A cell that cannot be read shows as '?', so the result has len characters in any case. The same
// colour pointer goes to each read, so the caller sees what the last one stored.
std::string read_text(int row, int col, int len, int* colour = nullptr) {
  std::string text;
  for (int i = 0; i < len; ++i) {
    int c = gr_read_cell(row, col + i, colour);
    text.push_back(c < 0 ? '?' : static_cast<char>(c));
  }
  return text;
}

TEST_F(GrScreenTest, ModesSetTheScreenAndResetTheState) {
  struct ModeCase {
    int mode, shown_as, height, cell, rows;
  };
  // In each case height is cell times rows, as in 14 * 25 = 350. Mode -1 selects the default,
  // which reports itself as mode 3.
  const ModeCase cases[] = {{18, 18, 480, 16, 30}, {16, 16, 350, 14, 25}, {14, 14, 200, 8, 25},
                            {6, 6, 200, 8, 25},    {3, 3, 400, 16, 25},   {-1, 3, 400, 16, 25}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    // Every piece of state is moved off its default first, so the values checked below can only
    // come from the mode change. On the first pass there is no screen yet, and these calls must
    // cope with that.
    gr_set_viewport(10, 10, 20, 20);
    gr_set_text_window(3, 3, 4, 4);
    gr_set_text_position(2, 2);
    gr_set_write_mode(GR_WRITE_XOR);
    gr_set_line_style(GR_STYLE_DASHED);
    ASSERT_NE(gr_set_video_mode(c.mode), 0);
    const GrScreen s = gr_screen();
    EXPECT_EQ(s.mode, c.shown_as);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, c.height);
    EXPECT_EQ(s.cell_height, c.cell);
    EXPECT_EQ(s.text_rows, c.rows);
    int x1, y1, x2, y2, ox, oy, row, col;
    gr_get_viewport(&x1, &y1, &x2, &y2);
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({0, 0, 639, c.height - 1}));
    gr_get_view_origin(&ox, &oy);
    EXPECT_EQ(ox + oy, 0);
    gr_get_text_window(&x1, &y1, &x2, &y2);
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({1, 1, c.rows, 80}));
    gr_get_text_position(&row, &col);
    // Row and column are folded into one number: 101 is row 1, column 1.
    EXPECT_EQ(row * 100 + col, 101);
    EXPECT_EQ(gr_get_write_mode(), GR_WRITE_REPLACE);
    EXPECT_EQ(gr_get_line_style(), GR_STYLE_SOLID);
    EXPECT_EQ(gr_get_pixel_abs(639, c.height - 1), 0);
    // Rows run from 0 to height - 1; a read one row below the screen gives -1, which no colour
    // uses.
    EXPECT_EQ(gr_get_pixel_abs(0, c.height), -1);
  }
  // An unknown mode is refused and changes nothing.
  gr_set_video_mode(16);
  // This pixel is drawn in the colour the mode change left current. It must survive the refused
  // mode 13 below, which shows that the screen was not cleared.
  gr_set_pixel(5, 5);
  EXPECT_EQ(gr_set_video_mode(13), 0);
  EXPECT_EQ(gr_screen().mode, 16);
  EXPECT_NE(gr_get_pixel_abs(5, 5), 0);

  // After a reset there is no screen at all, so even pixel (0, 0) and cell (1, 1) count as
  // outside.
  gr_reset();
  EXPECT_EQ(gr_screen().mode, 0);
  EXPECT_EQ(gr_get_pixel_abs(0, 0), -1);
  EXPECT_EQ(gr_read_cell(1, 1, nullptr), -1);
}

TEST_F(GrScreenTest, TwoColourModeStoresFifteenForAnyColourAndXorFlips) {
  gr_set_video_mode(6);
  // Colour 3 is stored as 15 and colour 0 as 0. Under XOR, colour 4 also acts as 15: pixel (1, 1)
  // goes from 15 to 0, and the untouched (3, 1) from 0 to 15.
  gr_set_colour(3);
  gr_set_pixel(1, 1);
  gr_set_colour(0);
  gr_set_pixel(2, 1);
  gr_set_colour(4);
  gr_set_write_mode(GR_WRITE_XOR);
  gr_set_pixel(1, 1);
  gr_set_pixel(3, 1);
  EXPECT_EQ(gr_get_pixel_abs(1, 1), 0);
  EXPECT_EQ(gr_get_pixel_abs(2, 1), 0);
  EXPECT_EQ(gr_get_pixel_abs(3, 1), 15);
  // The first cell covers x 0 to 7 and y 0 to 7, so it lies over the pixels drawn above. XOR is
  // still on, yet the letter must read back whole.
  gr_set_text_colour(2);
  gr_write_text("A");
  int colour;
  EXPECT_EQ(gr_read_cell(1, 1, &colour), 'A');
  EXPECT_EQ(colour, 15);
}

// Every printable character of every font reads back as itself, in every
// mode's cell height; the cell is opaque over whatever was below.
TEST_F(GrScreenTest, EveryPrintableCharacterIsOpaqueAndReadsBack) {
  for (int mode : {18, 16, 14}) {
    SCOPED_TRACE(mode);
    gr_set_video_mode(mode);
    const GrScreen s = gr_screen();
    // The space is left out because each character here must light at least one pixel; the codes
    // from 127 to 160 are skipped.
    for (int ch = 33; ch <= 255; ++ch) {
      if (ch >= 127 && ch < 161) continue;
      // Colour 8 is neither the text colour nor the cell's background, so a pixel the glyph failed
      // to cover would show up below.
      fill_screen(8);
      gr_set_text_colour(4);
      gr_set_text_position(2, 3);
      const char text[2] = {static_cast<char>(ch), 0};
      gr_write_text(text);
      int colour = -1;
      // Codes the fonts draw alike read as the first of them: the soft hyphen
      // is '-', and the 14-line font draws the diaeresis like the section sign.
      const int alike = ch == 0xAD ? '-' : mode == 16 && ch == 0xA8 ? 0xA7 : ch;
      ASSERT_EQ(gr_read_cell(2, 3, &colour), alike);
      EXPECT_EQ(colour, 4);
      int shown = 0;
      // Cell (2, 3) covers x 16 to 23, since (3 - 1) * 8 = 16, and the second band of cell_height
      // rows.
      for (int y = s.cell_height; y < 2 * s.cell_height; ++y)
        for (int x = 16; x < 24; ++x) {
          const int p = gr_get_pixel_abs(x, y);
          ASSERT_TRUE(p == 0 || p == 4) << x << "," << y;
          shown += p == 4;
        }
      EXPECT_GT(shown, 0);
      EXPECT_EQ(gr_get_pixel_abs(15, s.cell_height), 8);  // the neighbour cell is untouched
      EXPECT_EQ(gr_get_pixel_abs(24, 2 * s.cell_height - 1), 8);
    }
  }
}

// The glyphs sit at their Latin-1 codes: an accented small letter is its
// base letter with marks above it, and '_' lies at the bottom of the cell.
TEST_F(GrScreenTest, GlyphsAreIndexedByLatin1Code) {
  // Writes one character in the top left cell and packs each pixel row into a byte, leftmost pixel
  // in the top bit: pixels 0 and 7 lit give 0x81.
  const auto cell = [](unsigned char ch) {
    gr_set_text_position(1, 1);
    const char text[2] = {static_cast<char>(ch), 0};
    gr_write_text(text);
    std::vector<uint8_t> rows(gr_screen().cell_height);
    for (size_t r = 0; r < rows.size(); ++r)
      for (int b = 0; b < 8; ++b)
        if (gr_get_pixel_abs(b, static_cast<int>(r))) rows[r] |= static_cast<uint8_t>(0x80 >> b);
    return rows;
  };
  const unsigned char pairs[][2] = {{'e', 0xE9}, {'u', 0xFC}, {'a', 0xE0}, {'o', 0xF6}};
  for (int mode : {18, 16, 14}) {
    gr_set_video_mode(mode);
    gr_set_text_colour(15);
    for (const auto& pair : pairs) {
      SCOPED_TRACE(testing::Message() << mode << " " << int(pair[1]));
      const std::vector<uint8_t> base = cell(pair[0]), accented = cell(pair[1]);
      // Finds the base letter's first lit row. From there down both glyphs must match, so the
      // accent may differ only in the rows above. The assertion stops a blank glyph from passing
      // with nothing compared.
      size_t top = 0;
      while (top < base.size() && !base[top]) ++top;
      ASSERT_LT(top, base.size());
      EXPECT_TRUE(std::equal(base.begin() + top, base.end(), accented.begin() + top));
      EXPECT_NE(base, accented);
    }
    const std::vector<uint8_t> underscore = cell('_');
    // The top three quarters must be empty: 12 rows of 16, 10 of 14 and 6 of 8.
    for (size_t r = 0; r < underscore.size() * 3 / 4; ++r) EXPECT_EQ(underscore[r], 0) << mode << " row " << r;
  }
}

TEST_F(GrScreenTest, TextGoesByTheTextWindowAndDropsWhatFallsOutside) {
  gr_set_video_mode(18);
  gr_set_text_colour(2);
  gr_set_text_window(5, 10, 6, 14);  // 2 rows of 5 columns
  // The first line keeps "abcde" and drops "fg" instead of wrapping. "jk" falls on a third row the
  // window does not have, so it is not shown, but the position still moves on to row 3, column 3,
  // which is the 303 below.
  gr_write_text("abcdefg\nhi\njk");
  int row, col;
  gr_get_text_position(&row, &col);
  EXPECT_EQ(row * 100 + col, 303);
  // Reads one column more on each side of the window, which spans columns 10 to 14, to catch text
  // spilling over.
  EXPECT_EQ(read_text(5, 9, 7), " abcde ");
  EXPECT_EQ(read_text(6, 9, 7), " hi    ");
  EXPECT_EQ(read_text(7, 9, 7), "       ");
  // Writing blanks erases; a position right of the window shows nothing.
  gr_set_text_position(1, 2);
  gr_write_text("  ");
  gr_set_text_position(2, 6);
  gr_write_text("x");
  EXPECT_EQ(read_text(5, 10, 5), "a  de");
  EXPECT_EQ(read_text(6, 10, 6), "hi    ");
}

TEST_F(GrScreenTest, TextIgnoresViewportOriginAndWriteMode) {
  gr_set_video_mode(18);
  gr_set_viewport(300, 300, 310, 310);
  gr_set_view_origin(5, 7);
  gr_set_write_mode(GR_WRITE_XOR);
  gr_set_text_colour(3);
  gr_set_text_position(1, 1);
  gr_write_text("Ok");
  // Writing the same text twice in one place would cancel it out if XOR applied to text.
  gr_set_text_position(1, 1);
  gr_write_text("Ok");
  int colour;
  EXPECT_EQ(read_text(1, 1, 2, &colour), "Ok");
  EXPECT_EQ(colour, 3);
}

TEST_F(GrScreenTest, ReadCellNeedsOneColourAndAKnownGlyph) {
  gr_set_video_mode(18);
  gr_set_text_colour(7);
  // Three cells: the hex escape ends before 'Z', which is not a hex digit.
  gr_write_text("\xe9\x85Z");
  int colour;
  EXPECT_EQ(gr_read_cell(1, 1, &colour), 0xE9);  // Latin-1 e acute
  EXPECT_EQ(gr_read_cell(1, 2, &colour), ' ');   // no glyph: a blank
  EXPECT_EQ(colour, 0);
  gr_set_colour(4);
  // Cell (1, 3) spans x 16 to 23 and y 0 to 15, so this is its bottom left pixel.
  gr_set_pixel(16, 15);  // a stray pixel of another colour in the Z cell
  EXPECT_EQ(gr_read_cell(1, 3, &colour), -1);
  gr_set_colour(7);
  gr_set_pixel(16, 15);  // the same colour, but no glyph looks like that
  EXPECT_EQ(gr_read_cell(1, 3, &colour), -1);
  // The mode has 30 rows and 80 columns; one past either gives -1.
  EXPECT_EQ(gr_read_cell(31, 1, &colour), -1);
  EXPECT_EQ(gr_read_cell(1, 81, &colour), -1);
}

TEST_F(GrScreenTest, PngShowsTheScreenThroughThePalette) {
  gr_set_video_mode(16);
  gr_set_colour(12);
  gr_rectangle(GR_FILL_SOLID, 10, 20, 19, 29);
  gr_set_text_colour(3);
  gr_write_text("PNG");
  const std::string path = ::testing::TempDir() + "gr_screen_test.png";
  ASSERT_TRUE(gr_write_png(path.c_str()));

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // Asking for RGB makes libpng deliver three bytes a pixel however the file stores them. It has
  // to be set before PNG_IMAGE_SIZE, which computes the buffer size from the format.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(image.width, 640u);
  ASSERT_EQ(image.height, 350u);
  const uint8_t(*palette)[3] = gr_palette();
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
      const uint8_t* want = palette[gr_get_pixel_abs(x, y)];
      ASSERT_TRUE(p[0] == want[0] && p[1] == want[1] && p[2] == want[2]) << x << "," << y;
    }
  EXPECT_EQ(palette[12][0], 255);
  EXPECT_EQ(palette[12][1], 85);
  EXPECT_EQ(palette[6][1], 85);  // brown, not dark yellow
  std::remove(path.c_str());

  EXPECT_FALSE(gr_write_png((::testing::TempDir() + "no such dir/x.png").c_str()));
  gr_reset();
  EXPECT_FALSE(gr_write_png(path.c_str()));  // no screen yet
}

TEST_F(GrScreenTest, ChangeCountGrowsWithEveryDrawing) {
  gr_set_video_mode(18);
  uint32_t last = gr_change_count();
  // Compares with the last count seen and then moves that baseline, so each check covers only the
  // calls made since the one before it.
  const auto grew = [&] {
    const uint32_t now = gr_change_count();
    const bool g = now != last;
    last = now;
    return g;
  };
  gr_set_pixel(1, 1);
  EXPECT_TRUE(grew());
  gr_line_to(5, 5);
  EXPECT_TRUE(grew());
  gr_rectangle(GR_FILL_SOLID, 1, 1, 3, 3);
  EXPECT_TRUE(grew());
  gr_ellipse(GR_FILL_OUTLINE, 10, 10, 20, 20);
  EXPECT_TRUE(grew());
  gr_arc(10, 10, 20, 20, 30, 15, 15, 0);
  EXPECT_TRUE(grew());
  gr_write_text("a");
  EXPECT_TRUE(grew());
  gr_reset();
  EXPECT_TRUE(grew());
}

}  // namespace
