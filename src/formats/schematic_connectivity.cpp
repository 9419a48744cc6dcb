/*
 * Finds which items of a sheet touch, which of them form one net and where junctions belong, using
 * exact integer grid arithmetic. The three functions that take a network first flatten it into a
 * list of points tagged with item numbers, then index that list by place. Shared places and points
 * on the middle of wires come from this index, overlaps from sorting the wires by the line they
 * lie on. schematic_contacts gathers the hits as pairs, schematic_groups merges them in a
 * union-find forest, and needed_junctions keeps only the places.
 */
#include "formats/schematic_connectivity.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace {

// Packs x into the upper and y into the lower 32 bits, so keys are distinct while both coordinates
// fit 32 bits. The mask stops the sign bits of a negative y from flipping the x half: (1, -1)
// gives 0x00000001FFFFFFFF.
uint64_t key_of(GridPoint p) {
  return (static_cast<uint64_t>(p.x) << 32) ^ (static_cast<uint64_t>(p.y) & 0xFFFFFFFFull);
}

// For a wire's dx and dy this is its number of grid steps: (-6, 4) gives 2. It is 0 only for a
// wire of no length.
long long gcd_of(long long a, long long b) { return std::gcd(a < 0 ? -a : a, b < 0 ? -b : b); }

// The points of every item by place: wire ends, pins, labels.
struct PointItem {
  GridPoint at;
  int item;
};

// The numbering must stay wires, pins, labels, since callers compute item numbers from the same
// order. A wire adds two points under one number, so positions in this list are not item numbers.
std::vector<PointItem> point_items(const SchematicNetwork& n) {
  std::vector<PointItem> points;
  const int wires = static_cast<int>(n.wires.size()), pins = static_cast<int>(n.pins.size());
  for (int i = 0; i < wires; ++i) {
    points.push_back({n.wires[static_cast<size_t>(i)].a, i});
    points.push_back({n.wires[static_cast<size_t>(i)].b, i});
  }
  for (int i = 0; i < pins; ++i) points.push_back({n.pins[static_cast<size_t>(i)], wires + i});
  for (size_t i = 0; i < n.labels.size(); ++i) points.push_back({n.labels[i], wires + pins + static_cast<int>(i)});
  return points;
}

using PointIndex = std::unordered_map<uint64_t, std::vector<size_t>>;

// The lists hold positions in points, so points must not be reordered while the index is in use.
PointIndex index_points(const std::vector<PointItem>& points) {
  PointIndex index;
  index.reserve(points.size());
  for (size_t k = 0; k < points.size(); ++k) index[key_of(points[k].at)].push_back(k);
  return index;
}

// Calls f(wire, point index) for every point item on the middle of a wire.
template <class F>
void for_points_inside_wires(const SchematicNetwork& n, const std::vector<PointItem>& points, const PointIndex& index,
                             F f) {
  for (size_t w = 0; w < n.wires.size(); ++w) {
    const SchematicWire& wire = n.wires[w];
    const long long dx = wire.b.x - wire.a.x, dy = wire.b.y - wire.a.y;
    const long long steps = gcd_of(dx, dy);
    // With one step no grid point lies between the ends; with none, the divisions below would be
    // by zero.
    if (steps <= 1) continue;
    // Takes the shorter way: a wire with more steps than there are points tests every point,
    // another looks up each grid place along itself. From (0, 0) to (6, 4) there are 2 steps, so
    // only (3, 2) is looked up.
    if (static_cast<unsigned long long>(steps) > points.size()) {
      for (size_t k = 0; k < points.size(); ++k)
        if (inside_wire(wire, points[k].at)) f(static_cast<int>(w), k);
      continue;
    }
    for (long long s = 1; s < steps; ++s) {
      const GridPoint p{wire.a.x + dx / steps * s, wire.a.y + dy / steps * s};
      auto found = index.find(key_of(p));
      if (found == index.end()) continue;
      for (size_t k : found->second)
        if (points[k].at == p) f(static_cast<int>(w), k);
    }
  }
}

