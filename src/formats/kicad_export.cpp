// The KiCad export: components, nets and footprints as a KiCad 6 project.
// Lengths are held as integers of 0.1 micrometre, in which every grid
// position, pixel and pad size of a definition file is exact.
#include "formats/kicad_export.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/definition_file.h"
#include "formats/footprint_geometry.h"
#include "formats/kicad_schematic.h"
#include "formats/kicad_symbols.h"
#include "formats/kicad_text.h"
#include "formats/sexpr_writer.h"
#include "platform/os/os.h"
#include "platform/os/os_file_set.h"

namespace {

using Length = SexprLength;  // 0.1 micrometre

constexpr Length CELL = FOOTPRINT_CELL;    // 0.05 inch
constexpr Length MIL = 254;                // 0.001 inch
constexpr Length SILK_WIDTH = 1200;        // 0.12 mm
constexpr Length FAB_WIDTH = 1000;         // 0.10 mm
constexpr Length COURTYARD_WIDTH = 500;    // 0.05 mm
constexpr Length SILK_PAD_GAP = 2000;      // between a silkscreen line's edge and a pad's copper
constexpr Length COURTYARD_MARGIN = 2500;  // around the pads and the outline
constexpr Length COURTYARD_GRID = 100;     // its corners on 0.01 mm
constexpr Length DOT_RADIUS = 1000;        // an outline pixel alone
constexpr Length TEXT_OFFSET = 10000;      // reference and value texts beyond the courtyard
constexpr Length FONT_THICKNESS = 1500;    // 0.15 mm
// kicad_nets gives each component MAX_PIN + 1 = 256 ids, so 255 is the last pin number that does
// not run into the next component's ids.
constexpr int MAX_PIN = 255;

using Json = nlohmann::ordered_json;  // keys in the order they stand

std::string connection_words(int number, const DesignConnection& c) {
  return "connection " + std::to_string(number) + " (" + c.source_designation + " pin " + std::to_string(c.source_pin) +
         " to " + c.destination_designation + " pin " + std::to_string(c.destination_pin) + ")";
}

// Finds the representative of a pin's group and shortens the path on the way: each visited id is
// pointed at its grandparent. In a chain 1, 2, 3, 4 with root 4, a search from 1 leaves 1 pointing
// at 3 and returns 4. It changes parent, but not which ids belong together.
int find_root(std::vector<int>* parent, int id) {
  while ((*parent)[id] != id) {
    (*parent)[id] = (*parent)[(*parent)[id]];
    id = (*parent)[id];
  }
  return id;
}

// --- Footprint drawing.

using Segment = FootprintSegment;
using Box = FootprintBox;

Length round_out(Length v, bool up) { return round_to_grid(v, COURTYARD_GRID, up); }

void append_line(SexprWriter* w, const Segment& s, const char* layer, Length width) {
  sexpr_open(w, "fp_line", SexprPlace::NEW_LINE);
  sexpr_point(w, "start", s.x1, s.y1);
  sexpr_point(w, "end", s.x2, s.y2);
  sexpr_string_list(w, "layer", layer);
  sexpr_open(w, "width");
  sexpr_mm(w, width);
  sexpr_close(w);
  sexpr_close(w);
}

// A circle is given by its centre and a point on its rim, here DOT_RADIUS to the right.
void append_dot(SexprWriter* w, const Segment& s, const char* layer, Length width) {
  sexpr_open(w, "fp_circle", SexprPlace::NEW_LINE);
  sexpr_point(w, "center", s.x1, s.y1);
  sexpr_point(w, "end", s.x1 + DOT_RADIUS, s.y1);
  sexpr_string_list(w, "layer", layer);
  sexpr_open(w, "width");
  sexpr_mm(w, width);
  sexpr_close(w);
  sexpr_atom_list(w, "fill", "solid");
  sexpr_close(w);
}

// --- The project's files.

std::string format_netlist_file(const std::string& source, const std::vector<KicadComponent>& components,
                                const std::vector<std::string>& references, const std::vector<KicadNet>& nets) {
  SexprWriter w;
  sexpr_open(&w, "export");
  sexpr_string_list(&w, "version", "E");
  sexpr_open(&w, "design", SexprPlace::NEW_LINE);
  sexpr_string_list(&w, "source", source, SexprPlace::NEW_LINE);
  sexpr_string_list(&w, "tool", "velmora", SexprPlace::NEW_LINE);
  sexpr_close(&w);
  sexpr_open(&w, "components", SexprPlace::NEW_LINE);
  // references runs parallel to components: the same index must mean the same part in both.
  for (size_t i = 0; i < components.size(); ++i) {
    const KicadComponent& c = components[i];
    sexpr_open(&w, "comp", SexprPlace::NEW_LINE);
    sexpr_string_list(&w, "ref", references[i]);
    sexpr_string_list(&w, "value", kicad_text(c.name), SexprPlace::NEW_LINE);
    if (!c.footprint.empty())
      sexpr_string_list(&w, "footprint", std::string(KICAD_LIBRARY_NICKNAME) + ":" + c.footprint, SexprPlace::NEW_LINE);
    sexpr_close(&w);
  }
  sexpr_close(&w);
  sexpr_open(&w, "nets", SexprPlace::NEW_LINE);
  for (size_t n = 0; n < nets.size(); ++n) {
    sexpr_open(&w, "net", SexprPlace::NEW_LINE);
    // Net codes start at 1, one above the index.
    sexpr_string_list(&w, "code", std::to_string(n + 1));
    sexpr_string_list(&w, "name", nets[n].name);
    for (const KicadNode& node : nets[n].nodes) {
      sexpr_open(&w, "node", SexprPlace::NEW_LINE);
      sexpr_string_list(&w, "ref", node.designation);
      sexpr_string_list(&w, "pin", std::to_string(node.pin));
      sexpr_close(&w);
    }
    sexpr_close(&w);
  }
  sexpr_close(&w);
  sexpr_close(&w);
  return sexpr_finish(&w);
}

// KIPRJMOD is KiCad's variable for the project's own folder, so the table still holds after the
// project is moved. The folder must be the name + ".pretty" that build_kicad_project makes, and
// the nickname the one the netlist puts before each footprint name.
std::string format_library_table(const std::string& name) {
  SexprWriter w;
  sexpr_open(&w, "fp_lib_table");
  sexpr_open(&w, "lib", SexprPlace::NEW_LINE);
  sexpr_string_list(&w, "name", KICAD_LIBRARY_NICKNAME);
  sexpr_string_list(&w, "type", "KiCad", SexprPlace::GLUED);
  sexpr_string_list(&w, "uri", "${KIPRJMOD}/" + name + ".pretty", SexprPlace::GLUED);
  sexpr_string_list(&w, "options", "", SexprPlace::GLUED);
  sexpr_string_list(&w, "descr", "Footprints of the definition files", SexprPlace::GLUED);
  sexpr_close(&w);
  sexpr_close_on_new_line(&w);
  return sexpr_finish(&w);
}

// The footprint of one definition file and pad size, made once.
struct FootprintSource {
  std::string name;  // empty when the file could not be read
  int pad_count = 0;
};


// Footprint names compared as a disk that ignores letter case compares them.
std::string folded(std::string text) {
  // The cast to unsigned char comes first because tolower is undefined for negative values other
  // than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A name in a message: control characters and bytes that are not UTF-8 as
// \xNN, so that none reaches the terminal as it is.
std::string shown(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = c >= 0x80 ? utf8_sequence(text, i) : 0;
    // C2 80 to C2 9F are valid UTF-8 but encode the control characters U+0080 to U+009F, which a
    // terminal may act on; they are escaped byte by byte.
    const bool c1_control = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (length && !c1_control) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    // The backslash is escaped as well, as \x5C, so that a \xNN in the message cannot be mistaken
    // for text that stood in the name.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
    ++i;
  }
  return out;
}

}  // namespace

