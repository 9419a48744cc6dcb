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

#include "formats/definition_file.h"
#include "formats/netlist_export.h"
#include "formats/sexpr_writer.h"
#include "platform/os/os.h"
#include "store/store.h"

namespace {

using Length = SexprLength;  // 0.1 micrometre

constexpr Length CELL = 12700;             // 0.05 inch
constexpr Length HALF_PIXEL = CELL / 4;    // a cell is 2 x 2 pixels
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
constexpr int MAX_PIN = 255;

// A string between quotes in the project's JSON: the same escapes as the
// S-expressions', and no control character is left to escape.
std::string json_string(const std::string& text) { return "\"" + sexpr_escaped(text) + "\""; }

std::string connection_words(int number, const ConnectionRecord& c) {
  return "connection " + std::to_string(number) + " (" + c.source_designation + " pin " + std::to_string(c.source_pin) +
         " to " + c.destination_designation + " pin " + std::to_string(c.destination_pin) + ")";
}

int find_root(std::vector<int>* parent, int id) {
  while ((*parent)[id] != id) {
    (*parent)[id] = (*parent)[(*parent)[id]];
    id = (*parent)[id];
  }
  return id;
}

// --- Footprint geometry.

struct Segment {
  Length x1, y1, x2, y2;  // horizontal or vertical, x1 <= x2 and y1 <= y2
};
struct Box {
  Length left, top, right, bottom;
};

// The outline as lines through the centres of the pixels the cells set:
// every horizontal and vertical run of two or more pixels is a line, a pixel
// in neither is a dot. Positions relative to pin 1.
void trace_outline(const PinLayoutContents& layout, Length origin_x, Length origin_y, std::vector<Segment>* lines,
                   std::vector<Segment>* dots) {
  const size_t rows = static_cast<size_t>(layout.layout.rows), columns = static_cast<size_t>(layout.layout.columns);
  const size_t layer = rows * columns;
  if (layer == 0) return;
  const size_t width = 2 * columns, height = 2 * rows;
  std::vector<unsigned char> set(width * height, 0);
  for (size_t k = 0; k < layout.cells.size(); ++k) {
    const size_t l = (k % layer) / columns, j = k % columns;
    const unsigned pixels = cell_pixels(layout.cells[k]);
    if (pixels & CELL_TOP_LEFT) set[(2 * l) * width + 2 * j] = 1;
    if (pixels & CELL_TOP_RIGHT) set[(2 * l) * width + 2 * j + 1] = 1;
    if (pixels & CELL_BOTTOM_LEFT) set[(2 * l + 1) * width + 2 * j] = 1;
    if (pixels & CELL_BOTTOM_RIGHT) set[(2 * l + 1) * width + 2 * j + 1] = 1;
  }
  // Pixel p of a row or column has its centre a quarter cell before or after
  // its cell's centre: (2p - 1) half pixels from cell 0's centre.
  auto x_of = [&](size_t p) { return (2 * static_cast<Length>(p) - 1) * HALF_PIXEL - origin_x; };
  auto y_of = [&](size_t p) { return (2 * static_cast<Length>(p) - 1) * HALF_PIXEL - origin_y; };
  std::vector<unsigned char> in_line(set.size(), 0);
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width;) {
      size_t end = x;
      while (end < width && set[y * width + end]) ++end;
      if (end - x >= 2) {
        lines->push_back({x_of(x), y_of(y), x_of(end - 1), y_of(y)});
        for (size_t k = x; k < end; ++k) in_line[y * width + k] = 1;
      }
      x = end > x ? end : x + 1;
    }
  for (size_t x = 0; x < width; ++x)
    for (size_t y = 0; y < height;) {
      size_t end = y;
      while (end < height && set[end * width + x]) ++end;
      if (end - y >= 2) {
        lines->push_back({x_of(x), y_of(y), x_of(x), y_of(end - 1)});
        for (size_t k = y; k < end; ++k) in_line[k * width + x] = 1;
      }
      y = end > y ? end : y + 1;
    }
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width; ++x)
      if (set[y * width + x] && !in_line[y * width + x]) dots->push_back({x_of(x), y_of(y), x_of(x), y_of(y)});
}

