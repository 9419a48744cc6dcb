// The KiCad export: the drawing's components, the nets their connections
// make and a footprint for each definition file and pad size, as a KiCad 6
// project (NAME.kicad_pro, NAME.net, fp-lib-table, NAME.pretty/).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/definition_file.h"
#include "formats/design.h"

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

// A component of the project: the design's component (the lowest-numbered
// slot of its designation) with the footprint made for it.
struct KicadComponent {
  int slot;
  std::string footprint;  // empty: no footprint (its definition file could not be read)
  int pad_count;          // pins with a pad; pin_count when there is no footprint
  std::string designation, name, definition_file;
  int pin_count;
  uint8_t pad_size_code;
};

// The groups of pins joined by connections, directly or through other pins.
// A connection naming a designation that no component has, or a pin outside
// 1 to the component's pin count (or beyond its footprint's pads), is left
// out whole with a warning naming it (connections are numbered from 1 in
// the order given). Nets come in the order of their first pin; each is
// named after that pin. joined, if given, gets the numbers of the
// connections that go in.
std::vector<KicadNet> kicad_nets(const std::vector<KicadComponent>& components,
                                 const std::vector<DesignConnection>& connections, std::vector<std::string>* warnings,
                                 std::vector<int>* joined = nullptr);

// "AXIAL2.DEF" and pad size code 2 give "AXIAL2_PAD0p07in": letters, digits,
// '-' and '_' only, so the name is a file name everywhere.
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

// The project's name made from the schematic's name (its base name without
// the extension), for every file name and every reference to one: what is
// not an ASCII letter or digit, a UTF-8 character beyond ASCII (C1 controls
// excepted) or one of " -_.+,()[]{}!#&'@=" becomes '_' (a '$' would be
// expanded in KiCad's library table, a backslash taken as a folder, a
// control character or a byte that is not UTF-8 read otherwise); blanks and
// dots at either end go. False, with *why, when no letter or digit (or
// character beyond ASCII) is left.
bool kicad_project_name(const std::string& schematic_name, std::string* name, std::string* why);

// The files of the project for the design, by their paths inside the
// project folder; name is the project's (kicad_project_name), source the
// schematic's file name, as the netlist records it. Definition files are
// read from defiles_folder. Footprint names (and so their file names) differ
// from each other without regard to letter case.
struct KicadFile {
  std::string path;
  std::string contents;
  // Written only where the folder has no such file yet (see
  // update_kicad_project_file for the project file).
  bool kept_when_present = false;
  // When not empty: a file there already is replaced only if it begins so,
  // as the export wrote it; once KiCad has saved it, it is KiCad's.
  std::string replaced_when_beginning = std::string();
};
struct KicadProject {
  std::string name;
  std::vector<std::string> folders;  // NAME.pretty, made even when it holds no footprint
  std::vector<KicadFile> files;      // NAME.pretty/ footprints first, NAME.kicad_pro last
  std::vector<KicadComponent> components;  // those exported, with their footprints
  std::vector<KicadNet> nets;
};
void build_kicad_project(const Design& design, const std::string& name, const std::string& source,
                         const std::string& defiles_folder, KicadProject* project, std::vector<std::string>* warnings);

// The project file KiCad reads for a new project.
std::string format_kicad_project_file(const std::string& name);
// KiCad keeps the board's setup in the project file: an export into an
// existing project sets only what the export owns there (the project's file
// name, the netlist's path) and keeps the rest as it stands. False when
// existing is not a JSON object (or what the export sets is there but not
// an object).
bool merge_kicad_project_file(const std::string& existing, const std::string& name, std::string* merged);
// The project's NAME.kicad_pro set for outdir: an existing one merged; one
// that cannot be read or merged kept as it is, with a warning saying why.
void update_kicad_project_file(const std::string& outdir, KicadProject* project, std::vector<std::string>* warnings);

// Writes every file of the project into outdir (made if missing), but for
// those kept when present that are there already: all of them are written
// in full before any replaces its name, so that a failure leaves the folder
// as it was (and takes away the folders it made). A NAME.pretty that is a
// symbolic link is refused (it may lead out of outdir); a file that is a
// link is replaced by the file, not written through. On failure *error says
// which file and why.
bool write_kicad_project(const std::string& outdir, const KicadProject& project, std::string* error);

// The export as the command line runs it: the project named after the
// schematic file at schematic_path (kicad_project_name; a warning when the
// name had to change), the design from the store, definition files from the
// "defiles" folder beside the schematic.
bool export_kicad_project(const char* schematic_path, const char* outdir, std::vector<std::string>* warnings,
                          std::string* error);