// The escaped text with its escapes taken away: the same UTF-8 rule, unquoted.
std::string kicad_utf8_text(const std::string& text) {
  const std::string escaped = sexpr_escaped(text);
  std::string out;
  // At a backslash the index moves on and the next character is taken as it is, so an escaped
  // quote or backslash comes out single; a backslash at the very end has nothing to escape and
  // stays.
  for (size_t i = 0; i < escaped.size(); ++i) out += escaped[i] == '\\' && i + 1 < escaped.size() ? escaped[++i] : escaped[i];
  return out;
}

std::string kicad_quoted(const std::string& text) { return sexpr_escaped(text); }

// Joins pins into nets by union-find: each connection that can be kept merges the groups of its
// two pins, and each group left at the end is a net. Connections 1-2 and 2-3 thus give one net of
// three pins. One that names an unknown component, pin or pad is left out with a warning; joined,
// when given, receives the numbers of the others, counted from 1.
std::vector<KicadNet> kicad_nets(const std::vector<KicadComponent>& components,
                                 const std::vector<DesignConnection>& connections, std::vector<std::string>* warnings,
                                 std::vector<int>* joined) {
  std::map<std::string, int> index;
  // emplace keeps the first entry, so when two components share a designation, connections go to
  // the earlier one.
  for (size_t i = 0; i < components.size(); ++i) index.emplace(components[i].designation, static_cast<int>(i));
  // An id is component index * 256 + pin: pin 7 of component 2 is 519, and 519 / 256 and 519 % 256
  // give both back. Pins start at 1, so the first id of each component stays unused.
  const int ids = static_cast<int>(components.size()) * (MAX_PIN + 1);
  std::vector<int> parent(static_cast<size_t>(ids));
  for (int i = 0; i < ids; ++i) parent[static_cast<size_t>(i)] = i;
  std::vector<unsigned char> used(static_cast<size_t>(ids), 0);

  // A pin's number in the union, or -1 with the reason it is left out.
  auto pin_id = [&](const std::string& designation, int pin, std::string* why) {
    auto found = index.find(designation);
    if (found == index.end()) {
      *why = "no component is designated " + designation;
      return -1;
    }
    const KicadComponent& c = components[static_cast<size_t>(found->second)];
    const int pins = c.pin_count;
    if (pin < 1 || pin > pins) {
      *why = designation + " has no pin " + std::to_string(pin) + " (it has " + std::to_string(pins) + ")";
      return -1;
    }
    // A part can have more pins than its footprint has pads. Without a footprint pad_count equals
    // the pin count, so this test then lets all its pins through.
    if (pin > c.pad_count) {
      *why = designation + "'s footprint " + c.footprint + " has no pad " + std::to_string(pin);
      return -1;
    }
    return found->second * (MAX_PIN + 1) + pin;
  };

  for (size_t k = 0; k < connections.size(); ++k) {
    const DesignConnection& c = connections[k];
    const int i = static_cast<int>(k) + 1;
    std::string why;
    const int a = pin_id(c.source_designation, c.source_pin, &why);
    // The second end is looked up only when the first was found, so why holds the reason for the
    // end that failed first.
    const int b = a < 0 ? -1 : pin_id(c.destination_designation, c.destination_pin, &why);
    if (a < 0 || b < 0) {
      warnings->push_back(connection_words(i, c) + " is left out: " + why);
      continue;
    }
    if (joined) joined->push_back(i);
    used[static_cast<size_t>(a)] = used[static_cast<size_t>(b)] = 1;
    // Which root wins does not matter: nets are numbered and named by their lowest id, not by
    // their root.
    parent[static_cast<size_t>(find_root(&parent, a))] = find_root(&parent, b);
  }

  // Pins in component order, then by number, so that each net comes at its
  // first pin and lists its pins in that order.
  std::vector<KicadNet> nets;
  std::map<int, size_t> net_of_root;
  for (int id = 0; id < ids; ++id) {
    if (!used[static_cast<size_t>(id)]) continue;
    const std::string& designation = components[static_cast<size_t>(id / (MAX_PIN + 1))].designation;
    const int pin = id % (MAX_PIN + 1);
    // The index offered is that of the net about to be pushed, so the push must follow at once
    // when the root is new; for a known root emplace changes nothing and returns the net's index.
    auto [at, fresh] = net_of_root.emplace(find_root(&parent, id), nets.size());
    if (fresh) nets.push_back({"Net-(" + designation + "-Pad" + std::to_string(pin) + ")", {}});
    nets[at->second].nodes.push_back({designation, pin});
  }
  return nets;
}