// Calls f(w1, w2) for collinear wires that share more than a point.
template <class F>
void for_overlapping_wires(const SchematicNetwork& n, F f) {
  struct OnLine {
    long long dx, dy, offset;  // the line
    long long from, to;        // the wire along it
    int wire;
  };
  std::vector<OnLine> lines;
  lines.reserve(n.wires.size());
  for (size_t w = 0; w < n.wires.size(); ++w) {
    const SchematicWire& wire = n.wires[w];
    long long dx = wire.b.x - wire.a.x, dy = wire.b.y - wire.a.y;
    const long long g = gcd_of(dx, dy);
    if (g == 0) continue;
    dx /= g;
    dy /= g;
    // Gives both drawing directions of a wire the same direction vector, so that they compare as
    // one line. A wire from (4, 2) to (0, 0) becomes direction (2, 1), offset 0, running from 0 to
    // 10.
    if (dx < 0 || (dx == 0 && dy < 0)) {
      dx = -dx;
      dy = -dy;
    }
    const long long offset = dx * wire.a.y - dy * wire.a.x;
    const long long t1 = dx * wire.a.x + dy * wire.a.y, t2 = dx * wire.b.x + dy * wire.b.y;
    lines.push_back({dx, dy, offset, std::min(t1, t2), std::max(t1, t2), static_cast<int>(w)});
  }
  // Puts wires of one line side by side in order of their start, which lets the scan below stop at
  // the first wire that starts at or past the end of the current one. Wires that merely meet end
  // to end are therefore not reported.
  std::sort(lines.begin(), lines.end(), [](const OnLine& a, const OnLine& b) {
    return std::tie(a.dx, a.dy, a.offset, a.from, a.wire) < std::tie(b.dx, b.dy, b.offset, b.from, b.wire);
  });
  auto same_line = [](const OnLine& a, const OnLine& b) { return a.dx == b.dx && a.dy == b.dy && a.offset == b.offset; };
  for (size_t i = 0; i < lines.size(); ++i)
    for (size_t j = i + 1; j < lines.size() && same_line(lines[i], lines[j]) && lines[j].from < lines[i].to; ++j)
      f(lines[i].wire, lines[j].wire);
}

// A root is its own parent. Each step also points the item at its grandparent, which shortens
// later searches without changing any root.
int find_root(std::vector<int>* parent, int id) {
  while ((*parent)[static_cast<size_t>(id)] != id) {
    (*parent)[static_cast<size_t>(id)] = (*parent)[static_cast<size_t>((*parent)[static_cast<size_t>(id)])];
    id = (*parent)[static_cast<size_t>(id)];
  }
  return id;
}

}  // namespace

// The cross product is zero only on the wire's line, and the dot product then places p along it.
// On a wire from (0, 0) to (4, 0), p = (4, 0) gives 16, which is not below 16, so an end is not
// inside.
bool inside_wire(const SchematicWire& w, GridPoint p) {
  const long long dx = w.b.x - w.a.x, dy = w.b.y - w.a.y;
  const long long px = p.x - w.a.x, py = p.y - w.a.y;
  if (dx * py - dy * px != 0) return false;
  const long long along = dx * px + dy * py;
  return along > 0 && along < dx * dx + dy * dy;
}

