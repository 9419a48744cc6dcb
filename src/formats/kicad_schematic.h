// The drawing as a KiCad 6 schematic: every component a symbol drawn from
// its own entities, every connection's wires as wires to pins placed where
// they meet the component, the free drawing on the sheet, so that KiCad's
// netlist of the schematic has the board's nets.
#pragma once
#include <string>
#include <vector>

#include "formats/kicad_export.h"

struct SchematicPart {
  int slot;
  std::string reference;  // KiCad text; starting with '#': out of the netlist
  std::string footprint;  // "velmora:NAME", or empty
  std::vector<int> pins;  // the symbol's pin numbers
};
struct SchematicConnection {
  int number;  // in the drawing's table
  int part_a, pin_a, part_b, pin_b;
  int net;
};
struct SchematicDesign {
  std::vector<SchematicPart> parts;
  std::vector<SchematicConnection> connections;  // those the nets are made of
  std::vector<std::string> net_names;
  std::vector<int> drawn_only;  // connections left out of the nets: their wires are lines
};

// The design of the components and nets the board export chose (its
// references, and its nets named by them), with every other component of
// the store (a designation used before, none at all) a picture out of the
// netlist, named in a warning. joined: the connections the nets are made
// of, numbered from 1 in the design's order, which is the store's.
SchematicDesign schematic_design(const Design& design, const std::vector<KicadComponent>& components,
                                 const std::vector<std::string>& references, const std::vector<KicadNet>& nets,
                                 const std::vector<int>& joined, std::vector<std::string>* warnings);

// How the two files begin as the export writes them; KiCad's own
// editors write another generator.
constexpr const char* KICAD_SCHEMATIC_HEAD = "(kicad_sch (version 20211123) (generator velmora)";
constexpr const char* KICAD_SYMBOLS_HEAD = "(kicad_symbol_lib (version 20211014) (generator velmora)";

struct KicadSchematic {
  std::string schematic;  // NAME.kicad_sch
  std::string symbols;    // NAME.kicad_sym
};
// Warnings name each place where the drawn geometry would have joined or
// parted nets and how it was mended.
void build_kicad_schematic(const SchematicDesign& design, KicadSchematic* out, std::vector<std::string>* warnings);

// The nets of the board with its references, and each net holding a
// one-pin component named after that component's designation.
void name_kicad_nets(const std::vector<KicadComponent>& components, const std::vector<std::string>& references,
                     std::vector<KicadNet>* nets);
