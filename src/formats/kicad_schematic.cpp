// The schematic: one drawing unit is 25.4 mm; the drawing is moved by whole
// grid steps into the frame of the smallest sheet that holds it. Every
// connection point is a grid point computed once (GridPoint) and written
// from it; the pictures keep their exact places.
#include "formats/kicad_schematic.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <unordered_set>

#include "formats/kicad_symbols.h"
#include "formats/kicad_text.h"
#include "formats/schematic_connectivity.h"
#include "formats/sexpr_writer.h"
#include "platform/os/os.h"
#include "store/store.h"
#include "view/view_state.h"

namespace {

using Length = SexprLength;

// Lengths are whole tenths of a micrometre, so 254000 is 25.4 mm and a drawing unit is exactly 20
// steps of GRID. Integers let two places that should be one compare equal, which the tests for
// touching wires and pins depend on.
constexpr Length UNIT = 254000;  // one drawing unit, 25.4 mm
constexpr Length GRID = 12700;   // 1.27 mm
// Ten grid steps. It is taken off both sides of the paper, so an A4 sheet leaves 271.6 by 184.6 mm
// for the drawing.
constexpr Length FRAME = 127000; // the frame inside the paper's edge
constexpr Length FIELD_SIZE = 12700;
constexpr double PI = 3.14159265358979323846;

// Held at 10 km either way (and a NaN at 0), as far as a damaged file's
// numbers go: the grid arithmetic stays far from overflowing.
constexpr double FARTHEST = 1.0E11;  // 0.1 micrometre
// The product is formed in double because a float could not hold it to the last unit. A NaN fails
// both range tests and then the test against itself, which is what turns it into 0 before
// std::llround sees it.
Length to_length(float v) {
  const double l = static_cast<double>(v) * static_cast<double>(UNIT);
  return std::llround(l > FARTHEST ? FARTHEST : l < -FARTHEST ? -FARTHEST : l == l ? l : 0.0);
}

// Division that rounds down for negative values too, where C++ rounds towards zero: -1 by 12700
// gives 0 with a remainder of -1, and the unlike signs take it to -1. Without this the cells on
// both sides of zero would merge into one of double width.
long long floor_div(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
// The nearest grid step, with halves going towards positive: 6350 gives step 1, -6350 gives step 0
// and -6351 gives step -1. As ties go the same way on both sides of zero, moving a drawing by
// whole steps doesn't change how its points round.
long long snap(Length v) { return floor_div(v + GRID / 2, GRID); }
Length grid_length(long long steps) { return steps * GRID; }

struct Place {
  Length x, y;
};
// Sides are in sheet order, y growing downward, so top is the smaller y. The helpers below need
// left <= right and top <= bottom (std::clamp is undefined otherwise); lay_out_parts orders the
// corners before it stores them.
struct Rect {
  Length left, top, right, bottom;
};

// --- Where the drawing goes on the sheet.

struct Sheet {
  std::string paper;  // "A4" ... "A0", or "User"
  Length width, height;
  // Added to a place before it is snapped. Being whole steps, they shift the grid number by a
  // constant, so which points fall together doesn't depend on the paper chosen.
  Length offset_x, offset_y;  // whole grid steps
};

// Takes the extents of the drawing, its texts and the component outlines, picks the first paper in
// rising size that holds them inside the frame, and works out the shift onto it. It reads the
// store directly, and build must call it first because sheet_place uses the offsets.
Sheet choose_sheet() {
  float xmin, ymin, xmax, ymax;
  compute_extents(&xmin, &ymin, &xmax, &ymax);
  widen_extents_by_texts(&xmin, &ymin, &xmax, &ymax);
  for (int s = 1; s <= drawing_store.component_count; ++s) {
    const ComponentSlot& slot = drawing_store.slots[s];
    xmin = std::min({xmin, slot.x1, slot.x2});
    ymin = std::min({ymin, slot.y1, slot.y2});
    xmax = std::max({xmax, slot.x1, slot.x2});
    ymax = std::max({ymax, slot.y1, slot.y2});
  }
  // Written as a negated <= so that a NaN limit is caught as well as reversed limits. In either
  // case the drawing is treated as a single point at the origin and gets the smallest paper.
  if (!(xmin <= xmax) || !(ymin <= ymax)) xmin = xmax = ymin = ymax = 0;
  const Length left = to_length(xmin), top = to_length(ymin), right = to_length(xmax), bottom = to_length(ymax);
  struct Paper {
    const char* name;
    Length width, height;
  };
  static const Paper PAPERS[] = {{"A4", 2970000, 2100000},
                                 {"A3", 4200000, 2970000},
                                 {"A2", 5940000, 4200000},
                                 {"A1", 8410000, 5940000},
                                 {"A0", 11890000, 8410000}};
  Sheet sheet{"User", 0, 0, 0, 0};
  for (const Paper& p : PAPERS)
    if (right - left <= p.width - 2 * FRAME && bottom - top <= p.height - 2 * FRAME) {
      sheet = {p.name, p.width, p.height, 0, 0};
      break;
    }
  if (sheet.paper == "User") {
    // Whole millimetres, one more than the division gives, so the sheet is larger than the drawing
    // with its frame and two spare grid steps. A drawing 1200 mm wide needs 1227.94 mm and gets
    // 1228 mm.
    sheet.width = ((right - left + 2 * FRAME + 2 * GRID) / SEXPR_MM + 1) * SEXPR_MM;
    sheet.height = ((bottom - top + 2 * FRAME + 2 * GRID) / SEXPR_MM + 1) * SEXPR_MM;
  }
  // Two grid steps clear of the frame where the sheet has room for them.
  auto offset = [](Length lo, Length hi, Length size) {
    // Adding GRID - 1 before the division rounds up, so the near edge lands two grid steps inside
    // the frame or up to a step further: for lo = 0 the result is 12 steps, 152400. If that pushes
    // the far edge past the frame, the shift is recomputed from the far edge and rounded down, so
    // the far edge takes precedence over the spare steps.
    Length o = grid_length(floor_div(FRAME + 2 * GRID - lo + GRID - 1, GRID));
    if (hi + o > size - FRAME) o = grid_length(floor_div(size - FRAME - hi, GRID));
    return o;
  };
  sheet.offset_x = offset(left, right, sheet.width);
  sheet.offset_y = offset(top, bottom, sheet.height);
  return sheet;
}

// --- Stable identifiers from what an item is and its record numbers.

enum UuidKind {
  // The number goes into the first group of the identifier, which keeps items of different kinds
  // apart when their record numbers agree. Add new kinds at the end: changing the order would give
  // existing items other identifiers at the next export.
  UUID_SHEET = 1,
  UUID_SYMBOL,
  UUID_PIN,
  UUID_WIRE,
  UUID_JOIN,
  UUID_LINE,
  UUID_TEXT,
  UUID_LABEL,
  UUID_JUNCTION,
  UUID_GRAPHIC,
};

// 8-4-4-4-12 hexadecimal digits: the kind, a in the second and third
// groups (its low 28 bits), b in the last two (its low 60 bits).
std::string uuid(int kind, long long a, long long b = 0) {
  static const char HEX[] = "0123456789abcdef";
  std::string id(36, '-');
  auto put = [&](size_t at, int count, unsigned long long v) {
    // Fills the group from its last digit backwards, so a value too large for the group loses its
    // high digits and leaves the dashes alone. Negative coordinates work too, since they arrive as
    // their two's complement bits.
    for (int i = count - 1; i >= 0; --i, v >>= 4) id[at + static_cast<size_t>(i)] = HEX[v & 0xF];
  };
  put(0, 8, 0x5e1a0000ull + static_cast<unsigned>(kind));
  put(9, 4, static_cast<unsigned long long>(a) >> 12);
  put(14, 4, 0x4000 | (static_cast<unsigned long long>(a) & 0xFFF));
  put(19, 4, 0x8000 | ((static_cast<unsigned long long>(b) >> 48) & 0xFFF));
  put(24, 12, static_cast<unsigned long long>(b) & 0xFFFFFFFFFFFFull);
  return id;
}

// --- The working state.

struct Pin {
  GridPoint at{0, 0};
  bool placed = false;
  bool movable = false;  // no wire of its own ends there: free to go elsewhere
  // The index of the design's net, 0 or more. lay_out_parts gives an unconnected pin a negative
  // number of its own, so that two such pins in contact count as different nets.
  int net = -1;
  // Decides who gives way in mend_contacts: the higher number moves. place_free_pins sets a number
  // above the connection numbers for pins without a connection.
  int owner = 0;  // the lowest connection that names it; none: after all of them
  std::vector<int> connections;  // those that name it, by their place in the design
};

// Runs parallel to the design's parts, by the same index. The pins sit in an ordered map, so a run
// over them goes by rising pin number and gives the same placement each time.
struct Part {
  Rect outline;
  GridPoint anchor;
  std::map<int, Pin> pins;
  // Outlives a mending pass, unlike the set of taken points, which is built anew in each one.
  // Without it a pin could return in a later pass to the point it was driven from.
  std::set<GridPoint> blocked;  // points it was moved away from
  std::vector<GridPoint> leads;  // where its picture's lines end on its outline
};

// Runs parallel to the design's connections. The network contains drawn and joins; loose and the
// wires of a labelled connection are written as plain lines, which connect nothing.
struct Connection {
  std::vector<SchematicWire> drawn;  // its own wires on the grid
  std::vector<SchematicWire> joins;  // what reaches its pins
  std::vector<SchematicWire> loose;  // its wires that reach no pin or label: lines
  bool labelled = false;             // joined by labels, its wires drawn as lines
};

// Measures to the border, not to the area: inside the rectangle it is the distance to the nearest
// side, outside the straight distance to the nearest side or corner. For a rectangle from 0 to 100
// both ways, the point (103, 104) gives 5 and (10, 50) gives 10.
double distance_to_outline(const Rect& r, Place p) {
  const bool inside = p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
  if (inside)
    return static_cast<double>(std::min({p.x - r.left, r.right - p.x, p.y - r.top, r.bottom - p.y}));
  const double dx = static_cast<double>(p.x < r.left ? r.left - p.x : p.x > r.right ? p.x - r.right : 0);
  const double dy = static_cast<double>(p.y < r.top ? r.top - p.y : p.y > r.bottom ? p.y - r.bottom : 0);
  return std::sqrt(dx * dx + dy * dy);
}

// Clamping brings an outside point onto the border but leaves an inside one where it is, so that
// one is pushed to its nearest side. Equal distances go to the first of left, right, top, bottom;
// the centre of a square therefore goes left. A point already on the border has distance 0 and
// stays.
Place nearest_on_outline(const Rect& r, Place p) {
  Place q{std::clamp(p.x, r.left, r.right), std::clamp(p.y, r.top, r.bottom)};
  if (q.x == p.x && q.y == p.y) {  // inside: to the nearest side
    const Length d[4] = {p.x - r.left, r.right - p.x, p.y - r.top, r.bottom - p.y};
    const int side = static_cast<int>(std::min_element(d, d + 4) - d);
    if (side == 0) q.x = r.left;
    if (side == 1) q.x = r.right;
    if (side == 2) q.y = r.top;
    if (side == 3) q.y = r.bottom;
  }
  return q;
}

Place place_of(GridPoint g) { return {grid_length(g.x), grid_length(g.y)}; }
GridPoint grid_of(Place p) { return {snap(p.x), snap(p.y)}; }

// Towards the body from the side of the outline the pin is nearest.
int pin_angle(const Rect& r, GridPoint g) {
  const Place p = place_of(g);
  const Length d[4] = {std::llabs(p.x - r.left), std::llabs(r.right - p.x), std::llabs(p.y - r.top),
                       std::llabs(r.bottom - p.y)};
  // In the order of d: left, right, top, bottom. A symbol's y axis points up, so a pin on the top
  // side runs down at 270 and one on the bottom side runs up at 90. At a corner the left or right
  // side wins the tie.
  static const int ANGLES[4] = {0, 180, 270, 90};
  return ANGLES[std::min_element(d, d + 4) - d];
}

// The grid points around the outline, ring after ring outward, clockwise
// from the top left.
std::vector<GridPoint> ring(const Rect& r, long long out) {
  const long long l = snap(r.left) - out, t = snap(r.top) - out, rt = snap(r.right) + out, b = snap(r.bottom) + out;
  std::vector<GridPoint> points;
  for (long long x = l; x <= rt; ++x) points.push_back({x, t});
  for (long long y = t + 1; y <= b; ++y) points.push_back({rt, y});
  for (long long x = rt - 1; x >= l && b > t; --x) points.push_back({x, b});
  for (long long y = b - 1; y > t && rt > l; --y) points.push_back({l, y});
  return points;
}

// Packs both coordinates into one hash key, distinct as long as each fits 32 signed bits.
// to_length caps a place at about 7.9 million grid steps before the sheet's shift, far below that
// limit. The mask is needed because a negative y would otherwise set the upper half and disturb x.
uint64_t point_key(GridPoint p) {
  return (static_cast<uint64_t>(p.x) << 32) ^ (static_cast<uint64_t>(p.y) & 0xFFFFFFFFull);
}

std::string pin_words(const SchematicPart& part, int pin) {
  return std::string(drawing_store.slots[part.slot].designation) + " pin " + std::to_string(pin);
}

std::string connection_words(const SchematicDesign& d, const SchematicConnection& c) {
  return "connection " + std::to_string(c.number) + " (" + pin_words(d.parts[static_cast<size_t>(c.part_a)], c.pin_a) +
         " to " + pin_words(d.parts[static_cast<size_t>(c.part_b)], c.pin_b) + ")";
}

// The working copy of the design while its pins and wires are fitted to the grid. It keeps a
// reference to the design, which must outlive it. Parts and connections are indexed as in the
// design, and the steps in build depend on each other's results, so they can't be called in
// another order.
struct Builder {
  const SchematicDesign& design;
  std::vector<std::string>* warnings;
  Sheet sheet;
  std::vector<Part> parts;
  std::vector<Connection> connections;

  // The one way from drawing units to the sheet. Coordinates inside a component are relative to
  // its first corner, which the caller has to add; those of a connection's wires are passed as
  // they stand.
  Place sheet_place(float x, float y) const {
    return {to_length(x) + sheet.offset_x, to_length(y) + sheet.offset_y};
  }
  GridPoint grid_point(float x, float y) const { return grid_of(sheet_place(x, y)); }

  // --- Pins where the wires meet the components.

  void lay_out_parts() {
    // Gives each part its ordered outline, an anchor at the snapped top left corner, empty pins
    // and the leads, then enters nets and connections in the pins. The anchor becomes the symbol's
    // place, so it has to be a grid point for the pins to stay on the grid.
    parts.resize(design.parts.size());
    for (size_t i = 0; i < design.parts.size(); ++i) {
      const ComponentSlot& slot = drawing_store.slots[design.parts[i].slot];
      const Place a = sheet_place(slot.x1, slot.y1), b = sheet_place(slot.x2, slot.y2);
      parts[i].outline = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      parts[i].anchor = grid_of({parts[i].outline.left, parts[i].outline.top});
      for (int n : design.parts[i].pins) parts[i].pins[n] = Pin{};
      for (const LineEntity* l = slot.lines.head; l; l = l->next)
        for (Place e : {sheet_place(slot.x1 + l->x1, slot.y1 + l->y1), sheet_place(slot.x1 + l->x2, slot.y1 + l->y2)})
          if (distance_to_outline(parts[i].outline, e) <= static_cast<double>(GRID / 2))
            parts[i].leads.push_back(grid_of(e));
    }
    int unconnected = 0;
    for (size_t i = 0; i < design.parts.size(); ++i)
      for (auto& [n, pin] : parts[i].pins) pin.net = -2 - unconnected++;
    for (size_t k = 0; k < design.connections.size(); ++k) {
      const SchematicConnection& c = design.connections[k];
      for (auto [part, n] : {std::pair{c.part_a, c.pin_a}, std::pair{c.part_b, c.pin_b}}) {
        Pin& pin = parts[static_cast<size_t>(part)].pins[n];
        pin.net = c.net;
        // The first connection met becomes the owner, so this is the lowest number as long as the
        // design lists its connections in rising order.
        if (pin.owner == 0) pin.owner = c.number;
        // A connection from a pin to itself passes here twice with the same k. Comparing with the
        // last entry is enough to list it once, because k only grows.
        if (pin.connections.empty() || pin.connections.back() != static_cast<int>(k))
          pin.connections.push_back(static_cast<int>(k));
      }
    }
  }

  void lay_wires() {
    connections.resize(design.connections.size());
    for (size_t k = 0; k < design.connections.size(); ++k) {
      const ConnectionRecord& record = drawing_store.connections[design.connections[k].number];
      for (const LineEntity* w = record.wires.head; w; w = w->next) {
        const SchematicWire s{grid_point(w->x1, w->y1), grid_point(w->x2, w->y2)};
        // A wire shorter than the grid can show may snap to a single point. It is dropped, as it
        // would have no length; if that was a connection's last wire, the connection is treated as
        // drawn without wires.
        if (s.a != s.b) connections[k].drawn.push_back(s);
      }
    }
  }

  // The first connection that reaches a pin fixes its place, and later ones are led there by a
  // join. A wire end within one grid step of the outline takes the pin to itself. One further off
  // leaves the pin on the outline and gets a join: an end 4 steps out gives a join of about 4
  // steps. With no wires the pin faces the other component.
  void place_connected_pins() {
    for (size_t k = 0; k < design.connections.size(); ++k) {
      const SchematicConnection& c = design.connections[k];
      Connection& conn = connections[k];
      const bool no_wires = conn.drawn.empty();
      for (int end = 0; end < 2; ++end) {
        const int part = end == 0 ? c.part_a : c.part_b, n = end == 0 ? c.pin_a : c.pin_b;
        const int other_part = end == 0 ? c.part_b : c.part_a, other_n = end == 0 ? c.pin_b : c.pin_a;
        Part& p = parts[static_cast<size_t>(part)];
        Pin& pin = p.pins[n];
        // The end of the wire nearest the outline.
        bool have_end = false;
        GridPoint nearest{0, 0};
        double best = 0;
        for (const SchematicWire& s : conn.drawn)
          for (GridPoint e : {s.a, s.b}) {
            const double d = distance_to_outline(p.outline, place_of(e));
            if (!have_end || d < best) {
              have_end = true;
              best = d;
              nearest = e;
            }
          }
        if (!pin.placed) {
          pin.placed = true;
          // A pin placed from a wire end is reported if it has to move later, since the move
          // departs from the drawing. One placed by choice can be moved without a warning.
          pin.movable = !have_end;
          if (have_end && best <= static_cast<double>(GRID)) {
            pin.at = nearest;
          } else if (have_end) {
            pin.at = grid_of(nearest_on_outline(p.outline, place_of(nearest)));
          } else {
            const Part& q = parts[static_cast<size_t>(other_part)];
            const Pin& other = q.pins.at(other_n);
            // The other pin is used if it has its place already, else the middle of its component.
            // At the first end of a connection without wires this is often the middle, while the
            // second end can then aim at the pin just placed.
            const Place target = other.placed ? place_of(other.at)
                                              : Place{(q.outline.left + q.outline.right) / 2,
                                                      (q.outline.top + q.outline.bottom) / 2};
            pin.at = grid_of(nearest_on_outline(p.outline, target));
          }
        }
        if (have_end && nearest != pin.at) conn.joins.push_back({nearest, pin.at});
      }
      // Drawn without wires: joined by labels, not by a wire across the sheet.
      if (no_wires) conn.labelled = true;
    }
  }

  // Holds the end points of wires and the places of pins, not the points a wire passes on its way.
  // A pin put on such a point is left to mend_contacts. Labelled connections are skipped because
  // their wires connect nothing.
  std::unordered_set<uint64_t> occupied_points() const {
    std::unordered_set<uint64_t> taken;
    for (size_t k = 0; k < connections.size(); ++k) {
      if (connections[k].labelled) continue;
      for (const auto* set : {&connections[k].drawn, &connections[k].joins})
        for (const SchematicWire& s : *set) {
          taken.insert(point_key(s.a));
          taken.insert(point_key(s.b));
        }
    }
    for (const Part& p : parts)
      for (const auto& [n, pin] : p.pins)
        if (pin.placed) taken.insert(point_key(pin.at));
    return taken;
  }

  // A free grid point around the outline for the pin: where a line of the
  // picture ends on the outline (a lead), else the first along it.
  void place_on_outline(Part* p, Pin* pin, std::unordered_set<uint64_t>* taken) {
    auto take = [&](GridPoint g) {
      if (taken->count(point_key(g)) || p->blocked.count(g)) return false;
      pin->at = g;
      pin->placed = true;
      pin->movable = true;
      taken->insert(point_key(g));
      return true;
    };
    for (GridPoint g : p->leads)
      if (take(g)) return;
    for (long long out = 0;; ++out)
      for (GridPoint g : ring(p->outline, out))
        if (take(g)) return;
  }

  void place_free_pins() {
    std::unordered_set<uint64_t> taken = occupied_points();
    for (Part& p : parts)
      for (auto& [n, pin] : p.pins)
        if (!pin.placed) {
          // Higher than the connection numbers, so that in a contact with a wire or a connected
          // pin it is the unconnected pin that moves.
          pin.owner = 1 << 30;
          place_on_outline(&p, &pin, &taken);
        }
  }

  // --- The network as KiCad will see it, and mending it.

  struct Item {
    int connection = -1;  // a wire's
    int part = -1, pin = 0;
    int wire = 0;  // the wire's place in its connection's drawn wires, then joins
  };

  // Builds the network from the present state; it has to be built again after a change. The wire
  // counter runs through drawn and then joins, and loosen_stray_wires counts the same way to find
  // the wires again. Junctions are left to the caller, who derives them from the result.
  SchematicNetwork network(std::vector<Item>* items, bool with_labels) const {
    SchematicNetwork n;
    items->clear();
    for (size_t k = 0; k < connections.size(); ++k) {
      if (connections[k].labelled) continue;
      int wire = 0;
      for (const auto* set : {&connections[k].drawn, &connections[k].joins})
        for (const SchematicWire& s : *set) {
          n.wires.push_back(s);
          items->push_back({static_cast<int>(k), -1, 0, wire++});
        }
    }
    for (size_t i = 0; i < parts.size(); ++i)
      for (const auto& [number, pin] : parts[i].pins) {
        n.pins.push_back(pin.at);
        items->push_back({-1, static_cast<int>(i), number, 0});
      }
    if (with_labels) labels(&n.labels, &n.label_names);
    return n;
  }

  int net_of(const Item& item) const {
    if (item.connection >= 0) return design.connections[static_cast<size_t>(item.connection)].net;
    return parts[static_cast<size_t>(item.part)].pins.at(item.pin).net;
  }
  int owner_of(const Item& item) const {
    if (item.connection >= 0) return design.connections[static_cast<size_t>(item.connection)].number;
    return parts[static_cast<size_t>(item.part)].pins.at(item.pin).owner;
  }
  std::string net_words(int net) const {
    return net >= 0 ? "net " + design.net_names[static_cast<size_t>(net)] : "an unconnected pin";
  }

  // Does nothing for a connection already labelled, so each is reported once even if it touches
  // several things. The flag is not taken back afterwards, which is one reason the mending comes
  // to rest.
  void label_connection(int k, const std::string& why) {
    if (connections[static_cast<size_t>(k)].labelled) return;
    connections[static_cast<size_t>(k)].labelled = true;
    const SchematicConnection& c = design.connections[static_cast<size_t>(k)];
    warnings->push_back(connection_words(design, c) + " " + why + " in the schematic: its pins are joined there by " +
                        "the label " + design.net_names[static_cast<size_t>(c.net)] + ", its wires drawn as lines");
  }

  // Moves a pin away and joins its connections by labels.
  void move_pin(int part, int number, const std::string& why, std::unordered_set<uint64_t>* taken) {
    Part& p = parts[static_cast<size_t>(part)];
    Pin& pin = p.pins.at(number);
    // Blocked before the search, so that the old point can't be chosen again. The warning must
    // also come before the search: place_on_outline sets movable, and a pin that has been reported
    // once then moves on silently.
    p.blocked.insert(pin.at);
    if (!pin.movable)
      warnings->push_back(pin_words(design.parts[static_cast<size_t>(part)], number) + " " + why +
                          " in the schematic: it is moved along the component's outline");
    place_on_outline(&p, &pin, taken);
    // The wires and joins of these connections still end at the old point, so all of them change
    // to labels. For an unconnected pin the list is empty and the pin just moves.
    for (int k : pin.connections) label_connection(k, "reaches a pin that was moved");
  }

  // Where items of different nets would touch, the later one gives way.
  bool mend_contacts() {
    std::vector<Item> items;
    const SchematicNetwork n = network(&items, false);
    std::unordered_set<uint64_t> taken = occupied_points();
    // What changed in this pass is looked at again in the next.
    std::set<std::pair<int, int>> changed_pins;
    // The contacts were computed before the first change of this pass. An item that has since been
    // moved or labelled no longer lies where the list says, and acting on it could make a second
    // item give way for nothing.
    auto changed = [&](const Item& it) {
      return it.connection >= 0 ? connections[static_cast<size_t>(it.connection)].labelled
                                : changed_pins.count({it.part, it.pin}) > 0;
    };
    bool any = false;
    std::vector<int> nets(items.size());
    for (size_t i = 0; i < items.size(); ++i) nets[i] = net_of(items[i]);
    for (const auto& [i, j] : schematic_contacts(n, &nets)) {
      const Item& a = items[static_cast<size_t>(i)];
      const Item& b = items[static_cast<size_t>(j)];
      if (net_of(a) == net_of(b) || changed(a) || changed(b)) continue;
      // With equal owners the higher index gives way. Two unconnected pins share the same owner
      // number, so this is how one of them is chosen, and by the same rule in each run.
      const bool a_later = owner_of(a) > owner_of(b) || (owner_of(a) == owner_of(b) && i > j);
      const Item& later = a_later ? a : b;
      const Item& other = a_later ? b : a;
      const std::string why = "would touch " + net_words(net_of(other));
      if (later.connection >= 0) {
        label_connection(later.connection, why);
      } else {
        move_pin(later.part, later.pin, why, &taken);
        changed_pins.insert({later.part, later.pin});
      }
      any = true;
    }
    return any;
  }

  // A connection whose own wires do not reach from pin to pin.
  bool mend_gaps() {
    std::vector<Item> items;
    SchematicNetwork n = network(&items, true);
    n.junctions = needed_junctions(n);
    const std::vector<int> group = schematic_groups(n);
    std::map<std::pair<int, int>, int> group_of_pin;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].connection < 0) group_of_pin[{items[i].part, items[i].pin}] = group[i];
    bool any = false;
    for (size_t k = 0; k < design.connections.size(); ++k) {
      const SchematicConnection& c = design.connections[k];
      if (connections[k].labelled) continue;
      if (group_of_pin[{c.part_a, c.pin_a}] != group_of_pin[{c.part_b, c.pin_b}]) {
        label_connection(static_cast<int>(k), "has wires that do not reach from pin to pin");
        any = true;
      }
    }
    return any;
  }

