// Where the picture goes in the window, the pointer's mapping there, and
// the sharp scaling: exact whole multiples, at most one blended pixel per
// edge otherwise.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/picture_scale.h"

namespace {

// The expected rectangles follow from the tighter side. In a 1366 by 768 area the height limits:
// 768 * 4 / 3 = 1024 wide, leaving (1366 - 1024) / 2 = 171 on the left. With whole multiples only,
// 768 holds 480 just once, so the picture stays 640 by 480 at (363, 144).
TEST(PictureRect, LargestFourByThreeThatFitsOrWholeMultiples) {
  struct Case {
    int screen_w, area_w, area_h;
    bool integer_only;
    PictureRect want;
  } cases[] = {
      {640, 1366, 768, false, {171, 0, 1024, 768}},
      {640, 1920, 1080, false, {240, 0, 1440, 1080}},
      {640, 1920, 1440, false, {0, 0, 1920, 1440}},
      {640, 800, 1000, false, {0, 200, 800, 600}},  // too tall: full width
      {640, 320, 240, false, {0, 0, 320, 240}},     // smaller than the screen
      {640, 1366, 768, true, {363, 144, 640, 480}},
      {640, 1920, 1080, true, {320, 60, 1280, 960}},
      {640, 320, 240, true, {0, 0, 320, 240}},  // no whole multiple fits
  };
  for (const Case& c : cases) {
    PictureRect r{};
    ASSERT_TRUE(picture_rect(c.screen_w, c.area_w, c.area_h, c.integer_only, &r));
    EXPECT_EQ(r.x, c.want.x) << c.area_w << "x" << c.area_h << " " << c.integer_only;
    EXPECT_EQ(r.y, c.want.y) << c.area_w << "x" << c.area_h;
    EXPECT_EQ(r.w, c.want.w) << c.area_w << "x" << c.area_h;
    EXPECT_EQ(r.h, c.want.h) << c.area_w << "x" << c.area_h;
  }
  // An area without width has no room for a picture, which is reported by the return value.
  PictureRect r{};
  EXPECT_FALSE(picture_rect(640, 0, 480, false, &r));
}

TEST(PictureRect, EveryScreenPixelMapsBackFromItsMiddle) {
  const PictureRect rects[] = {{171, 0, 1024, 768}, {0, 0, 640, 480}, {5, 7, 700, 525}, {240, 0, 1440, 1080}};
  for (const PictureRect& r : rects) {
    for (int h : {480, 350, 200}) {
      for (int x = 0; x < 640; ++x) {
        // Rows are tied to columns so that one loop covers both axes: x * h / 640 runs from 0 to h
        // - 1 without skipping a row, as h is below 640. With h = 200, x = 639 gives row 199.
        int y = x * h / 640, ax = 0, ay = 0, bx = 0, by = 0;
        screen_to_area(r, 640, h, x, y, &ax, &ay);
        area_to_screen(r, 640, h, ax, ay, &bx, &by);
        ASSERT_EQ(bx, x) << r.w;
        ASSERT_EQ(by, y) << r.h << " " << h;
      }
    }
  }
  // Off the picture the pointer is held at its edge.
  int x = 0, y = 0;
  // Here x = 3 lies left of the picture's edge at 171 and y = 900 lies below its 768 rows.
  area_to_screen(PictureRect{171, 0, 1024, 768}, 640, 480, 3, 900, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 479);
}

TEST(ScaleAxis, WholeMultiplesRepeatPixelsExactly) {
  ScaleAxis axis;
  scale_axis(640, 1920, &axis);
  for (int u = 0; u < 1920; ++u) {
    ASSERT_EQ(axis.first[u], u / 3);
    ASSERT_EQ(axis.weight[u], 0);
  }
}

TEST(ScaleAxis, OtherSizesBlendAtMostOneOutputPixelPerEdge) {
  for (int out : {1024, 768, 1080, 1366, 500, 333}) {
    for (int source : {640, 480, 350, 200}) {
      ScaleAxis axis;
      scale_axis(source, out, &axis);
      std::vector<int> blends_of_edge(source, 0);
      for (int u = 0; u < out; ++u) {
        ASSERT_LE(axis.first[u], axis.second[u]);
        ASSERT_LE(axis.second[u] - axis.first[u], 1);
        ASSERT_LT(axis.second[u], source);
        // A nonzero weight mixes first with second, so the blend is counted under the source pixel
        // left of the edge. The sizes include shrinking, such as 640 to 333.
        if (axis.weight[u]) ++blends_of_edge[axis.first[u]];
        ASSERT_LE(blends_of_edge[axis.first[u]], 1) << source << " to " << out << " at " << u;
        // Pixels follow each other in order.
        if (u) {
          ASSERT_GE(axis.first[u], axis.first[u - 1]);
        }
      }
      EXPECT_EQ(axis.first[0], 0);
      EXPECT_EQ(axis.second[out - 1], source - 1);
    }
  }
}

TEST(Scaler, ScalesThroughThePaletteAndBlendsEachByte) {
  // Two columns, black and white, to three pixels: the middle one blends.
  const uint8_t pixels[] = {0, 15, 0, 15};
  uint32_t colours[16] = {};
  colours[15] = 0x00FFFFFFu;
  PictureScaler scaler;
  scaler_prepare(&scaler, 2, 2, 3, 2);
  // The filler value makes an output pixel that was never written fail the checks below.
  std::vector<uint32_t> out(3 * 2, 0xDEADBEEF);
  scaler_run(&scaler, pixels, colours, out.data(), 3);
  EXPECT_EQ(out[0], 0u);
  EXPECT_EQ(out[2], 0x00FFFFFFu);
  uint32_t mid = out[1];
  EXPECT_EQ(mid & 0xFF, (mid >> 8) & 0xFF);  // every channel the same grey
  EXPECT_EQ(mid & 0xFF, (mid >> 16) & 0xFF);
  EXPECT_GT(mid & 0xFF, 0u);
  EXPECT_LT(mid & 0xFF, 255u);
  EXPECT_EQ(out[3], out[0]);  // second row as the first
  EXPECT_EQ(out[4], mid);
  EXPECT_EQ(blend_pixels(0x11223344u, 0xFFFFFFFFu, 0), 0x11223344u);
  EXPECT_EQ(blend_pixels(0x11223344u, 0xFFFFFFFFu, 256), 0xFFFFFFFFu);
  // Weights run from 0 to 256, so both ends return a colour unchanged. At 128 each byte is halved
  // by itself: 0xFE * 128 / 256 = 0x7F, with nothing carried into the next byte.
  EXPECT_EQ(blend_pixels(0x00000000u, 0xFEFEFEFEu, 128), 0x7F7F7F7Fu);
}

TEST(Scaler, WholeMultipleOutputIsThePictureRepeated) {
  std::vector<uint8_t> pixels(640 * 480);
  // Neighbours in a row differ by 7 modulo 16. The i / 640 term is needed because 640 * 7 is a
  // multiple of 16: without it all rows would be equal and a wrong row would go unnoticed.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = 0x010101u * static_cast<uint32_t>(i * 16);
  PictureScaler scaler;
  scaler_prepare(&scaler, 640, 480, 1280, 960);
  // Output rows are 1300 pixels apart though only 1280 are written, so using the width as the row
  // distance would shift every row after the first.
  std::vector<uint32_t> out(1300 * 960);
  scaler_run(&scaler, pixels.data(), colours, out.data(), 1300);
  for (int v = 0; v < 960; ++v)
    for (int u = 0; u < 1280; ++u)
      ASSERT_EQ(out[v * 1300 + u], colours[pixels[(v / 2) * 640 + u / 2]]) << u << "," << v;
}

}  // namespace