// Letters, digits, - and _ stay and any other byte becomes _, while the point in the size becomes
// p: stem "my dip" with a diameter of 0.05 gives my_dip_PAD0p05in.
std::string kicad_footprint_name(const char* definition_file, int pad_size_code) {
  std::string stem = os_base_name_without_extension(definition_file);
  // The name is a file name and follows "velmora:" in the netlist.
  for (char& c : stem)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) c = '_';
  if (stem.empty()) stem = "_";
  char size[16];
  std::snprintf(size, sizeof size, "%1.2f", pad_diameter(pad_size_code));
  std::string pad = size;
  std::replace(pad.begin(), pad.end(), '.', 'p');
  return stem + "_PAD" + pad + "in";
}

// Places everything relative to the first pin, then works from the outside of the copper and
// outline: their extent gives the courtyard, the courtyard the places of the texts. The outline is
// drawn twice, cut back around the pads on the silkscreen and whole on the fabrication layer. Pads
// are numbered by their order in layout.pins, which therefore has to match the pin numbers of the
// nets.
std::string format_kicad_footprint(const std::string& name, const std::string& description,
                                   const PinLayoutContents& layout, float pad_diameter_inches) {
  // Rounded to whole thousandths of an inch before scaling, so the float's error does not reach
  // the file: 0.05 gives 50 and then 12700.
  const Length diameter = static_cast<Length>(pad_diameter_inches * 1000.0f + 0.5f) * MIL;
  const Length drill = diameter / 2;
  // Without pins, cell (0, 0) becomes the origin.
  const long first_row = layout.pins.empty() ? 0 : layout.pins[0].row;
  const long first_column = layout.pins.empty() ? 0 : layout.pins[0].column;
  const Length origin_x = first_column * CELL, origin_y = first_row * CELL;

  std::vector<Segment> lines, dots;
  trace_outline(layout, origin_x, origin_y, &lines, &dots);

  Box extent{0, 0, 0, 0};
  // Tells an empty extent from a real one: growing the zero box would pull (0, 0) into a footprint
  // without pins, whose outline need not reach it.
  bool any = false;
  std::vector<Box> keep_out;
  // Clipping works on a line's centre, so half its width is added to the gap. A pad of 12700 gives
  // 6350 + 2000 + 600 = 8950 to each side of the pin.
  const Length keep = diameter / 2 + SILK_PAD_GAP + SILK_WIDTH / 2;
  for (const PinCell& pin : layout.pins) {
    const Length x = pin.column * CELL - origin_x, y = pin.row * CELL - origin_y;
    keep_out.push_back({x - keep, y - keep, x + keep, y + keep});
    if (!any) extent = {x, y, x, y};
    any = true;
    grow_box(&extent, {x - diameter / 2, y - diameter / 2, x + diameter / 2, y + diameter / 2});
  }
  for (const std::vector<Segment>* set : {&lines, &dots})
    for (const Segment& s : *set) {
      const Length r = set == &dots ? DOT_RADIUS : 0;
      if (!any) extent = {s.x1 - r, s.y1 - r, s.x2 + r, s.y2 + r};
      any = true;
      grow_box(&extent, {s.x1 - r, s.y1 - r, s.x2 + r, s.y2 + r});
    }
  // Each edge is rounded away from the middle, so the margin is never less than COURTYARD_MARGIN:
  // an extent of -6350 to 6350 becomes -8850 to 8850 and then -8900 to 8900.
  const Box court{round_out(extent.left - COURTYARD_MARGIN, false), round_out(extent.top - COURTYARD_MARGIN, false),
                  round_out(extent.right + COURTYARD_MARGIN, true), round_out(extent.bottom + COURTYARD_MARGIN, true)};
  const Length middle = (court.left + court.right) / 2;

  SexprWriter w;
  sexpr_open(&w, "footprint");
  sexpr_string(&w, name);
  sexpr_atom_list(&w, "version", "20211014");
  sexpr_atom_list(&w, "generator", "velmora");
  sexpr_string_list(&w, "layer", "F.Cu", SexprPlace::NEW_LINE);
  sexpr_string_list(&w, "descr", description, SexprPlace::NEW_LINE);
  sexpr_atom_list(&w, "attr", "through_hole", SexprPlace::NEW_LINE);
  auto text = [&](const char* kind, const std::string& shown, Length y, const char* layer) {
    sexpr_open(&w, "fp_text", SexprPlace::NEW_LINE);
    sexpr_atom(&w, kind);
    sexpr_string(&w, shown);
    sexpr_point(&w, "at", middle, y);
    sexpr_string_list(&w, "layer", layer);
    sexpr_open(&w, "effects", SexprPlace::NEW_LINE);
    sexpr_open(&w, "font");
    sexpr_point(&w, "size", SEXPR_MM, SEXPR_MM);
    sexpr_open(&w, "thickness");
    sexpr_mm(&w, FONT_THICKNESS);
    sexpr_close(&w);
    sexpr_close(&w);
    sexpr_close(&w);
    sexpr_close(&w);
  };
  // REF** is KiCad's placeholder for the reference. y grows downward, so subtracting the offset
  // puts this text above the courtyard and adding it puts the value below.
  text("reference", "REF**", court.top - TEXT_OFFSET, "F.SilkS");
  text("value", name, court.bottom + TEXT_OFFSET, "F.Fab");
  for (const Segment& s : lines) {
    std::vector<Segment> pieces;
    clip_segment(s, keep_out, 0, &pieces);
    for (const Segment& p : pieces) append_line(&w, p, "F.SilkS", SILK_WIDTH);
  }
  for (const Segment& d : dots) {
    const Length r = DOT_RADIUS + SILK_WIDTH / 2;
    bool clear = true;
    // A dot is not cut but dropped as a whole when its circle, half the stroke included, reaches
    // into a keep-out box.
    for (const Box& b : keep_out)
      if (d.x1 + r > b.left && d.x1 - r < b.right && d.y1 + r > b.top && d.y1 - r < b.bottom) clear = false;
    if (clear) append_dot(&w, d, "F.SilkS", SILK_WIDTH);
  }
  for (const Segment& s : lines) append_line(&w, s, "F.Fab", FAB_WIDTH);
  for (const Segment& d : dots) append_dot(&w, d, "F.Fab", FAB_WIDTH);
  sexpr_open(&w, "fp_rect", SexprPlace::NEW_LINE);
  sexpr_point(&w, "start", court.left, court.top);
  sexpr_point(&w, "end", court.right, court.bottom);
  sexpr_string_list(&w, "layer", "F.CrtYd");
  sexpr_open(&w, "width");
  sexpr_mm(&w, COURTYARD_WIDTH);
  sexpr_close(&w);
  sexpr_atom_list(&w, "fill", "none");
  sexpr_close(&w);
  for (size_t i = 0; i < layout.pins.size(); ++i) {
    const Length x = layout.pins[i].column * CELL - origin_x, y = layout.pins[i].row * CELL - origin_y;
    sexpr_open(&w, "pad", SexprPlace::NEW_LINE);
    sexpr_string(&w, std::to_string(i + 1));
    sexpr_atom(&w, "thru_hole");
    // The square pad marks pin 1.
    sexpr_atom(&w, i == 0 ? "rect" : "circle");
    sexpr_point(&w, "at", x, y);
    sexpr_point(&w, "size", diameter, diameter);
    sexpr_open(&w, "drill");
    sexpr_mm(&w, drill);
    sexpr_close(&w);
    sexpr_open(&w, "layers");
    sexpr_string(&w, "*.Cu");
    sexpr_string(&w, "*.Mask");
    sexpr_close(&w);
    sexpr_close(&w);
  }
  sexpr_close_on_new_line(&w);
  return sexpr_finish(&w);
}