  // Labels: on each pin of a connection joined by labels, and on the pin
  // of a one-pin component that names its net.
  void labels(std::vector<GridPoint>* at, std::vector<std::string>* names) const {
    std::set<std::pair<int, int>> done;
    auto add = [&](int part, int number, int net) {
      if (!done.insert({part, number}).second) return;
      at->push_back(parts[static_cast<size_t>(part)].pins.at(number).at);
      names->push_back(design.net_names[static_cast<size_t>(net)]);
    };
    for (size_t k = 0; k < design.connections.size(); ++k) {
      const SchematicConnection& c = design.connections[k];
      if (c.part_a == c.part_b && c.pin_a == c.pin_b) continue;
      if (connections[k].labelled) {
        add(c.part_a, c.pin_a, c.net);
        add(c.part_b, c.pin_b, c.net);
      }
    }
    std::set<int> named;
    for (const SchematicConnection& c : design.connections)
      for (auto [part, number] : {std::pair{c.part_a, c.pin_a}, std::pair{c.part_b, c.pin_b}})
        if (drawing_store.slots[design.parts[static_cast<size_t>(part)].slot].pin_count == 1 &&
            named.insert(c.net).second)
          add(part, number, c.net);
  }

  // The nets KiCad will find, against the design's.
  void check_nets() {
    std::vector<Item> items;
    SchematicNetwork n = network(&items, true);
    n.junctions = needed_junctions(n);
    const std::vector<int> group = schematic_groups(n);
    std::map<int, std::set<int>> nets_of_group;
    std::map<int, std::set<int>> groups_of_net;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].connection >= 0) continue;
      const int net = net_of(items[i]);
      if (net < 0) continue;
      nets_of_group[group[i]].insert(net);
      groups_of_net[net].insert(group[i]);
    }
    for (const auto& [net, groups] : groups_of_net)
      if (groups.size() > 1)
        warnings->push_back("net " + design.net_names[static_cast<size_t>(net)] +
                            " falls apart in the schematic; its netlist will differ from the board's");
    for (const auto& [g, nets] : nets_of_group)
      if (nets.size() > 1)
        warnings->push_back("net " + design.net_names[static_cast<size_t>(*nets.begin())] +
                            " is joined to others in the schematic; its netlist will differ from the board's");
  }

  // Wires of a piece that holds no pin and no label (a stray stroke of a
  // connection) would be a wire connected to nothing: they are lines.
  void loosen_stray_wires() {
    std::vector<Item> items;
    SchematicNetwork n = network(&items, true);
    n.junctions = needed_junctions(n);
    const std::vector<int> group = schematic_groups(n);
    std::vector<char> anchored(group.size(), 0);
    for (size_t i = 0; i < group.size(); ++i)
      if (i >= items.size() || items[i].connection < 0) anchored[static_cast<size_t>(group[i])] = 1;
    std::map<int, std::set<int>> stray;  // by connection, its wires' places
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].connection >= 0 && !anchored[static_cast<size_t>(group[i])])
        stray[items[i].connection].insert(items[i].wire);
    for (const auto& [k, places] : stray) {
      Connection& c = connections[static_cast<size_t>(k)];
      std::vector<SchematicWire> drawn, joins;
      int wire = 0;
      for (auto* set : {&c.drawn, &c.joins})
        for (const SchematicWire& s : *set) {
          (places.count(wire++) ? c.loose : set == &c.drawn ? drawn : joins).push_back(s);
        }
      c.drawn = drawn;
      c.joins = joins;
    }
  }

  void build() {
    sheet = choose_sheet();
    lay_out_parts();
    lay_wires();
    place_connected_pins();
    place_free_pins();
    // A gap is looked for only in a round that found no contact, and closing one starts the next
    // round with contacts again, since labels change which wires remain. The loop ends when
    // neither finds anything; the bound of 1000 makes it end in any case, and check_nets reports
    // differences that are left.
    for (int round = 0; round < 1000; ++round)
      if (!mend_contacts() && !mend_gaps()) break;
    loosen_stray_wires();
    check_nets();
  }
};

