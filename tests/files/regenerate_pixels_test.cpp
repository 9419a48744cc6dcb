// The whole screen after regenerating a full drawing (299 components of
// lines with dots, arcs, circles and texts, 1799 connections), kept as
// hashes at several zooms: any change to the rasteriser's fast paths that
// moves a single pixel shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "formats/drawing_fixture.h"
#include "formats/schematic_file.h"
#include "view/screen_fixture.h"

namespace {

using RegeneratePixels = ScreenTest;

uint64_t screen_hash() {
  const GrScreen screen = gr_screen();
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (int i = 0; i < screen.width * screen.height; ++i) {
    h ^= screen.pixels[i];
    h *= 1099511628211ull;
  }
  return h;
}

TEST_F(RegeneratePixels, FullDrawingAtEveryZoomKeepsItsPixels) {
  const std::string file = read_fixture("full_drawing.sch");
  ASSERT_GT(file.size(), 1000000u);
  ASSERT_TRUE(parse_schematic(file.data(), file.size()));
  struct View {
    float origin_x, origin_y, scale_x, scale_y;
    uint64_t hash;
  };
  const float start_scale_x = view_window.scale_x, start_scale_y = view_window.scale_y;
  const View views[] = {
      {view_window.origin_x, view_window.origin_y, start_scale_x, start_scale_y, 0},  // as the file has it
      {10.3f, 10.1f, 100.0f, 100.0f, 0},       // a few components, clipped at every edge
      {4.05f, 5.4f, 1500.0f, 1500.0f, 0},     // inside one component's texts: strokes far past the edges
      {4.1f, 4.3f, 700.0f, 700.0f, 0},        // its arcs and circles, cut by the edges
      {3.3f, 3.3f, 500.0f, 500.0f, 0},        // its lines and their dots
      {-200.0f, -150.0f, 1.5f, 1.5f, 0},       // everything in a corner, dots over lines
      {-30.0f, -20.0f, 9.0f, 9.0f, 0},         // cut off at the top left
  };
  const uint64_t expected[] = {0x5833802636e2dd2d, 0x7546adc4f888d1d2, 0x227e9136f2d0f08e, 0xf3a193c941b423e2,
                               0x70698dddf626458d, 0x8baaee5e9ed75bba, 0xe141e15f986102b3};
  int i = 0;
  for (const View& v : views) {
    view_window.origin_x = v.origin_x;
    view_window.origin_y = v.origin_y;
    view_window.scale_x = v.scale_x;
    view_window.scale_y = v.scale_y;
    regenerate(screen_layout.drawing_window);
    EXPECT_EQ(screen_hash(), expected[i]) << "view " << i;
    ++i;
  }
}

}  // namespace