// What is left of a line once the keep-out boxes are taken from it.
void clip_segment(const Segment& s, const std::vector<Box>& keep_out, size_t from, std::vector<Segment>* out) {
  for (size_t k = from; k < keep_out.size(); ++k) {
    const Box& b = keep_out[k];
    if (s.x2 < b.left || s.x1 > b.right || s.y2 < b.top || s.y1 > b.bottom) continue;
    const bool horizontal = s.y1 == s.y2;
    const Length lo = horizontal ? s.x1 : s.y1, hi = horizontal ? s.x2 : s.y2;
    const Length cut_lo = horizontal ? b.left : b.top, cut_hi = horizontal ? b.right : b.bottom;
    auto piece = [&](Length a, Length z) { return horizontal ? Segment{a, s.y1, z, s.y2} : Segment{s.x1, a, s.x2, z}; };
    if (lo < cut_lo) clip_segment(piece(lo, cut_lo), keep_out, k + 1, out);
    if (hi > cut_hi) clip_segment(piece(cut_hi, hi), keep_out, k + 1, out);
    return;
  }
  if (s.x1 != s.x2 || s.y1 != s.y2) out->push_back(s);
}

void grow(Box* box, Length left, Length top, Length right, Length bottom) {
  box->left = std::min(box->left, left);
  box->top = std::min(box->top, top);
  box->right = std::max(box->right, right);
  box->bottom = std::max(box->bottom, bottom);
}

Length round_out(Length v, bool up) {
  Length q = v / COURTYARD_GRID * COURTYARD_GRID;
  if (up && q < v) q += COURTYARD_GRID;
  if (!up && q > v) q -= COURTYARD_GRID;
  return q;
}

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

std::string base_name_without_extension(const char* path) {
  std::string base = path;
  const size_t slash = base.rfind(OS_SEPARATOR);
  if (slash != std::string::npos) base.erase(0, slash + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base;
}

std::string folder_of(const char* path) {
  const std::string p = path;
  const size_t slash = p.rfind(OS_SEPARATOR);
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash == 0 ? 1 : slash);
}