// --- The pictures as library symbols.

LibraryPoint library_point(const Builder& b, GridPoint anchor, float x, float y) {
  const Place p = b.sheet_place(x, y);
  return {p.x - grid_length(anchor.x), grid_length(anchor.y) - p.y};
}

// For pins: the difference is taken in whole steps, so once the symbol is put at its anchor the
// pin falls exactly on the grid point where the wires end.
LibraryPoint library_grid_point(GridPoint anchor, GridPoint g) {
  return {grid_length(g.x - anchor.x), grid_length(anchor.y - g.y)};
}

// A line's dot at an end, as the screen fills it: about the size of
// KiCad's own junction dot.
constexpr SexprLength LINE_DOT_RADIUS = 4572;  // 0.018 inch

void add_line_dots(const Builder& b, GridPoint anchor, float ox, float oy, const LineEntity& l, LibrarySymbol* s) {
  if (l.flags & DOT_AT_START) s->circles.push_back({library_point(b, anchor, ox + l.x1, oy + l.y1), LINE_DOT_RADIUS, true});
  if (l.flags & DOT_AT_END) s->circles.push_back({library_point(b, anchor, ox + l.x2, oy + l.y2), LINE_DOT_RADIUS, true});
}

// An arc as the drawing draws it: counter-clockwise on the screen from its
// start to its end.
void add_arc(const Builder& b, GridPoint anchor, float ox, float oy, const ArcEntity& a, LibrarySymbol* s) {
  const float cx = ox + a.cx, cy = oy + a.cy;
  if (a.start_x == a.end_x && a.start_y == a.end_y) {
    s->circles.push_back({library_point(b, anchor, cx, cy), to_length(a.radius)});
    return;
  }
  const double start = std::atan2(-(static_cast<double>(a.start_y) - a.cy), static_cast<double>(a.start_x) - a.cx);
  // The difference of two angles can be negative, so turns are added until it is above 0. From the
  // right of the centre to the top it is a quarter turn, with the middle at 45 degrees; from the
  // top to the right it is -90 degrees and becomes 270, the long way round.
  double sweep = std::atan2(-(static_cast<double>(a.end_y) - a.cy), static_cast<double>(a.end_x) - a.cx) - start;
  while (sweep <= 0) sweep += 2 * PI;
  const double mid = start + sweep / 2;
  const Place c = b.sheet_place(cx, cy);
  const double r = static_cast<double>(to_length(a.radius));
  const Length mx = c.x + std::llround(r * std::cos(mid)), my = c.y - std::llround(r * std::sin(mid));
  s->arcs.push_back({library_point(b, anchor, ox + a.start_x, oy + a.start_y),
                     {mx - grid_length(anchor.x), grid_length(anchor.y) - my},
                     library_point(b, anchor, ox + a.end_x, oy + a.end_y)});
}