// Fills project in steps that build on one another: components with their footprints, nets,
// references, net names, the schematic, and last the list of files. Nothing is written to disk
// here, though definition files are read. A part without a usable footprint stays in the project
// with a warning; a part without a designation is left out. Footprints are made once per
// definition file and pad size and shared by the parts that use them.
void build_kicad_project(const Design& design, const std::string& name, const std::string& source,
                         const std::string& defiles_folder, KicadProject* project, std::vector<std::string>* warnings) {
  project->name = name;
  project->files.clear();
  const std::string pretty = name + ".pretty";
  project->folders = {pretty};

  // Footprints by definition file as found on disk and pad size.
  std::map<std::pair<std::string, int>, FootprintSource> made;
  std::map<std::string, std::string> made_from;  // footprint name in lower case -> the file it came from
  std::map<std::string, std::string> resolved;   // definition file as named -> as found
  std::vector<KicadComponent>& components = project->components;
  components.clear();
  for (const DesignComponent& part : design.components) {
    const std::string& designation = part.designation;
    // Also true of an empty designation. Connections to a part left out here find no component
    // later and are left out with a warning of their own.
    if (designation.find_first_not_of(' ') == std::string::npos) {
      warnings->push_back("component " + std::to_string(part.slot) + " (" + part.name +
                          ") is left out: it has no designation, which KiCad needs");
      continue;
    }
    KicadComponent component{
        part.slot, "", part.pin_count, designation, part.name, part.definition_file, part.pin_count, part.pad_size_code};
    // Looked up once a name: components mostly share a few definition files.
    auto [named, fresh] = resolved.emplace(part.definition_file, std::string());
    if (fresh) named->second = os_resolve_name(os_path_in(defiles_folder, part.definition_file).c_str());
    const std::string& file = named->second;
    // The key uses the file as found, so two spellings that resolve to the same file share a
    // footprint.
    auto key = std::make_pair(file, static_cast<int>(part.pad_size_code));
    auto found = made.find(key);
    if (found == made.end()) {
      FootprintSource source;
      std::string contents;
      PinLayoutContents layout;
      // Tested before anything else, so that pad_diameter is called only with a code below
      // PAD_SIZE_COUNT.
      if (part.pad_size_code >= PAD_SIZE_COUNT) {
        warnings->push_back(designation + " has no footprint: its pad size code " + std::to_string(part.pad_size_code) +
                            " is none of the " + std::to_string(PAD_SIZE_COUNT) + " sizes");
      } else if (!os_read_file(file.c_str(), &contents)) {
        warnings->push_back(designation + " has no footprint: its definition file " + file + " cannot be read (" +
                            os_error_text(errno) + ")");
      } else if (!read_pin_layout(contents.data(), contents.size(), &layout)) {
        warnings->push_back(designation + " has no footprint: its definition file " + file +
                            " is incomplete or holds something other than numbers");
      } else {
        const std::string plain = kicad_footprint_name(part.definition_file.c_str(), part.pad_size_code);
        // Two files whose names come out alike, or alike but for letter case
        // (which a disk may not tell apart), still get footprints of their own.
        std::string fp = plain;
        // Counts up from 2 until the name is free or already belongs to this same file. If plain
        // was taken by another file, the next try is plain + "_2". The count test comes first, so
        // that the lookup with [] does not insert an empty entry.
        for (int n = 2; made_from.count(folded(fp)) && made_from[folded(fp)] != file; ++n)
          fp = plain + "_" + std::to_string(n);
        made_from[folded(fp)] = file;
        source.name = fp;
        source.pad_count = layout.layout.pin_count;
        char description[64];
        std::snprintf(description, sizeof description, ", pads %1.2f in", pad_diameter(part.pad_size_code));
        project->files.push_back({os_path_in(pretty, fp + ".kicad_mod"),
                                  format_kicad_footprint(fp, part.definition_file + std::string(description), layout,
                                                         pad_diameter(part.pad_size_code))});
      }
      // Failures are stored too, with an empty name, so the warning about a file comes once, for
      // the first part that needs it.
      found = made.emplace(key, source).first;
    }
    if (!found->second.name.empty()) {
      component.footprint = found->second.name;
      component.pad_count = found->second.pad_count;
      // The part keeps the footprint, but kicad_nets will leave out connections to the pins that
      // have no pad.
      if (component.pad_count < part.pin_count)
        warnings->push_back(designation + " has " + std::to_string(part.pin_count) + " pins but its footprint " +
                            component.footprint + " only " + std::to_string(component.pad_count) + " pads");
    }
    components.push_back(component);
  }

  std::vector<int> joined;
  // Needs the final pad counts, as connections are checked against them; joined goes on to the
  // schematic.
  project->nets = kicad_nets(components, design.connections, warnings, &joined);
  // KiCad's schematic editor takes the references as the board does.
  std::vector<std::string> designations;
  for (const KicadComponent& c : components) designations.push_back(c.designation);
  const std::vector<std::string> references = kicad_references(designations);
  for (size_t i = 0; i < references.size(); ++i)
    if (references[i] != kicad_text(designations[i]))
      warnings->push_back(designations[i] + " is " + references[i] +
                          " in the KiCad files: KiCad takes a reference that does not end in a digit as not annotated");
  name_kicad_nets(components, references, &project->nets);
  KicadSchematic schematic;
  build_kicad_schematic(schematic_design(design, components, references, project->nets, joined, warnings), &schematic,
                        warnings);
  project->files.push_back({"fp-lib-table", format_library_table(name)});
  project->files.push_back({"sym-lib-table", format_symbol_library_table(name)});
  // The head text lets write_kicad_project tell the export's own earlier file, which it replaces,
  // from one that begins differently, which it keeps.
  project->files.push_back({name + ".kicad_sym", schematic.symbols, false, KICAD_SYMBOLS_HEAD});
  project->files.push_back({name + ".kicad_sch", schematic.schematic, false, KICAD_SCHEMATIC_HEAD});
  project->files.push_back({name + ".net", format_netlist_file(source, components, references, project->nets)});
  // The true marks the file as kept when present; update_kicad_project_file lifts that once it has
  // merged the existing one.
  project->files.push_back({name + ".kicad_pro", format_kicad_project_file(name), true});
}