std::vector<std::pair<int, int>> schematic_contacts(const SchematicNetwork& n, const std::vector<int>* nets) {
  const std::vector<PointItem> points = point_items(n);
  const PointIndex index = index_points(points);
  std::vector<std::pair<int, int>> pairs;
  auto add = [&](int a, int b) {
    // An item can meet itself, as both ends of a wire of no length share a place. When given, nets
    // needs an entry for every item number.
    if (a == b || (nets && (*nets)[static_cast<size_t>(a)] == (*nets)[static_cast<size_t>(b)])) return;
    pairs.push_back({std::min(a, b), std::max(a, b)});
  };
  for (const auto& [key, at] : index)
    for (size_t i = 0; i < at.size(); ++i)
      for (size_t j = i + 1; j < at.size(); ++j) add(points[at[i]].item, points[at[j]].item);
  for_points_inside_wires(n, points, index, [&](int w, size_t k) { add(w, points[k].item); });
  for_overlapping_wires(n, add);
  // The index is walked in no fixed order, and one pair can be found several ways: two identical
  // wires meet at both ends and overlap too.
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

std::vector<int> schematic_groups(const SchematicNetwork& network) {
  // A junction is an item of its own here, so that it joins every wire
  // through it, crossing ones too; it takes no part in the groups returned.
  SchematicNetwork n = network;
  // Appending the junctions after the real labels leaves the other item numbers unchanged. Each
  // gets a name of its own, or the merging by label name below would tie separate junctions
  // together.
  for (size_t j = 0; j < network.junctions.size(); ++j) {
    n.labels.push_back(network.junctions[j]);
    n.label_names.push_back(std::string(1, '\0') + std::to_string(j));
  }
  const std::vector<PointItem> points = point_items(n);
  const PointIndex index = index_points(points);
  const int items = static_cast<int>(n.wires.size() + n.pins.size() + n.labels.size());
  std::vector<int> parent(static_cast<size_t>(items));
  std::iota(parent.begin(), parent.end(), 0);
  auto join = [&](int a, int b) { parent[static_cast<size_t>(find_root(&parent, a))] = find_root(&parent, b); };
  for (const auto& [key, at] : index)
    for (size_t i = 1; i < at.size(); ++i) join(points[at[0]].item, points[at[i]].item);
  std::unordered_map<uint64_t, char> junction;
  for (const GridPoint& j : n.junctions) junction[key_of(j)] = 1;
  // A crossing without a junction joins nothing here. With one, each wire through it joins the
  // junction's item and so the other wires.
  for_points_inside_wires(n, points, index, [&](int w, size_t k) {
    if (junction.count(key_of(points[k].at))) join(w, points[k].item);
  });
  for_overlapping_wires(n, join);
  std::map<std::string, int> first_label;
  const int label_base = static_cast<int>(n.wires.size() + n.pins.size());
  for (size_t i = 0; i < n.labels.size(); ++i) {
    auto [at, fresh] = first_label.emplace(n.label_names[i], label_base + static_cast<int>(i));
    if (!fresh) join(at->second, label_base + static_cast<int>(i));
  }
  // Counted from the caller's network, not the copy, which leaves out the junction items at the
  // end.
  const size_t returned = network.wires.size() + network.pins.size() + network.labels.size();
  std::vector<int> group(returned);
  std::vector<int> number(static_cast<size_t>(items), -1);
  int groups = 0;
  for (size_t i = 0; i < returned; ++i) {
    // Numbers are handed out as roots first turn up in item order, so they run from 0 without
    // gaps: roots 5, 5, 3 give 0, 0, 1.
    int& g = number[static_cast<size_t>(find_root(&parent, static_cast<int>(i)))];
    if (g < 0) g = groups++;
    group[i] = g;
  }
  return group;
}

std::vector<GridPoint> needed_junctions(const SchematicNetwork& n) {
  std::vector<GridPoint> ends;
  for (const SchematicWire& w : n.wires) {
    ends.push_back(w.a);
    ends.push_back(w.b);
  }
  ends.insert(ends.end(), n.pins.begin(), n.pins.end());
  std::unordered_map<uint64_t, int> count;
  // Two wire ends and a pin at one place count 3 and need a junction; a plain corner of two ends
  // counts 2 and does not. Labels are not counted.
  for (const GridPoint& p : ends) ++count[key_of(p)];
  std::vector<GridPoint> at;
  for (const GridPoint& p : ends)
    if (count[key_of(p)] >= 3) at.push_back(p);
  SchematicNetwork only_ends;
  only_ends.wires = n.wires;
  only_ends.pins = ends;
  const std::vector<PointItem> points = point_items(only_ends);
  const PointIndex index = index_points(points);
  for_points_inside_wires(only_ends, points, index, [&](int, size_t k) {
    // Every wire end is in the list twice, as a wire's point and again as a pin, so the pin
    // entries alone cover all ends and pins.
    if (points[k].item >= static_cast<int>(n.wires.size())) at.push_back(points[k].at);
  });
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  return at;
}