// Takes off blanks only, not tabs or other white space. A text of nothing but blanks gives an
// empty string, which callers use to skip it.
std::string trimmed(const char* text) {
  std::string t = text;
  const size_t first = t.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

// A text's place as KiCad anchors it, centred across its line (KiCad's
// bottom is below the descenders): the middle of the left edge of a
// horizontal text's cells; a vertical one reads upward from the bottom of
// its column, from the middle of the column's foot.
struct TextPlace {
  Length x, y;
  bool vertical;
  Length size;
};
TextPlace text_place(const Builder& b, float ox, float oy, const TextEntity& t) {
  const Place p = b.sheet_place(ox + t.x, oy + t.y);
  const Length size = to_length(t.size);
  // A character cell is as wide as the text is high, so the length is the size times the number of
  // bytes. Four characters of size 25400 reach 101600 down from the top of the column, and that
  // foot is where a vertical text is anchored.
  const Length along = size * static_cast<Length>(std::strlen(t.text));
  if (t.orientation == 1) return {p.x, p.y + size / 2, false, size};
  return {p.x + size / 2, p.y + along, true, size};
}

// Turns the definition file's base name into capitals, digits, '-' and '_': "my part.def" gives
// MY_PART. A null part stands for the free drawing. The cast to unsigned char is needed because
// std::isalnum is undefined for negative char values.
std::string symbol_stem(const SchematicPart* part) {
  std::string stem = part ? os_base_name_without_extension(drawing_store.slots[part->slot].definition_file) : "GRAPHIC";
  for (char& c : stem)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) c = '_';
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
  return stem.empty() ? "PART" : stem;
}