std::string format_kicad_project_file(const std::string& name) {
  // What KiCad does not find here it takes from its defaults; the netlist
  // is where Import Netlist first looks.
  Json project;
  project["meta"]["filename"] = name + ".kicad_pro";
  project["meta"]["version"] = 1;
  project["pcbnew"]["last_paths"]["netlist"] = name + ".net";
  // The replace handler puts a substitute character for bytes that are not UTF-8, where dump would
  // otherwise throw.
  return project.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool merge_kicad_project_file(const std::string& existing, const std::string& name, std::string* merged) {
  // With exceptions off, text that is not JSON gives a discarded value, which fails the object
  // test below like any array or number.
  Json project = Json::parse(existing, nullptr, false);
  if (!project.is_object()) return false;
  // Every place the export sets made first: an ordered object moves its
  // members as it grows, so nothing is held on to across an insertion.
  for (const char* key : {"meta", "pcbnew"})
    if (!project.contains(key)) project[key] = Json::object();
  // Using [] with a key on a value that is not an object would throw, so other types are refused
  // here. merged is written only on success.
  if (!project["meta"].is_object() || !project["pcbnew"].is_object()) return false;
  // Taken only now that both top-level keys exist; an insertion into project could move the member
  // this refers to.
  Json& pcbnew = project["pcbnew"];
  if (!pcbnew.contains("last_paths")) pcbnew["last_paths"] = Json::object();
  if (!pcbnew["last_paths"].is_object()) return false;
  pcbnew["last_paths"]["netlist"] = name + ".net";
  Json& meta = project["meta"];
  meta["filename"] = name + ".kicad_pro";
  // An existing version is kept, while the file name and netlist path are overwritten.
  if (!meta.contains("version")) meta["version"] = 1;
  *merged = project.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  return true;
}

// Replaces the fresh project file in project by the one in outdir with the export's entries merged
// in, so settings saved there survive. When the existing file is missing, unreadable or not fit
// for merging, the entry keeps its kept_when_present mark: a missing file is then created and an
// existing one left alone.
void update_kicad_project_file(const std::string& outdir, KicadProject* project, std::vector<std::string>* warnings) {
  for (KicadFile& f : project->files) {
    if (f.path != project->name + ".kicad_pro") continue;
    const std::string path = os_path_in(outdir, f.path);
    std::string existing;
    if (!os_read_file(path.c_str(), &existing)) {
      // None there yet is a new project; one there that cannot be read is kept.
      if (errno != ENOENT && errno != ENOTDIR)
        warnings->push_back("the project file " + shown(path) + " cannot be read (" + os_error_text(errno) +
                            "); it is kept as it is");
      return;
    }
    std::string merged;
    if (!merge_kicad_project_file(existing, project->name, &merged)) {
      warnings->push_back("the project file " + shown(path) +
                          " is not the JSON object KiCad writes; it is kept as it is, so KiCad may not find the "
                          "netlist or the footprints");
      return;
    }
    // Both go together: the merged text already holds the old settings, so the file on disk may
    // now be overwritten.
    f.contents = merged;
    f.kept_when_present = false;
    return;
  }
}

// Hands all files over as one set, and on failure words the error by the step that failed and by
// whether some files had already been put in place.
bool write_kicad_project(const std::string& outdir, const KicadProject& project, std::string* error) {
  OsFileSet set{outdir, project.folders, {}};
  for (const KicadFile& f : project.files) {
    // A file KiCad has saved since (not begun as the export writes it) is kept.
    std::string there;
    // True when the file is there, can be read and does not start with the expected head. A file
    // shorter than the head, even an empty one, compares unequal and is kept as well.
    const bool kicads = !f.replaced_when_beginning.empty() &&
                        os_read_file(os_path_in(outdir, f.path).c_str(), &there) &&
                        there.compare(0, f.replaced_when_beginning.size(), f.replaced_when_beginning) != 0;
    set.files.push_back({f.path, f.contents, f.kept_when_present || kicads});
  }
  OsFileSetFailure failure;
  if (os_write_file_set(set, &failure)) return true;
  const std::string reason = os_error_text(failure.error);
  switch (failure.step) {
    case OsFileSetStep::MAKE_FOLDER:
      *error = "cannot make the folder " + failure.path + ": " + reason + "; the project was not written";
      break;
    case OsFileSetStep::LINKED_FOLDER:
      *error = failure.path + " is a symbolic link, which could lead out of " + outdir +
               "; nothing is written through it, so the project was not written";
      break;
    default:
      *error = "cannot write " + failure.path + ": " + reason +
               (failure.committed == 0 ? "; the project was not written" : "; only the files before it were written");
  }
  // Set again at the end, because building the message may have changed errno.
  errno = failure.error;
  return false;
}

// Makes a name fit for files and the library table: ASCII letters, digits, the listed signs and
// valid UTF-8 characters stay, and other bytes become _, so "a/b" gives a_b. A name of signs alone
// is refused with a reason in why, and name is then left untouched.
bool kicad_project_name(const std::string& schematic_name, std::string* name, std::string* why) {
  static const std::string SIGNS = " -_.+,()[]{}!#&'@=";
  std::string made;
  bool usable = false;
  for (size_t i = 0; i < schematic_name.size();) {
    const unsigned char c = static_cast<unsigned char>(schematic_name[i]);
    const size_t length = c >= 0x80 ? utf8_sequence(schematic_name, i) : 0;
    const bool c1_control = length == 2 && c == 0xC2 && static_cast<unsigned char>(schematic_name[i + 1]) < 0xA0;
    if (length && !c1_control) {
      made.append(schematic_name, i, length);
      usable = true;
      i += length;
      continue;
    }
    // The test for ASCII keeps the locale from letting single high bytes through as letters.
    if (std::isalnum(c) && c < 0x80) {
      made += static_cast<char>(c);
      usable = true;
    } else {
      made += c < 0x80 && SIGNS.find(static_cast<char>(c)) != std::string::npos ? static_cast<char>(c) : '_';
    }
    ++i;
  }
  // Spaces and dots are cut off at both ends, so " amp." becomes amp; inside the name they stay.
  const size_t first = made.find_first_not_of(" ."), last = made.find_last_not_of(" .");
  made = first == std::string::npos ? std::string() : made.substr(first, last - first + 1);
  if (!usable) {
    *why = "the schematic's name " + shown(schematic_name) +
           " has no letter or digit to name the project's files after; nothing was written";
    return false;
  }
  *name = made;
  return true;
}

// Runs the whole export: name, build, merge, write. schematic_path is not opened here; it gives
// the name, the source entry and the folder beside which "defiles" is looked up, while the design
// comes from the store. An unusable name ends the export before anything is written, and only that
// or a failed write returns false; the rest is reported through warnings.
bool export_kicad_project(const char* schematic_path, const char* outdir, std::vector<std::string>* warnings,
                          std::string* error) {
  const std::string source = os_base_name(schematic_path);
  const std::string drawing_name = os_base_name_without_extension(schematic_path);
  std::string name;
  if (!kicad_project_name(drawing_name, &name, error)) return false;
  if (name != drawing_name)
    warnings->push_back("the project is named " + name + ": the schematic's name " + shown(drawing_name) +
                        " holds characters that cannot stand in its file names or KiCad's library table");
  KicadProject project;
  build_kicad_project(design_from_store(), name, source, os_path_in(os_folder_of(schematic_path), "defiles"), &project,
                      warnings);
  // Has to come after the build, which creates the entry it changes, and before the write, which
  // acts on the changed mark.
  update_kicad_project_file(outdir, &project, warnings);
  return write_kicad_project(outdir, project, error);
}
