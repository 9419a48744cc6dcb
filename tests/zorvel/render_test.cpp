// The PDF page as bytes: its objects where the table says, and the drawing
// operators of its content exactly.
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render.h"
#include "support/scenario.h"

namespace {

std::string inflated(const std::string& data) {
  std::string out;
  z_stream z = {};
  inflateInit(&z);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  char piece[4096];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(piece);
    z.avail_out = sizeof piece;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(piece, sizeof piece - z.avail_out);
  }
  inflateEnd(&z);
  EXPECT_EQ(status, Z_STREAM_END);
  return out;
}

struct Pdf {
  std::string bytes, content;
};

Pdf pdf_of(const std::vector<PlotRecord>& records) {
  TempDir dir;
  std::string error;
  EXPECT_TRUE(render_pdf(records_of(records), dir.file("page.pdf").c_str(), &error)) << error;
  Pdf pdf{read_file(dir.file("page.pdf")), ""};
  const size_t start = pdf.bytes.find("stream\n") + 7, end = pdf.bytes.find("\nendstream");
  pdf.content = inflated(pdf.bytes.substr(start, end - start));
  // Every object starts where the cross-reference table says, the table
  // where startxref says, and the stream is as long as its length object.
  const size_t xref = std::stoul(pdf.bytes.substr(pdf.bytes.rfind("startxref\n") + 10));
  EXPECT_EQ(pdf.bytes.compare(xref, 5, "xref\n"), 0);
  for (int n = 1; n <= 5; ++n) {
    const size_t at = std::stoul(pdf.bytes.substr(xref + 5 + 4 + 20 * n, 10));
    EXPECT_EQ(pdf.bytes.compare(at, 8, std::to_string(n) + " 0 obj\n"), 0) << n;
  }
  EXPECT_NE(pdf.bytes.find("5 0 obj\n" + std::to_string(end - start) + "\nendobj"), std::string::npos);
  EXPECT_EQ(pdf.bytes.compare(pdf.bytes.size() - 6, 6, "%%EOF\n"), 0);
  return pdf;
}

const char* const PAGE_START =
    "1 0 0 -1 0 792 cm\n1 1 1 rg\n0 0 612 792 re f\n0.453781513 0 0 0.453781513 36 36 cm\n"
    "-0.661 -0.661 1191.322 1491.322 re W n\n0 0 0 RG 0 0 0 rg\n1.322 w 1 J 1 j\n";

TEST(PdfPage, LinesArcsAndDotsAsOperators) {
  EXPECT_EQ(pdf_of({}).content, PAGE_START);
  const std::vector<PlotRecord> records = {
      {false, {100, 200, 300, 200}, 2},  // a line with a dot at its end
      // A quarter arc counterclockwise on the page from the right of (600,
      // 800) to its top: the angle falls from 0 to -pi/2, one cubic piece
      // whose handles are 4/3 tan(pi/8) x 200 = 110.457 long.
      {true, {601, 801, 200, 800, 800, 600, 600}, 0},
      {false, {0, 0, 3e5, 0}, 0},  // far beyond: clipped to 1e5 first
  };
  EXPECT_EQ(pdf_of(records).content,
            std::string(PAGE_START) +
                "100 200 m 300 200 l\n"
                "800 800 m 800 689.543 710.457 600 600 600 c \n"
                "0 0 m 100000 0 l\n"
                "S\n"
                // The dot: radius 3.766, four quarters, filled after the strokes.
                "303.766 200 m 303.766 202.08 302.08 203.766 300 203.766 c 297.92 203.766 296.234 202.08 296.234 "
                "200 c 296.234 197.92 297.92 196.234 300 196.234 c 302.08 196.234 303.766 197.92 303.766 200 c h\n"
                "f\n");
}

// Many records go out in batches of strokes, each stroked on its own: the
// content holds every one, and the file stays small for what it holds.
TEST(PdfPage, ManyRecordsAreStrokedInBatches) {
  std::vector<PlotRecord> records;
  for (int i = 0; i < 5000; ++i) records.push_back({false, {float(i % 1190), 0, float(i % 1190), 1490}, 0});
  const Pdf pdf = pdf_of(records);
  size_t strokes = 0, lines = 0;
  for (size_t at = 0; (at = pdf.content.find("S\n", at)) != std::string::npos; ++at) ++strokes;
  for (size_t at = 0; (at = pdf.content.find(" l\n", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 5000u);
  EXPECT_EQ(strokes, 5u);  // 1024 to a batch
  EXPECT_LT(pdf.bytes.size(), pdf.content.size() / 4);
}

}  // namespace