struct Field {
  Length x, y;
  bool vertical, hidden;
  Length size;
};

// One placed symbol. The symbol is an index into the library's symbols and names. The id is
// written twice, in the symbol and in the path at the end of the schematic, and both must agree.
struct Instance {
  size_t symbol;
  GridPoint at;
  std::string reference, value, footprint;
  Field reference_field;
  bool graphic;
  std::vector<std::string> pins;
  std::string id;
  int slot;
};

// Symbols without repeats: components whose key is equal share one, named after the first of them.
// symbols and names run parallel. Different pictures from one definition file get a number, so the
// first is AXIAL2 and the next AXIAL2_2.
struct Library {
  std::vector<LibrarySymbol> symbols;
  std::vector<std::string> names;
  std::map<std::string, size_t> by_key;
  std::map<std::string, int> stems;

  size_t add(const LibrarySymbol& s, const std::string& stem) {
    // The present size is the index the symbol will have if it is new, so it must be read before
    // the push_back below. If the key is known, emplace leaves the map alone and returns the
    // earlier index.
    auto [at, fresh] = by_key.emplace(library_symbol_key(s), symbols.size());
    if (fresh) {
      const int n = ++stems[stem];
      symbols.push_back(s);
      names.push_back(n == 1 ? stem : stem + "_" + std::to_string(n));
    }
    return at->second;
  }
};

void write_font(SexprWriter* w, Length size) {
  sexpr_open(w, "font");
  sexpr_point(w, "size", size, size);
  sexpr_close(w);
}

void write_at(SexprWriter* w, Length x, Length y, int angle) {
  sexpr_open(w, "at");
  sexpr_mm(w, x);
  sexpr_mm(w, y);
  sexpr_int(w, angle);
  sexpr_close(w);
}

// A width of 0 and a colour of four zeros tell KiCad to use its own defaults.
void write_stroke(SexprWriter* w, const char* type) {
  sexpr_open(w, "stroke");
  sexpr_open(w, "width");
  sexpr_int(w, 0);
  sexpr_close(w);
  sexpr_atom_list(w, "type", type);
  sexpr_open(w, "color");
  for (int i = 0; i < 4; ++i) sexpr_int(w, 0);
  sexpr_close(w);
  sexpr_close(w);
}

// The stroke of every wire or line of a kind, made once and spliced in.
std::string stroke_of(const char* type) {
  SexprWriter once;
  // The depth at the point of use: inside the schematic's list and the wire or polyline in it. It
  // has to follow if write_segment nests the stroke differently.
  once.depth = 2;
  write_stroke(&once, type);
  return once.out;
}

void write_segment(SexprWriter* w, const char* token, Length x1, Length y1, Length x2, Length y2,
                   const std::string& stroke, const std::string& id) {
  sexpr_open(w, token, SexprPlace::NEW_LINE);
  sexpr_open(w, "pts");
  sexpr_point(w, "xy", x1, y1);
  sexpr_point(w, "xy", x2, y2);
  sexpr_close(w);
  sexpr_splice(w, stroke);
  sexpr_string_list(w, "uuid", id);
  sexpr_close(w);
}

void write_property(SexprWriter* w, const char* key, const std::string& value, int id, const Field& f) {
  sexpr_open(w, "property", SexprPlace::NEW_LINE);
  sexpr_string(w, key);
  sexpr_string(w, value);
  sexpr_open(w, "id");
  sexpr_int(w, id);
  sexpr_close(w);
  write_at(w, f.x, f.y, f.vertical ? 90 : 0);
  sexpr_open(w, "effects");
  write_font(w, f.size);
  if (!f.hidden) {
    sexpr_atom_list(w, "justify", "left");
  } else {
    sexpr_atom(w, "hide");
  }
  sexpr_close(w);
  sexpr_close(w);
}

