// What joins what on a KiCad 6 schematic, on the grid the export snaps its
// connection points to: items join where their points are equal, a point
// on the middle of a wire joins it only with a junction there, collinear
// wires that overlap are merged (whatever they carry), and labels of one
// name are one net. Wires cross without joining.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A point in grid steps of the sheet.
struct GridPoint {
  long long x, y;
  bool operator==(const GridPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const GridPoint& o) const { return !(*this == o); }
  bool operator<(const GridPoint& o) const { return x != o.x ? x < o.x : y < o.y; }
};

struct SchematicWire {
  GridPoint a, b;
};

// The electrical items of a sheet. Items are numbered wires first, then
// pins, then labels.
struct SchematicNetwork {
  std::vector<SchematicWire> wires;
  std::vector<GridPoint> pins;
  std::vector<GridPoint> labels;
  std::vector<std::string> label_names;  // one for each label
  std::vector<GridPoint> junctions;
};

// True where p lies on the wire strictly between its ends.
bool inside_wire(const SchematicWire& w, GridPoint p);

// Every pair of items (i < j) that touch in any way KiCad could take as a
// join: equal points, a point on the middle of a wire (with or without a
// junction), collinear overlapping wires. Sorted, each pair once. Given a
// net for each item, only pairs of items of different nets.
std::vector<std::pair<int, int>> schematic_contacts(const SchematicNetwork& network,
                                                    const std::vector<int>* nets = nullptr);

// The net of each item as KiCad joins them, a number from 0, equal for
// items of one net.
std::vector<int> schematic_groups(const SchematicNetwork& network);

// Where a junction belongs: three or more wire ends and pins at one point,
// or a wire end or pin on the middle of another wire. Sorted.
std::vector<GridPoint> needed_junctions(const SchematicNetwork& network);
