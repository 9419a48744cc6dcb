#include "formats/plot_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "formats/plot_format.h"

namespace {

using PlotFile = DrawingTest;

// A view of (0, 0)-(8, 6) on the 640 x 480 screen.
void set_view_8_by_6() {
  view_window.origin_x = 0;
  view_window.origin_y = 0;
  view_window.scale_x = 639.0f / 8;
  view_window.scale_y = 479.0f / 6;
}

TEST(PlotScale, FitsTheWindowIntoThePlotArea) {
  struct Case {
    float xmin, ymin, xmax, ymax, s;
  };
  const Case cases[] = {
      {0, 0, 8, 6, 148.75f},    // the width decides
      {1, 1, 3, 5, 372.5f},     // the height decides
      {2, 1, 2, 5, 372.5f},     // no width: the height alone
      {2, 1, 6, 1, 297.5f},     // no height
      {2, 3, 2, 3, 148.75f},    // a single point: the start-up view's scale
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(plot_scale(c.xmin, c.ymin, c.xmax, c.ymax), c.s) << c.xmin;
}

TEST_F(PlotFile, LinesAndArcsInPlotUnits) {
  set_view_8_by_6();
  add_line_entity(0, 1, 1, 3, 1, DOT_AT_END);
  add_arc_entity(0, 4, 3, 4.5f, 3, 4.5f, 3, 0.5f, 0);
  add_arc_entity(0, 4, 3, 4.5f, 3, 4, 2.5f, 0.5f, 9);
  EXPECT_EQ(format_plot_file(PRINT_WINDOW),
            "LINE\r\n148.750  148.750  446.250  148.750  2\r\n"
            "ARC\r\n596.000  447.250  74.375  669.375  446.250  669.375  446.250  0\r\n"
            "ARC\r\n596.000  447.250  74.375  669.375  446.250  595.000  371.875  9\r\n");
}

TEST_F(PlotFile, TotalUsesTheExtentsAndSlotOrigins) {
  set_view_8_by_6();
  add_line_entity(0, 2, 1, 4, 2, 0);
  place_component(1, "7400", "U1", 14, 2, 1, 1);
  add_line_entity(1, 0, 0, 1, 0, 1);
  add_connection(1, "U1", 1, "U1", 2);
  add_wire_segment(1, 4, 2, 4, 3, 0);
  // Extents (1, 1)-(4, 3): s = 1190 / 3.
  EXPECT_EQ(format_plot_file(PRINT_TOTAL),
            "LINE\r\n396.667  0.000  1190.000  396.667  0\r\n"
            "LINE\r\n0.000  0.000  396.667  0.000  1\r\n"
            "LINE\r\n1190.000  396.667  1190.000  793.333  0\r\n");
}

TEST_F(PlotFile, AVerticalLineAloneIsPrintedWithoutDivisionByZero) {
  add_line_entity(0, 2, 1, 2, 5, 0);
  EXPECT_EQ(format_plot_file(PRINT_TOTAL), "LINE\r\n0.000  0.000  0.000  1490.000  0\r\n");
}

// The stroke lines of one character at a cell corner, flags 0.
std::string strokes_of(unsigned char c, float corner_x, float corner_y, float h, float s, bool overbarred) {
  int16_t glyph = 0, last = -1;
  glyph_for_char(c & 0x7F, &glyph, &last);
  std::string out;
  char line[160];
  for (int k = 0; k <= last; ++k) {
    const Stroke& st = stroke_font.glyphs[glyph][k];
    float b1 = overbarred ? st.y1 * 0.9f * h / 100 + 0.1f * h : st.y1 * h / 100;
    float b2 = overbarred ? st.y2 * 0.9f * h / 100 + 0.1f * h : st.y2 * h / 100;
    std::snprintf(line, sizeof line, "LINE\r\n%5.3f  %5.3f  %5.3f  %5.3f  0\r\n", (corner_x + st.x1 * h / 100) * s,
                  (corner_y + b1) * s, (corner_x + st.x2 * h / 100) * s, (corner_y + b2) * s);
    out += line;
  }
  return out;
}

TEST_F(PlotFile, TextBecomesTheStrokesOfEachCharacter) {
  set_view_8_by_6();
  auto plot_of = [](float x, const char* text) {
    free_all_records();
    clear_drawing();
    set_view_8_by_6();
    add_text_entity(0, x, 2, text, 0.5f, 1);
    return format_plot_file(PRINT_WINDOW);
  };
  const std::string a = plot_of(1, "A");
  const std::string b = plot_of(1.5f, "B");
  ASSERT_NE(a.find("LINE\r\n"), std::string::npos);
  ASSERT_NE(b.find("LINE\r\n"), std::string::npos);
  // The two-character text is both characters, the second one size on.
  EXPECT_EQ(plot_of(1, "AB"), a + b);
  EXPECT_EQ(a, strokes_of('A', 1, 2, 0.5f, 148.75f, false));
}

TEST_F(PlotFile, OverbarredCharactersAreSqueezedUnderABar) {
  set_view_8_by_6();
  add_text_entity(0, 1, 2, "\xc1", 0.5f, 1);
  add_text_entity(0, 4, 1, "\xc1", 0.5f, 0);
  const std::string bar_h = "LINE\r\n148.750  297.500  223.125  297.500  0\r\n";
  const std::string bar_v = "LINE\r\n595.000  148.750  661.938  148.750  0\r\n";
  EXPECT_EQ(format_plot_file(PRINT_WINDOW),
            strokes_of('A', 1, 2, 0.5f, 148.75f, true) + bar_h + strokes_of('A', 4, 1, 0.5f, 148.75f, true) + bar_v);
}

TEST_F(PlotFile, VerticalTextRunsDownwards) {
  set_view_8_by_6();
  add_text_entity(0, 1, 2, "11", 0.5f, 0);
  EXPECT_EQ(format_plot_file(PRINT_WINDOW),
            strokes_of('1', 1, 2, 0.5f, 148.75f, false) + strokes_of('1', 1, 2.5f, 0.5f, 148.75f, false));
}

// The largest plot coordinates of a plot file's LINE records.
void largest_of_lines(const std::string& plot, float* u, float* v) {
  *u = *v = -1e30f;
  for (size_t at = 0; (at = plot.find("LINE\r\n", at)) != std::string::npos; at += 6) {
    float u1, v1, u2, v2;
    ASSERT_EQ(std::sscanf(plot.c_str() + at + 6, "%f %f %f %f", &u1, &v1, &u2, &v2), 4);
    *u = std::max(*u, std::max(u1, u2));
    *v = std::max(*v, std::max(v1, v2));
  }
}

// Total fits the page to the drawing with its texts whole: a designation
// at the right or the bottom edge reaches into the plot area, not beyond.
TEST_F(PlotFile, TotalPrintsTextsWhole) {
  struct TextCase {
    const char* what;
    const char* text;
    int16_t orientation;
    float s;  // the scale the texts' cells give
    const char* first_line;
  };
  const TextCase cases[] = {
      // Line (0, 0)-(4, 0), "R12" at (4, 0) size 0.5 running right to x 5.5.
      {"horizontal", "R12", 1, 1190.0f / 5.5f, "LINE\r\n0.000  0.000  865.455  0.000  0\r\n"},
      // Running down to y 1.5: the width still decides.
      {"vertical", "R12", 0, 1190.0f / 4.5f, "LINE\r\n0.000  0.000  1057.778  0.000  0\r\n"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    free_all_records();
    clear_drawing();
    add_line_entity(0, 0, 0, 4, 0, 0);
    add_text_entity(0, 4, 0, c.text, 0.5f, c.orientation);
    const std::string plot = format_plot_file(PRINT_TOTAL);
    EXPECT_EQ(plot.substr(0, std::strlen(c.first_line)), c.first_line);
    std::string strokes;
    for (int i = 0; i < 3; ++i)
      strokes += strokes_of(c.text[i], c.orientation == 1 ? 4 + i * 0.5f : 4, c.orientation == 1 ? 0 : i * 0.5f, 0.5f,
                            c.s, false);
    EXPECT_EQ(plot.substr(std::strlen(c.first_line)), strokes);
    float u = 0, v = 0;
    largest_of_lines(plot, &u, &v);
    EXPECT_LE(u, PLOT_AREA_WIDTH);
    EXPECT_LE(v, PLOT_AREA_HEIGHT);
    EXPECT_GT(u, PLOT_AREA_WIDTH * (c.orientation == 1 ? 0.9f : 0.85f));  // the text's last strokes reach the edge
  }
  // The window printed is the view's, texts or not.
  set_view_8_by_6();
  EXPECT_EQ(format_plot_file(PRINT_WINDOW).substr(0, 39), "LINE\r\n0.000  0.000  595.000  0.000  0\r\n");
}

}  // namespace