// Three digits at most, which also keeps std::atoi in range. Leading zeros are accepted, so "01"
// matches pin 1; a number the component has no pin for stays an ordinary text.
bool is_number_of_pin(const std::string& text, const std::map<int, Pin>& pins) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  return pins.count(std::atoi(text.c_str())) > 0;
}

}  // namespace

// A net takes the designation of its first one-pin component, else a name from its first pin such
// as Net-(R1-Pad2). On entry the nodes carry designations and on return references, so it must run
// once per set of nets. A designation missing from components makes at() throw.
void name_kicad_nets(const std::vector<KicadComponent>& components, const std::vector<std::string>& references,
                     std::vector<KicadNet>* nets) {
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < components.size(); ++i) index.emplace(components[i].designation, i);
  std::set<std::string> names;
  for (KicadNet& net : *nets) {
    std::string name;
    for (const KicadNode& node : net.nodes) {
      const size_t i = index.at(node.designation);
      if (name.empty() && components[i].pin_count == 1) name = kicad_text(node.designation);
    }
    if (name.empty() && !net.nodes.empty())
      name = "Net-(" + references[index.at(net.nodes[0].designation)] + "-Pad" + std::to_string(net.nodes[0].pin) + ")";
    // Names are unique: two nets of one name would be one to KiCad.
    std::string unique = name;
    // Tries _2, _3 and so on until the name is free: if GND is taken, the next net of that name is
    // GND_2. Checking against all names given so far also covers a net that was already called
    // GND_2.
    for (int n = 2; names.count(unique); ++n) unique = name + "_" + std::to_string(n);
    names.insert(unique);
    net.name = unique;
    // Kept to the end, because the naming above still looks nodes up by designation.
    for (KicadNode& node : net.nodes) node.designation = references[index.at(node.designation)];
  }
}

// Parts come in the order of components, so an index into one fits the other, followed by the
// slots that are not on the board. It expects nets after name_kicad_nets, since pins are looked up
// by reference. Connections not in joined are kept by number, to be drawn as lines.
SchematicDesign schematic_design(const Design& design, const std::vector<KicadComponent>& components,
                                 const std::vector<std::string>& references, const std::vector<KicadNet>& nets,
                                 const std::vector<int>& joined, std::vector<std::string>* warnings) {
  SchematicDesign d;
  std::map<std::string, int> part_of;  // by designation
  std::vector<char> in_board(SLOT_COUNT, 0);
  for (size_t i = 0; i < components.size(); ++i) {
    const KicadComponent& c = components[i];
    SchematicPart part{c.slot, references[i], c.footprint.empty() ? "" : KICAD_LIBRARY_NICKNAME + (":" + c.footprint),
                       {}};
    if (!c.footprint.empty())
      for (int n = 1; n <= std::min(c.pad_count, c.pin_count); ++n) part.pins.push_back(n);
    part_of[c.designation] = static_cast<int>(i);
    in_board[static_cast<size_t>(c.slot)] = 1;
    d.parts.push_back(part);
  }
  std::map<std::pair<std::string, int>, int> net_of;
  for (size_t n = 0; n < nets.size(); ++n) {
    d.net_names.push_back(nets[n].name);
    for (const KicadNode& node : nets[n].nodes) net_of[{node.designation, node.pin}] = static_cast<int>(n);
  }
  // Connection numbers start at 1, hence the extra entry here and the - 1 when the design's list
  // is indexed.
  std::vector<char> is_joined(design.connections.size() + 1, 0);
  for (int number : joined) {
    is_joined[static_cast<size_t>(number)] = 1;
    const DesignConnection& r = design.connections[static_cast<size_t>(number) - 1];
    const int a = part_of.at(r.source_designation), b = part_of.at(r.destination_designation);
    d.connections.push_back({number, a, r.source_pin, b, r.destination_pin,
                             net_of.at({references[static_cast<size_t>(a)], r.source_pin})});
    for (auto [part, pin] : {std::pair{a, r.source_pin}, std::pair{b, r.destination_pin}}) {
      std::vector<int>& pins = d.parts[static_cast<size_t>(part)].pins;
      // Inserted at its sorted place, and only if missing: several connections may share a pin,
      // and the list stays in rising order.
      if (std::find(pins.begin(), pins.end(), pin) == pins.end()) pins.insert(std::upper_bound(pins.begin(), pins.end(), pin), pin);
    }
  }
  for (size_t number = 1; number <= design.connections.size(); ++number)
    if (!is_joined[number]) d.drawn_only.push_back(static_cast<int>(number));
  for (int s = 1; s <= drawing_store.component_count; ++s) {
    if (in_board[static_cast<size_t>(s)]) continue;
    const ComponentSlot& slot = drawing_store.slots[s];
    const std::string designation = trimmed(slot.designation);
    if (part_of.count(slot.designation))
      warnings->push_back("component " + std::to_string(s) + " (" + slot.name + ") is designated " + designation +
                          " as an earlier one is: in the schematic it is a picture out of the netlist");
    // KiCad leaves references that begin with '#' out of the netlist. The slot number keeps them
    // apart: a second R1 in slot 7 becomes #R1-7, and a slot without a designation #X-7.
    d.parts.push_back({s, "#" + (designation.empty() ? std::string("X") : kicad_text(designation)) + "-" + std::to_string(s), "", {}});
  }
  return d;
}

