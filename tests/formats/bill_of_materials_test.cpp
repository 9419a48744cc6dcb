/*
 * Checks the bill of materials made from components in the store, its footprint names against
 * those of the KiCad export, and its text form read back. Before each test the fixture fills a
 * temporary folder with definition files; a test places components, points their slots at those
 * files by name and compares the resulting rows. The read-back test needs only the rows it makes
 * itself.
 */
#include "formats/bill_of_materials.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "formats/design.h"
#include "formats/kicad_export.h"

namespace {

// A drawing with a definition files' folder of its own.
class BillOfMaterials : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    std::string name = (std::filesystem::temp_directory_path() / "velmora-bom-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(name.data()));
    // Kept only now, as mkdtemp writes the real name over the X's in place.
    folder_ = name;
    const std::string axial = read_path(std::string(VELMORA_SOURCE_DIR) + "/library/defiles/AXIAL2.DEF");
    // One valid definition under three names, so that differences in the rows come from the names
    // and not from the contents.
    for (const char* file : {"AXIAL2.DEF", "A+B.DEF", "A_B.DEF"}) std::ofstream(folder_ + "/" + file) << axial;
    std::ofstream(folder_ + "/TORN.DEF") << "2 2 0";
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    DrawingTest::TearDown();
  }
  void use_definition(int16_t slot, const char* file) {
    copy_field(drawing_store.slots[slot].definition_file, DEFINITION_FILE_CAPACITY, file);
  }
  std::string folder_;
};

TEST_F(BillOfMaterials, OneQuotedUtf8RowAComponent) {
  place_component(1, "Cap, \"big\"", "C1", 2, 1, 0, 0);
  use_definition(1, "axial2.def");                    // found in any letter case
  place_component(2, "4.7k \xB5", "R1", 2, 9, 2, 0);  // a pad size of none of the sizes
  use_definition(2, "AXIAL2.DEF");
  place_component(3, "torn", "U1", 14, 2, 4, 0);
  use_definition(3, "TORN.DEF");
  place_component(4, "again", "C1", 3, 1, 6, 0);  // a designation used twice is still a component
  use_definition(4, "MISSING.DEF");
  // A footprint that cannot be made leaves its field empty but keeps the row, and the pin count is
  // the component's own: U1 has 14 although its file is torn. The footprint follows the drawing's
  // spelling, axial2, not the file's.
  EXPECT_EQ(format_bill_of_materials(bill_of_materials(folder_)),
            "designation,name,definition file,footprint,pin count\r\n"
            "C1,\"Cap, \"\"big\"\"\",axial2.def,axial2_PAD0p06in,2\r\n"
            "R1,4.7k \xC2\xB5,AXIAL2.DEF,,2\r\n"
            "U1,torn,TORN.DEF,,14\r\n"
            "C1,again,MISSING.DEF,,3\r\n");
}

// Two files whose names come out alike get "_2" as the KiCad export numbers them.
TEST_F(BillOfMaterials, FootprintsAreTheKicadExportsOwn) {
  place_component(1, "first", "X1", 2, 2, 0, 0);
  use_definition(1, "A_B.DEF");
  place_component(2, "second", "X1", 2, 2, 2, 0);  // left out of the export
  use_definition(2, "A+B.DEF");
  // Same file and pad size as the second, so it shares the "_2" name; it also keeps that footprint
  // in the export, where the second is absent.
  place_component(3, "third", "X3", 2, 2, 4, 0);
  use_definition(3, "A+B.DEF");
  const std::vector<BillRow> rows = bill_of_materials(folder_);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].footprint, "A_B_PAD0p07in");
  EXPECT_EQ(rows[1].footprint, "A_B_PAD0p07in_2");
  EXPECT_EQ(rows[2].footprint, "A_B_PAD0p07in_2");
  KicadProject project;
  std::vector<std::string> warnings;
  build_kicad_project(design_from_store(), "P", "P.SCH", folder_, &project, &warnings);
  // Found by its place, second from the end, so this depends on the order of the project's files.
  const std::string net = project.files[project.files.size() - 2].contents;
  EXPECT_NE(net.find("(footprint \"velmora:A_B_PAD0p07in\")"), std::string::npos) << net;
  EXPECT_NE(net.find("(footprint \"velmora:A_B_PAD0p07in_2\")"), std::string::npos) << net;
}

TEST_F(BillOfMaterials, ReadsBackWhatItWrites) {
  // Fields that need quoting (a comma, a quote, a line break) beside empty ones and a zero count.
  const std::vector<BillRow> rows = {{"C1", "a,b", "X.DEF", "X_PAD0p05in", 2}, {"Q\"1", "line\r\nbreak", "", "", 0}};
  std::vector<BillRow> read;
  ASSERT_TRUE(parse_bill_of_materials(format_bill_of_materials(rows), &read));
  ASSERT_EQ(read.size(), 2u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(read[i].designation, rows[i].designation);
    EXPECT_EQ(read[i].name, rows[i].name);
    EXPECT_EQ(read[i].definition_file, rows[i].definition_file);
    EXPECT_EQ(read[i].footprint, rows[i].footprint);
    EXPECT_EQ(read[i].pin_count, rows[i].pin_count);
  }
  // In turn: a wrong header, a pin count that is no number, and a quote never closed.
  for (const char* other : {"a,b\r\n", "designation,name,definition file,footprint,pin count\r\nC1,x,y,z,two\r\n",
                            "designation,name,definition file,footprint,pin count\r\n\"open,x,y,z,2\r\n"})
    EXPECT_FALSE(parse_bill_of_materials(other, &read)) << other;
}

}  // namespace
