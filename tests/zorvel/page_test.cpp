// The print program's page: where its drawing area ends, and what the page
// file is called.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "page_name.h"
#include "plot_page.h"
#include "render_svg.h"
#include "support/scenario.h"

namespace {

// US Letter less half an inch a side holds the plot area 540 points wide:
// a plot unit is 540 / 1190 points, and half of the 0.6-point stroke is
// 0.3 * 1190 / 540 = 0.661 plot units.
TEST(PlotPage, TheDrawingAreaReachesHalfAStrokeBeyondThePlotArea) {
  EXPECT_DOUBLE_EQ(plot_page_scale(), 540.0 / 1190.0);
  const double half_stroke = 0.3 * 1190.0 / 540.0;
  const PlotClip clip = plot_page_clip();
  EXPECT_DOUBLE_EQ(clip.x, -half_stroke);
  EXPECT_DOUBLE_EQ(clip.y, -half_stroke);
  EXPECT_DOUBLE_EQ(clip.x + clip.width, 1190 + half_stroke);
  EXPECT_DOUBLE_EQ(clip.y + clip.height, 1490 + half_stroke);
  // On the page: 36 points of margin less 0.3, which stays on the paper.
  EXPECT_NEAR(plot_page_left() + clip.x * plot_page_scale(), 35.7, 1e-9);
  EXPECT_NEAR(PAGE_MARGIN + (clip.y + clip.height) * plot_page_scale(), 36 + 1490 * 540.0 / 1190.0 + 0.3, 1e-9);
}

TEST(PlotPage, TheSvgClipsWhereThePdfDoes) {
  const std::string svg = svg_page({});
  EXPECT_NE(svg.find("<clipPath id=\"plot\"><rect x=\"-0.661\" y=\"-0.661\" width=\"1191.322\" height=\"1491.322\"/>"),
            std::string::npos)
      << svg;
}

struct NameCase {
  const char* plot;
  const char* schematic;
  const char* page;
};

TEST(PageName, TheSchematicsNameAsTheEditorGaveIt) {
  const NameCase cases[] = {
      {"PRA01519", "amp.sch", "amp"},        // saved as AMP.SCH: the name typed, not the file's case
      {"PRA01519", "Amp.sch", "Amp"},
      {"PRA01519", "AMP.SCH", "AMP"},
      {"PRA01519", "amp", "amp"},
      {"PRA01519", "work/amp.sch", "amp"},  // the page goes to the current folder
      {"PRA01519", "--x.sch", "--x"},
      {"PRA01519", ".sch", ".sch"},
      {"PRB00002", "", "PRB00002"},          // no schematic: its save was given up
  };
  for (const NameCase& c : cases) EXPECT_EQ(page_name(c.plot, c.schematic), c.page) << c.schematic;
}

// A page of the same name in another case counts as there, as it would on
// a file system that does not tell case apart: it is never written over.
TEST(PageName, APageInAnyCaseIsNeverTakenAgain) {
  struct ClaimCase {
    std::vector<std::string> present;
    const char* expected;
  };
  const ClaimCase cases[] = {
      {{}, "amp.pdf"},
      {{"AMP.PDF"}, "amp-2.pdf"},
      {{"amp.pdf", "Amp-2.Pdf"}, "amp-3.pdf"},
      {{"AMP.SCH"}, "amp.pdf"},
  };
  for (const ClaimCase& c : cases) {
    TempDir dir;
    for (const std::string& name : c.present) write_file(dir.file(name), "kept");
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::string pdf;
    const bool claimed = claim_pdf_name("amp", &pdf);
    ASSERT_EQ(chdir(before), 0);
    EXPECT_TRUE(claimed);
    EXPECT_EQ(pdf, c.expected);
    EXPECT_TRUE(file_exists(dir.file(c.expected)));
    for (const std::string& name : c.present) EXPECT_EQ(read_file(dir.file(name)), "kept") << name;
  }
}

TEST(PageName, AFolderThatIsNotThereSaysWhy) {
  TempDir dir;
  std::string pdf;
  errno = 0;
  EXPECT_FALSE(claim_pdf_name(dir.file("missing/amp"), &pdf));
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
