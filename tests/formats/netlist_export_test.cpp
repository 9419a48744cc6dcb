#include "formats/netlist_export.h"

#include <gtest/gtest.h>

#include "drawing_fixture.h"

namespace {

using NetlistExport = DrawingTest;

TEST_F(NetlistExport, EmptyDrawingIsTwoZeros) {
  add_line_entity(0, 1, 1, 2, 2, 0);  // the free drawing never goes out
  EXPECT_EQ(format_netlist(design_from_store()), "0\r\n0\r\n");
}

TEST_F(NetlistExport, SharedDesignationsGoOutOnceAsTheFirst) {
  place_component(1, "7400", "U1", 14, 2, 1, 1);
  place_component(2, "7400 again", "U1", 16, 3, 3, 1);
  place_component(3, "resistor", "R1", 2, 0, 5, 1);
  place_component(4, "lower", "u1", 8, 6, 7, 1);  // compared exactly: a designation of its own
  add_connection(1, "U1", 7, "R1", 2);
  add_connection(2, "R1", 1, "U1", 255);
  EXPECT_EQ(format_netlist(design_from_store()),
            "3\r\n"
            "7400\r\nU1\r\ndip14.def\r\n14  64\r\n"
            "resistor\r\nR1\r\ndip14.def\r\n2  0\r\n"
            "lower\r\nu1\r\ndip14.def\r\n8  192\r\n"
            "2\r\n"
            "U1\r\n7\r\nR1\r\n2\r\n"
            "R1\r\n1\r\nU1\r\n255\r\n");
}

// The design is copied from the store once; the writer reads nothing else.
TEST_F(NetlistExport, TheDesignIsTheStoresFirstOfEachDesignationAndAllConnections) {
  place_component(1, "7400", "U1", 14, 2, 1, 1);
  place_component(2, "7400 again", "U1", 16, 3, 3, 1);
  place_component(3, "resistor", "R1", 2, 7, 5, 1);
  add_connection(1, "U1", 7, "R1", 2);
  add_connection(2, "X9", 1, "R1", 1);
  const Design design = design_from_store();
  ASSERT_EQ(design.components.size(), 2u);
  EXPECT_EQ(design.components[1].slot, 3);
  EXPECT_EQ(design.components[1].name, "resistor");
  EXPECT_EQ(design.components[1].designation, "R1");
  EXPECT_EQ(design.components[1].definition_file, "dip14.def");
  EXPECT_EQ(design.components[1].pin_count, 2);
  EXPECT_EQ(design.components[1].pad_size_code, 7);
  ASSERT_EQ(design.connections.size(), 2u);
  EXPECT_EQ(design.connections[1].source_designation, "X9");
  EXPECT_EQ(design.connections[1].destination_pin, 1);

  clear_drawing();
  EXPECT_EQ(format_netlist(design),
            "2\r\n7400\r\nU1\r\ndip14.def\r\n14  64\r\nresistor\r\nR1\r\ndip14.def\r\n2  224\r\n"
            "2\r\nU1\r\n7\r\nR1\r\n2\r\nX9\r\n1\r\nR1\r\n1\r\n");
}

}  // namespace