// First the builder settles pins, wires and labels; then pictures become library symbols with an
// instance for each placed one; last the schematic is written in one pass. The symbols must be
// complete before writing begins, as the file carries its own copy of them ahead of the items that
// use them.
void build_kicad_schematic(const SchematicDesign& design, KicadSchematic* out, std::vector<std::string>* warnings) {
  Builder b{design, warnings, {}, {}, {}};
  b.build();

  // The components' symbols.
  Library library;
  std::vector<Instance> instances;
  for (size_t i = 0; i < design.parts.size(); ++i) {
    const SchematicPart& part = design.parts[i];
    const ComponentSlot& slot = drawing_store.slots[part.slot];
    const Part& p = b.parts[i];
    LibrarySymbol s;
    const bool out_of_netlist = !part.reference.empty() && part.reference[0] == '#';
    s.graphic = out_of_netlist;
    std::string prefix = kicad_text(trimmed(slot.designation));
    while (!prefix.empty() && std::isdigit(static_cast<unsigned char>(prefix.back()))) prefix.pop_back();
    s.reference_prefix = out_of_netlist ? "#" : prefix.empty() ? "U" : prefix;
    const float ox = slot.x1, oy = slot.y1;
    for (const LineEntity* l = slot.lines.head; l; l = l->next) {
      // A line without length is left out, but its dots are still added below, so a lone dot in
      // the picture survives.
      if (l->x1 != l->x2 || l->y1 != l->y2)
        s.lines.push_back({library_point(b, p.anchor, ox + l->x1, oy + l->y1),
                           library_point(b, p.anchor, ox + l->x2, oy + l->y2)});
      add_line_dots(b, p.anchor, ox, oy, *l, &s);
    }
    for (const ArcEntity* a = slot.arcs.head; a; a = a->next) add_arc(b, p.anchor, ox, oy, *a, &s);
    // The symbol's index is a placeholder until library.add at the end of the loop, because the
    // key depends on the texts and pins still to come.
    Instance inst{0, p.anchor, part.reference, kicad_text(slot.name), part.footprint, {}, out_of_netlist, {}, uuid(UUID_SYMBOL, part.slot), part.slot};
    // Used when the picture doesn't show the designation: the reference is still needed, but stays
    // hidden at the anchor so that the schematic looks like the drawing.
    inst.reference_field = {grid_length(p.anchor.x), grid_length(p.anchor.y), false, true, FIELD_SIZE};
    bool reference_placed = false;
    const std::string designation = trimmed(slot.designation);
    for (const TextEntity* t = slot.texts.head; t; t = t->next) {
      const std::string text = trimmed(t->text);
      if (text.empty()) continue;
      const TextPlace at = text_place(b, ox, oy, *t);
      // The first text equal to the designation becomes the reference field and is kept out of the
      // symbol. Otherwise R1 and R2 would have different pictures and could not share one. A
      // further text with the same words stays a part of the picture.
      if (!reference_placed && !designation.empty() && text == designation) {
        inst.reference_field = {at.x, at.y, at.vertical, false, at.size};
        reference_placed = true;
      } else if (is_number_of_pin(text, p.pins)) {
        s.pin_numbers_shown = true;
      } else {
        // The text goes in untrimmed, since text_place worked from the start of its cells and
        // leading blanks hold the visible part in position.
        s.texts.push_back({kicad_text(t->text),
                           {at.x - grid_length(p.anchor.x), grid_length(p.anchor.y) - at.y},
                           at.vertical,
                           at.size});
      }
    }
    for (const auto& [number, pin] : p.pins) {
      s.pins.push_back({std::to_string(number), library_grid_point(p.anchor, pin.at), pin_angle(p.outline, pin.at)});
      inst.pins.push_back(std::to_string(number));
    }
    inst.symbol = library.add(s, symbol_stem(&part));
    instances.push_back(inst);
  }
  // The free drawing's arcs and circles, each a graphic symbol.
  const ComponentSlot& free_drawing = drawing_store.slots[0];
  // Counts the arcs and then the dots, so that both draw their references (#G1, #G2 and so on) and
  // identifiers from one series without a clash.
  int arc_number = 0;
  for (const ArcEntity* a = free_drawing.arcs.head; a; a = a->next) {
    ++arc_number;
    // The anchor is the grid point nearest the centre. Arcs of the same shape whose centres lie
    // equally off the grid then have equal coordinates and share a symbol.
    const GridPoint anchor = b.grid_point(free_drawing.x1 + a->cx, free_drawing.y1 + a->cy);
    LibrarySymbol s;
    s.reference_prefix = "#G";
    s.graphic = true;
    add_arc(b, anchor, free_drawing.x1, free_drawing.y1, *a, &s);
    Instance inst{library.add(s, "GRAPHIC"), anchor, "#G" + std::to_string(arc_number), "", "", {}, true, {},
                  uuid(UUID_GRAPHIC, arc_number), 0};
    inst.reference_field = {grid_length(anchor.x), grid_length(anchor.y), false, true, FIELD_SIZE};
    instances.push_back(inst);
  }
  // The dots at the ends of the free drawing's lines and of the wires, each
  // a graphic symbol too: a junction on the sheet would connect what the
  // drawing does not.
  auto add_dot_symbols = [&](const LineEntity* lines, float ox, float oy) {
    for (const LineEntity* l = lines; l; l = l->next)
      for (int end = 0; end < 2; ++end) {
        if (!(l->flags & (end == 0 ? DOT_AT_START : DOT_AT_END))) continue;
        ++arc_number;
        const float x = ox + (end == 0 ? l->x1 : l->x2), y = oy + (end == 0 ? l->y1 : l->y2);
        const GridPoint anchor = b.grid_point(x, y);
        LibrarySymbol s;
        s.reference_prefix = "#G";
        s.graphic = true;
        s.circles.push_back({library_point(b, anchor, x, y), LINE_DOT_RADIUS, true});
        Instance inst{library.add(s, "GRAPHIC"), anchor, "#G" + std::to_string(arc_number), "", "", {}, true, {},
                      uuid(UUID_GRAPHIC, arc_number), 0};
        inst.reference_field = {grid_length(anchor.x), grid_length(anchor.y), false, true, FIELD_SIZE};
        instances.push_back(inst);
      }
  };
  add_dot_symbols(free_drawing.lines.head, free_drawing.x1, free_drawing.y1);
  // Wires are stored in drawing coordinates, so their origin is 0, unlike the free drawing's
  // lines. All connections are covered, including those that come out as plain lines.
  for (int c = 1; c <= drawing_store.connection_count; ++c) add_dot_symbols(drawing_store.connections[c].wires.head, 0, 0);
  for (Instance& inst : instances)
    if (inst.value.empty()) inst.value = library.names[inst.symbol];

  // Written once and used both in the symbol library file and in the schematic's own copy, so the
  // two can't differ.
  std::vector<std::string> bodies;
  for (size_t i = 0; i < library.symbols.size(); ++i)
    bodies.push_back(library_symbol_body(library.symbols[i], library.names[i]));
  out->symbols = format_symbol_library(bodies, library.names);

  SexprWriter w;
  // Only a hint to save reallocations; the text may grow beyond it.
  w.out.reserve(out->symbols.size() + 256 * static_cast<size_t>(drawing_store.connection_count + 1) * 4);
  sexpr_open(&w, "kicad_sch");
  sexpr_atom_list(&w, "version", "20211123");
  sexpr_atom_list(&w, "generator", "velmora");
  sexpr_string_list(&w, "uuid", uuid(UUID_SHEET, 0), SexprPlace::NEW_LINE);
  sexpr_open(&w, "paper", SexprPlace::NEW_LINE);
  sexpr_string(&w, b.sheet.paper);
  // A named paper implies its size, while "User" must be followed by width and height.
  if (b.sheet.paper == "User") {
    sexpr_mm(&w, b.sheet.width);
    sexpr_mm(&w, b.sheet.height);
  }
  sexpr_close(&w);
  sexpr_open(&w, "lib_symbols", SexprPlace::NEW_LINE);
  for (size_t i = 0; i < library.symbols.size(); ++i)
    write_library_symbol(&w, std::string(KICAD_LIBRARY_NICKNAME) + ":" + library.names[i], bodies[i]);
  sexpr_close(&w);

  const std::string wire_stroke = stroke_of("default"), line_stroke = stroke_of("solid");
  std::vector<Builder::Item> items;
  // Built again because loosening changed the wires after the last mending. The items aren't used
  // here; the labels are, further down.
  SchematicNetwork network = b.network(&items, true);
  for (const GridPoint& j : needed_junctions(network)) {
    sexpr_open(&w, "junction", SexprPlace::NEW_LINE);
    sexpr_point(&w, "at", grid_length(j.x), grid_length(j.y));
    sexpr_open(&w, "diameter");
    sexpr_int(&w, 0);
    sexpr_close(&w);
    sexpr_open(&w, "color");
    for (int i = 0; i < 4; ++i) sexpr_int(&w, 0);
    sexpr_close(&w);
    sexpr_string_list(&w, "uuid", uuid(UUID_JUNCTION, j.x, j.y));
    sexpr_close(&w);
  }
  for (size_t k = 0; k < design.connections.size(); ++k) {
    const Connection& c = b.connections[k];
    const int number = design.connections[k].number;
    if (c.labelled) continue;
    for (size_t s = 0; s < c.drawn.size(); ++s)
      write_segment(&w, "wire", grid_length(c.drawn[s].a.x), grid_length(c.drawn[s].a.y), grid_length(c.drawn[s].b.x),
                    grid_length(c.drawn[s].b.y), wire_stroke, uuid(UUID_WIRE, number, static_cast<long long>(s)));
    for (size_t s = 0; s < c.joins.size(); ++s)
      write_segment(&w, "wire", grid_length(c.joins[s].a.x), grid_length(c.joins[s].a.y), grid_length(c.joins[s].b.x),
                    grid_length(c.joins[s].b.y), wire_stroke, uuid(UUID_JOIN, number, static_cast<long long>(s)));
  }
  // Lines: the free drawing's, and the wires of connections that are no
  // wires in the schematic.
  int line_number = 0;
  for (const LineEntity* l = free_drawing.lines.head; l; l = l->next) {
    // Counted before lines without length are skipped, so that the number is the line's place in
    // the list.
    ++line_number;
    if (l->x1 == l->x2 && l->y1 == l->y2) continue;
    const Place a = b.sheet_place(free_drawing.x1 + l->x1, free_drawing.y1 + l->y1);
    const Place e = b.sheet_place(free_drawing.x1 + l->x2, free_drawing.y1 + l->y2);
    // The 0 stands where a connection's number goes for other lines. Connections are numbered from
    // 1, so the free drawing's lines can't share an identifier with theirs.
    write_segment(&w, "polyline", a.x, a.y, e.x, e.y, line_stroke, uuid(UUID_LINE, 0, line_number));
  }
  for (size_t k = 0; k < design.connections.size(); ++k) {
    const Connection& c = b.connections[k];
    if (c.labelled) continue;
    for (size_t s = 0; s < c.loose.size(); ++s)
      write_segment(&w, "polyline", grid_length(c.loose[s].a.x), grid_length(c.loose[s].a.y),
                    grid_length(c.loose[s].b.x), grid_length(c.loose[s].b.y), line_stroke,
                    uuid(UUID_LINE, design.connections[k].number, 1000 + static_cast<long long>(s)));
  }
  // Connections outside the netlist and those joined by labels are drawn alike, from the store at
  // their exact places and not from the grid. Sorting puts them in the order of their numbers,
  // whichever reason made them lines.
  std::vector<int> as_lines = design.drawn_only;
  for (size_t k = 0; k < design.connections.size(); ++k)
    if (b.connections[k].labelled) as_lines.push_back(design.connections[k].number);
  std::sort(as_lines.begin(), as_lines.end());
  for (int number : as_lines) {
    int s = 0;
    for (const LineEntity* l = drawing_store.connections[number].wires.head; l; l = l->next, ++s) {
      if (l->x1 == l->x2 && l->y1 == l->y2) continue;
      const Place a = b.sheet_place(l->x1, l->y1), e = b.sheet_place(l->x2, l->y2);
      write_segment(&w, "polyline", a.x, a.y, e.x, e.y, line_stroke, uuid(UUID_LINE, number, s));
    }
  }
  int text_number = 0;
  for (const TextEntity* t = free_drawing.texts.head; t; t = t->next) {
    ++text_number;
    if (trimmed(t->text).empty()) continue;
    const Place p = b.sheet_place(free_drawing.x1 + t->x, free_drawing.y1 + t->y);
    const Length size = to_length(t->size);
    sexpr_open(&w, "text", SexprPlace::NEW_LINE);
    sexpr_string(&w, kicad_text(t->text));
    // KiCad sets a sheet's text as its bottom justification would,
    // whatever the file says: the middle of the glyphs lies 0.85 of the
    // size above its point (left of it at 270 degrees, where it reads
    // upward, ending at its point).
    const bool horizontal = t->orientation == 1;
    // The glyphs' middle should lie half the size below the stored point, and KiCad sets it 0.85
    // of the size above its own. For size 25400 that is 12700 + 21590 = 34290. Multiplying by 17
    // before dividing matters: 17 / 20 alone is 0 in integers.
    const Length raised = size / 2 + size * 17 / 20;
    if (horizontal)
      write_at(&w, p.x, p.y + raised, 0);
    else
      write_at(&w, p.x + raised, p.y, 270);
    sexpr_open(&w, "effects", SexprPlace::NEW_LINE);
    write_font(&w, size);
    // A vertical text ends at its point, which is the top of its column, so it is justified right;
    // a horizontal one begins at its point.
    sexpr_atom_list(&w, "justify", horizontal ? "left" : "right");
    sexpr_close(&w);
    sexpr_string_list(&w, "uuid", uuid(UUID_TEXT, 0, text_number));
    sexpr_close(&w);
  }
  for (size_t i = 0; i < network.labels.size(); ++i) {
    // Global: KiCad names the net as the label reads, without the sheet's path.
    sexpr_open(&w, "global_label", SexprPlace::NEW_LINE);
    sexpr_string(&w, network.label_names[i]);
    sexpr_atom_list(&w, "shape", "passive");
    write_at(&w, grid_length(network.labels[i].x), grid_length(network.labels[i].y), 0);
    sexpr_open(&w, "effects", SexprPlace::NEW_LINE);
    write_font(&w, FIELD_SIZE);
    sexpr_open(&w, "justify");
    sexpr_atom(&w, "left");
    sexpr_atom(&w, "bottom");
    sexpr_close(&w);
    sexpr_close(&w);
    // Made from the label's place, as for junctions: a label that stays put keeps its identifier
    // even when others come or go.
    sexpr_string_list(&w, "uuid", uuid(UUID_LABEL, network.labels[i].x, network.labels[i].y));
    sexpr_close(&w);
  }
  for (const Instance& inst : instances) {
    sexpr_open(&w, "symbol", SexprPlace::NEW_LINE);
    sexpr_string_list(&w, "lib_id", std::string(KICAD_LIBRARY_NICKNAME) + ":" + library.names[inst.symbol]);
    write_at(&w, grid_length(inst.at.x), grid_length(inst.at.y), 0);
    sexpr_open(&w, "unit");
    sexpr_int(&w, 1);
    sexpr_close(&w);
    // Graphics stay out of the bill of materials and off the board, in line with their references
    // beginning with '#'.
    sexpr_atom_list(&w, "in_bom", inst.graphic ? "no" : "yes");
    sexpr_atom_list(&w, "on_board", inst.graphic ? "no" : "yes");
    sexpr_string_list(&w, "uuid", inst.id);
    const Field hidden{grid_length(inst.at.x), grid_length(inst.at.y), false, true, FIELD_SIZE};
    // The numbers 0 to 3 are KiCad's fixed ones for these four fields and must not be exchanged.
    // Only the reference may be visible; the other fields lie hidden at the anchor.
    write_property(&w, "Reference", inst.reference, 0, inst.reference_field);
    write_property(&w, "Value", inst.value, 1, hidden);
    write_property(&w, "Footprint", inst.footprint, 2, hidden);
    write_property(&w, "Datasheet", "", 3, hidden);
    for (const std::string& pin : inst.pins) {
      sexpr_open(&w, "pin", SexprPlace::NEW_LINE);
      sexpr_string(&w, pin);
      // Slot and pin number together identify the pin. Graphics of the free drawing have slot 0
      // but no pins, so they don't get here.
      sexpr_string_list(&w, "uuid", uuid(UUID_PIN, inst.slot, std::atoi(pin.c_str())));
      sexpr_close(&w);
    }
    sexpr_close(&w);
  }
  sexpr_open(&w, "sheet_instances", SexprPlace::NEW_LINE);
  sexpr_open(&w, "path", SexprPlace::NEW_LINE);
  sexpr_string(&w, "/");
  sexpr_string_list(&w, "page", "1");
  sexpr_close(&w);
  sexpr_close(&w);
  sexpr_open(&w, "symbol_instances", SexprPlace::NEW_LINE);
  for (const Instance& inst : instances) {
    sexpr_open(&w, "path", SexprPlace::NEW_LINE);
    // The root sheet's path followed by the symbol's identifier. KiCad 6 takes the reference from
    // this table, so reference, value and footprint repeat what the symbol above says.
    sexpr_string(&w, "/" + inst.id);
    sexpr_string_list(&w, "reference", inst.reference, SexprPlace::NEW_LINE);
    sexpr_open(&w, "unit");
    sexpr_int(&w, 1);
    sexpr_close(&w);
    sexpr_string_list(&w, "value", inst.value);
    sexpr_string_list(&w, "footprint", inst.footprint);
    sexpr_close(&w);
  }
  sexpr_close(&w);
  sexpr_close_on_new_line(&w);
  out->schematic = sexpr_finish(&w);
}