std::string format_netlist_file(const std::string& source, const std::vector<KicadComponent>& components,
                                const std::vector<KicadNet>& nets) {
  SexprWriter w;
  sexpr_open(&w, "export");
  sexpr_string_list(&w, "version", "E");
  sexpr_open(&w, "design", SexprPlace::NEW_LINE);
  sexpr_string_list(&w, "source", source, SexprPlace::NEW_LINE);
  sexpr_string_list(&w, "tool", "velmora", SexprPlace::NEW_LINE);
  sexpr_close(&w);
  sexpr_open(&w, "components", SexprPlace::NEW_LINE);
  for (const KicadComponent& c : components) {
    const ComponentSlot& slot = drawing_store.slots[c.slot];
    sexpr_open(&w, "comp", SexprPlace::NEW_LINE);
    sexpr_string_list(&w, "ref", slot.designation);
    sexpr_string_list(&w, "value", slot.name, SexprPlace::NEW_LINE);
    if (!c.footprint.empty())
      sexpr_string_list(&w, "footprint", std::string(KICAD_LIBRARY_NICKNAME) + ":" + c.footprint, SexprPlace::NEW_LINE);
    sexpr_close(&w);
  }
  sexpr_close(&w);
  sexpr_open(&w, "nets", SexprPlace::NEW_LINE);
  for (size_t n = 0; n < nets.size(); ++n) {
    sexpr_open(&w, "net", SexprPlace::NEW_LINE);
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

// The project file: what KiCad does not find here it takes from its
// defaults; the netlist is where Import Netlist first looks.
std::string format_project_file(const std::string& name) {
  return "{\n  \"meta\": {\n    \"filename\": " + json_string(name + ".kicad_pro") +
         ",\n    \"version\": 1\n  },\n  \"pcbnew\": {\n    \"last_paths\": {\n      \"netlist\": " +
         json_string(name + ".net") + "\n    }\n  }\n}\n";
}

// The footprint of one definition file and pad size, made once.
struct FootprintSource {
  std::string name;  // empty when the file could not be read
  int pad_count = 0;
};

std::string path_in(const std::string& dir, const std::string& name) { return dir + OS_SEPARATOR + name; }

}  // namespace

// The escaped text with its escapes taken away: the same UTF-8 rule, unquoted.
std::string kicad_utf8_text(const std::string& text) {
  const std::string escaped = sexpr_escaped(text);
  std::string out;
  for (size_t i = 0; i < escaped.size(); ++i) out += escaped[i] == '\\' && i + 1 < escaped.size() ? escaped[++i] : escaped[i];
  return out;
}

std::string kicad_quoted(const std::string& text) { return sexpr_escaped(text); }

std::vector<KicadNet> kicad_nets(const std::vector<KicadComponent>& components, std::vector<std::string>* warnings) {
  std::map<std::string, int> index;
  for (size_t i = 0; i < components.size(); ++i)
    index.emplace(drawing_store.slots[components[i].slot].designation, static_cast<int>(i));
  const int ids = static_cast<int>(components.size()) * (MAX_PIN + 1);
  std::vector<int> parent(static_cast<size_t>(ids));
  for (int i = 0; i < ids; ++i) parent[static_cast<size_t>(i)] = i;
  std::vector<unsigned char> used(static_cast<size_t>(ids), 0);

  // A pin's number in the union, or -1 with the reason it is left out.
  auto pin_id = [&](const char* designation, int pin, std::string* why) {
    auto found = index.find(designation);
    if (found == index.end()) {
      *why = std::string("no component is designated ") + designation;
      return -1;
    }
    const KicadComponent& c = components[static_cast<size_t>(found->second)];
    const int pins = drawing_store.slots[c.slot].pin_count;
    if (pin < 1 || pin > pins) {
      *why = std::string(designation) + " has no pin " + std::to_string(pin) + " (it has " + std::to_string(pins) + ")";
      return -1;
    }
    if (pin > c.pad_count) {
      *why = std::string(designation) + "'s footprint " + c.footprint + " has no pad " + std::to_string(pin);
      return -1;
    }
    return found->second * (MAX_PIN + 1) + pin;
  };

  for (int i = 1; i <= drawing_store.connection_count; ++i) {
    const ConnectionRecord& c = drawing_store.connections[i];
    std::string why;
    const int a = pin_id(c.source_designation, c.source_pin, &why);
    const int b = a < 0 ? -1 : pin_id(c.destination_designation, c.destination_pin, &why);
    if (a < 0 || b < 0) {
      warnings->push_back(connection_words(i, c) + " is left out: " + why);
      continue;
    }
    used[static_cast<size_t>(a)] = used[static_cast<size_t>(b)] = 1;
    parent[static_cast<size_t>(find_root(&parent, a))] = find_root(&parent, b);
  }

  // Pins in component order, then by number, so that each net comes at its
  // first pin and lists its pins in that order.
  std::vector<KicadNet> nets;
  std::map<int, size_t> net_of_root;
  for (int id = 0; id < ids; ++id) {
    if (!used[static_cast<size_t>(id)]) continue;
    const std::string designation =
        drawing_store.slots[components[static_cast<size_t>(id / (MAX_PIN + 1))].slot].designation;
    const int pin = id % (MAX_PIN + 1);
    auto [at, fresh] = net_of_root.emplace(find_root(&parent, id), nets.size());
    if (fresh) nets.push_back({"Net-(" + designation + "-Pad" + std::to_string(pin) + ")", {}});
    nets[at->second].nodes.push_back({designation, pin});
  }
  return nets;
}

std::string kicad_footprint_name(const char* definition_file, int pad_size_code) {
  std::string stem = base_name_without_extension(definition_file);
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

std::string format_kicad_footprint(const std::string& name, const std::string& description,
                                   const PinLayoutContents& layout, float pad_diameter_inches) {
  const Length diameter = static_cast<Length>(pad_diameter_inches * 1000.0f + 0.5f) * MIL;
  const Length drill = diameter / 2;
  const long first_row = layout.pins.empty() ? 0 : layout.pins[0].row;
  const long first_column = layout.pins.empty() ? 0 : layout.pins[0].column;
  const Length origin_x = first_column * CELL, origin_y = first_row * CELL;

  std::vector<Segment> lines, dots;
  trace_outline(layout, origin_x, origin_y, &lines, &dots);

  Box extent{0, 0, 0, 0};
  bool any = false;
  std::vector<Box> keep_out;
  const Length keep = diameter / 2 + SILK_PAD_GAP + SILK_WIDTH / 2;
  for (const PinCell& pin : layout.pins) {
    const Length x = pin.column * CELL - origin_x, y = pin.row * CELL - origin_y;
    keep_out.push_back({x - keep, y - keep, x + keep, y + keep});
    if (!any) extent = {x, y, x, y};
    any = true;
    grow(&extent, x - diameter / 2, y - diameter / 2, x + diameter / 2, y + diameter / 2);
  }
  for (const std::vector<Segment>* set : {&lines, &dots})
    for (const Segment& s : *set) {
      const Length r = set == &dots ? DOT_RADIUS : 0;
      if (!any) extent = {s.x1 - r, s.y1 - r, s.x2 + r, s.y2 + r};
      any = true;
      grow(&extent, s.x1 - r, s.y1 - r, s.x2 + r, s.y2 + r);
    }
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

void build_kicad_project(const std::string& name, const std::string& source, const std::string& defiles_folder,
                         KicadProject* project, std::vector<std::string>* warnings) {
  project->name = name;
  project->files.clear();
  const std::string pretty = name + ".pretty";
  project->folders = {pretty};

  // Footprints by definition file as found on disk and pad size.
  std::map<std::pair<std::string, int>, FootprintSource> made;
  std::map<std::string, std::string> made_from;  // footprint name -> the file it came from
  std::map<std::string, std::string> resolved;   // definition file as named -> as found
  std::vector<KicadComponent> components;
  for (int i = 1; i <= drawing_store.component_count; ++i) {
    if (!first_with_designation(i)) continue;
    const ComponentSlot& slot = drawing_store.slots[i];
    const std::string designation = slot.designation;
    if (designation.find_first_not_of(' ') == std::string::npos) {
      warnings->push_back("component " + std::to_string(i) + " (" + slot.name +
                          ") is left out: it has no designation, which KiCad needs");
      continue;
    }
    KicadComponent component{i, "", slot.pin_count};
    // Looked up once a name: components mostly share a few definition files.
    auto [named, fresh] = resolved.emplace(slot.definition_file, std::string());
    if (fresh) named->second = os_resolve_name(path_in(defiles_folder, slot.definition_file).c_str());
    const std::string& file = named->second;
    auto key = std::make_pair(file, static_cast<int>(slot.pad_size_code));
    auto found = made.find(key);
    if (found == made.end()) {
      FootprintSource source;
      std::string contents;
      PinLayoutContents layout;
      if (slot.pad_size_code >= PAD_SIZE_COUNT) {
        warnings->push_back(designation + " has no footprint: its pad size code " + std::to_string(slot.pad_size_code) +
                            " is none of the " + std::to_string(PAD_SIZE_COUNT) + " sizes");
      } else if (!os_read_file(file.c_str(), &contents)) {
        warnings->push_back(designation + " has no footprint: its definition file " + file + " cannot be read (" +
                            std::strerror(errno) + ")");
      } else if (!read_pin_layout(contents.data(), contents.size(), &layout)) {
        warnings->push_back(designation + " has no footprint: its definition file " + file +
                            " is incomplete or holds something other than numbers");
      } else {
        std::string fp = kicad_footprint_name(slot.definition_file, slot.pad_size_code);
        // Two files whose names come out alike still get footprints of their own.
        for (int n = 2; made_from.count(fp) && made_from[fp] != file; ++n)
          fp = kicad_footprint_name(slot.definition_file, slot.pad_size_code) + "_" + std::to_string(n);
        made_from[fp] = file;
        source.name = fp;
        source.pad_count = layout.layout.pin_count;
        char description[64];
        std::snprintf(description, sizeof description, ", pads %1.2f in", pad_diameter(slot.pad_size_code));
        project->files.push_back({pretty + OS_SEPARATOR + fp + ".kicad_mod",
                                  format_kicad_footprint(fp, slot.definition_file + std::string(description), layout,
                                                         pad_diameter(slot.pad_size_code))});
      }
      found = made.emplace(key, source).first;
    }
    if (!found->second.name.empty()) {
      component.footprint = found->second.name;
      component.pad_count = found->second.pad_count;
      if (component.pad_count < slot.pin_count)
        warnings->push_back(designation + " has " + std::to_string(slot.pin_count) + " pins but its footprint " +
                            component.footprint + " only " + std::to_string(component.pad_count) + " pads");
    }
    components.push_back(component);
  }

  const std::vector<KicadNet> nets = kicad_nets(components, warnings);
  project->files.push_back({"fp-lib-table", format_library_table(name)});
  project->files.push_back({name + ".net", format_netlist_file(source, components, nets)});
  project->files.push_back({name + ".kicad_pro", format_project_file(name), true});
}

bool write_kicad_project(const std::string& outdir, const KicadProject& project, std::string* error) {
  // Folders made here are taken away again when the project is not written.
  std::vector<std::string> made;
  auto make_folder = [&](const std::string& dir) {
    if (os_make_dir(dir.c_str())) {
      made.push_back(dir);
      return true;
    }
    if (errno == EEXIST) return true;
    *error = "cannot make the folder " + dir + ": " + std::strerror(errno) + "; the project was not written";
    return false;
  };
  auto undo_folders = [&]() {
    for (auto dir = made.rbegin(); dir != made.rend(); ++dir) os_remove_dir(dir->c_str());
  };

  bool ok = make_folder(outdir);
  for (const std::string& folder : project.folders) ok = ok && make_folder(path_in(outdir, folder));
  std::vector<OsReplacingFile> files(project.files.size());
  std::vector<unsigned char> kept(project.files.size(), 0);
  for (size_t i = 0; ok && i < project.files.size(); ++i) {
    const std::string path = path_in(outdir, project.files[i].path);
    const std::string& contents = project.files[i].contents;
    if (project.files[i].kept_when_present && os_can_open_for_reading(path.c_str())) {
      kept[i] = 1;
      continue;
    }
    if (!os_replacing_open(path.c_str(), &files[i]) ||
        !os_replacing_write(&files[i], contents.data(), contents.size()) || !os_replacing_close(&files[i])) {
      if (files[i].error) errno = files[i].error;
      *error = "cannot write " + path + ": " + std::strerror(errno) + "; the project was not written";
      ok = false;
    }
  }
  // Every file is whole on the medium; only now do they take their names.
  for (size_t i = 0; ok && i < files.size(); ++i) {
    if (kept[i]) continue;
    if (!os_replacing_commit(&files[i])) {
      *error = "cannot write " + path_in(outdir, project.files[i].path) + ": " + std::strerror(errno) +
               (i == 0 ? "; the project was not written" : "; only the files before it were written");
      ok = false;
    }
  }
  if (!ok) {
    for (OsReplacingFile& f : files) os_replacing_abandon(&f);
    undo_folders();
  }
  return ok;
}

bool export_kicad_project(const char* schematic_path, const char* outdir, std::vector<std::string>* warnings,
                          std::string* error) {
  std::string source = schematic_path;
  const size_t slash = source.rfind(OS_SEPARATOR);
  if (slash != std::string::npos) source.erase(0, slash + 1);
  KicadProject project;
  build_kicad_project(base_name_without_extension(schematic_path), source,
                      path_in(folder_of(schematic_path), "defiles"), &project, warnings);
  return write_kicad_project(outdir, project, error);
}
