// The KiCad export: the drawing's components, the nets their connections
// make and a footprint for each definition file and pad size, as a KiCad 6
// project (NAME.kicad_pro, NAME.net, fp-lib-table, NAME.pretty/).
#pragma once
#include <string>
#include <vector>

#include "formats/definition_file.h"

// The project's footprint library, as the netlist and fp-lib-table name it.
constexpr const char* KICAD_LIBRARY_NICKNAME = "velmora";

// One pin of a net: a component's designation and a pin number.
struct KicadNode {
  std::string designation;
  int pin;
};
struct KicadNet {
  std::string name;
  std::vector<KicadNode> nodes;  // in component order, then by pin
};

// A component of the project: the lowest-numbered slot of its designation,
// as the netlist export chooses them.
struct KicadComponent {
  int slot;
  std::string footprint;  // empty: no footprint (its definition file could not be read)
  int pad_count;          // pins with a pad; pin_count when there is no footprint
};

// The groups of pins joined by connections, directly or through other pins.
// A connection naming a designation that no component has, or a pin outside
// 1 to the component's pin count (or beyond its footprint's pads), is left
// out whole with a warning naming it. Nets come in the order of their first
// pin; each is named after that pin.
std::vector<KicadNet> kicad_nets(const std::vector<KicadComponent>& components, std::vector<std::string>* warnings);

// "AXIAL2.DEF" and pad size code 2 give "AXIAL2_PAD0p07in".
std::string kicad_footprint_name(const char* definition_file, int pad_size_code);

// A footprint: a pad at each pin's grid position (pin 1 at the origin, one
// cell 1.27 mm, columns to the right, rows down), round through-hole pads of
// the diameter (inches) with a drill of half of it, pin 1 square; the cells'
// outline on the silkscreen (clear of the pads) and the fabrication layer; a
// courtyard around it all.
std::string format_kicad_footprint(const std::string& name, const std::string& description,
                                   const PinLayoutContents& layout, float pad_diameter_inches);

// The text between quotes as KiCad reads it: quote and backslash escaped,
// control characters as blanks, bytes that are not UTF-8 taken as Latin-1.
std::string kicad_quoted(const std::string& text);
// The same text unquoted: UTF-8 kept, other bytes as Latin-1, control
// characters as blanks (the bill of materials shares the rule).
std::string kicad_utf8_text(const std::string& text);

// The files of the project for the drawing in the store, by their paths
// inside the project folder; source is the schematic's file name, as the
// netlist records it. Definition files are read from defiles_folder.
struct KicadFile {
  std::string path;
  std::string contents;
  // Written only where the folder has no such file yet: KiCad keeps the
  // board's setup in the project file, which an export again must not undo.
  bool kept_when_present = false;
};
struct KicadProject {
  std::string name;
  std::vector<std::string> folders;  // NAME.pretty, made even when it holds no footprint
  std::vector<KicadFile> files;      // NAME.pretty/ footprints first, NAME.kicad_pro last
};
void build_kicad_project(const std::string& name, const std::string& source, const std::string& defiles_folder,
                         KicadProject* project, std::vector<std::string>* warnings);

// Writes every file of the project into outdir (made if missing), but for
// those kept when present that are there already: all of them are written
// in full before any replaces its name, so that a failure leaves the folder
// as it was (and takes away the folders it made). On failure *error says
// which file and why.
bool write_kicad_project(const std::string& outdir, const KicadProject& project, std::string* error);

// The export as the command line runs it: the project named after the
// schematic file at schematic_path (its base name without the extension),
// definition files from the "defiles" folder beside it.
bool export_kicad_project(const char* schematic_path, const char* outdir, std::vector<std::string>* warnings,
                          std::string* error);
