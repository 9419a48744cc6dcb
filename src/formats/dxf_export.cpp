// The DXF file: the drawing's geometry, flattened, the right way up.
#include "formats/dxf_export.h"

#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "platform/os/os.h"
#include "store/store.h"
#include "view/view_state.h"

namespace {

// Turns the drawing in drawing_store into DXF text, kept in memory or passed on to a file in
// chunks. generate_dxf writes the fixed header and tables, then the texts, arcs and lines of each
// slot, then the wires, flipping y against the drawing's largest one. The entity writers share a
// convention: each ends with the group code 0, whose value is the next entity's name, so they can
// follow one another in any order and the closing ENDSEC completes the last. Both public functions
// run the same generator and differ in whether DxfOutput has a file.
constexpr float DOT_SIZE = 0.05f;
constexpr double DEGREES_PER_RADIAN = 57.29577950560105;

// The fixed sections, one value per line, as every drawing writes them.
constexpr const char* FIXED_SECTIONS =
    "0\r\nSECTION\r\n2\r\nHEADER\r\n"
    "9\r\n$ACADVER\r\n1\r\nAC1003\r\n"
    "9\r\n$INSBASE\r\n10\r\n0.0\r\n20\r\n0.0\r\n"
    "9\r\n$EXTMIN\r\n10\r\n0.95\r\n20\r\n0.5\r\n"
    "9\r\n$EXTMAX\r\n10\r\n5.0\r\n20\r\n4.05\r\n"
    "9\r\n$LIMMIN\r\n10\r\n0.0\r\n20\r\n0.0\r\n"
    "9\r\n$LIMMAX\r\n10\r\n12.0\r\n20\r\n9.0\r\n"
    "9\r\n$VIEWCTR\r\n10\r\n3.860268\r\n20\r\n2.275\r\n"
    "9\r\n$VIEWSIZE\r\n40\r\n9.0\r\n"
    "9\r\n$SNAPMODE\r\n70\r\n0\r\n"
    "9\r\n$SNAPUNIT\r\n10\r\n1.0\r\n20\r\n1.0\r\n"
    "9\r\n$SNAPBASE\r\n10\r\n0.0\r\n20\r\n0.0\r\n"
    "9\r\n$SNAPANG\r\n50\r\n0.0\r\n"
    "9\r\n$SNAPSTYLE\r\n70\r\n0\r\n"
    "9\r\n$SNAPISOPAIR\r\n70\r\n0\r\n"
    "9\r\n$GRIDMODE\r\n70\r\n0\r\n"
    "9\r\n$GRIDUNIT\r\n10\r\n0.0\r\n20\r\n0.0\r\n"
    "9\r\n$ORTHOMODE\r\n70\r\n0\r\n"
    "9\r\n$REGENMODE\r\n70\r\n1\r\n"
    "9\r\n$FILLMODE\r\n70\r\n1\r\n"
    "9\r\n$QTEXTMODE\r\n70\r\n0\r\n"
    "9\r\n$DRAGMODE\r\n70\r\n2\r\n"
    "9\r\n$LTSCALE\r\n40\r\n1.0\r\n"
    "9\r\n$OSMODE\r\n70\r\n0\r\n"
    "9\r\n$ATTMODE\r\n70\r\n1\r\n"
    "9\r\n$TEXTSIZE\r\n40\r\n0.05\r\n"
    "9\r\n$TRACEWID\r\n40\r\n1.0\r\n"
    "9\r\n$TEXTSTYLE\r\n7\r\nSTANDARD\r\n"
    "9\r\n$CLAYER\r\n8\r\nLINES\r\n"
    "9\r\n$CELTYPE\r\n6\r\nBYLAYER\r\n"
    "9\r\n$CECOLOR\r\n62\r\n256\r\n"
    "9\r\n$DIMSCALE\r\n40\r\n1.0\r\n"
    "9\r\n$DIMASZ\r\n40\r\n0.18\r\n"
    "9\r\n$DIMEXO\r\n40\r\n0.0625\r\n"
    "9\r\n$DIMDLI\r\n40\r\n0.38\r\n"
    "9\r\n$DIMRND\r\n40\r\n0.0\r\n"
    "9\r\n$DIMDLE\r\n40\r\n0.0\r\n"
    "9\r\n$DIMEXE\r\n40\r\n0.18\r\n"
    "9\r\n$DIMTP\r\n40\r\n0.0\r\n"
    "9\r\n$DIMTM\r\n40\r\n0.0\r\n"
    "9\r\n$DIMTXT\r\n40\r\n0.18\r\n"
    "9\r\n$DIMCEN\r\n40\r\n0.09\r\n"
    "9\r\n$DIMTSZ\r\n40\r\n0.0\r\n"
    "9\r\n$DIMTOL\r\n70\r\n0\r\n"
    "9\r\n$DIMLIM\r\n70\r\n0\r\n"
    "9\r\n$DIMTIH\r\n70\r\n1\r\n"
    "9\r\n$DIMTOH\r\n70\r\n1\r\n"
    "9\r\n$DIMSE1\r\n70\r\n0\r\n"
    "9\r\n$DIMSE2\r\n70\r\n0\r\n"
    "9\r\n$DIMTAD\r\n70\r\n0\r\n"
    "9\r\n$DIMZIN\r\n70\r\n0\r\n"
    "9\r\n$DIMBLK\r\n1\r\n\r\n"
    "9\r\n$DIMASO\r\n70\r\n1\r\n"
    "9\r\n$DIMSHO\r\n70\r\n0\r\n"
    "9\r\n$DIMPOST\r\n1\r\n\r\n"
    "9\r\n$DIMAPOST\r\n1\r\n\r\n"
    "9\r\n$DIMALT\r\n70\r\n0\r\n"
    "9\r\n$DIMALTD\r\n70\r\n2\r\n"
    "9\r\n$DIMALTF\r\n40\r\n25.4\r\n"
    "9\r\n$DIMLFAC\r\n40\r\n1.0\r\n"
    "9\r\n$LUNITS\r\n70\r\n2\r\n"
    "9\r\n$LUPREC\r\n70\r\n4\r\n"
    "9\r\n$AXISMODE\r\n70\r\n0\r\n"
    "9\r\n$AXISUNIT\r\n10\r\n0.0\r\n20\r\n0.0\r\n"
    "9\r\n$SKETCHINC\r\n40\r\n0.1\r\n"
    "9\r\n$FILLETRAD\r\n40\r\n0.0\r\n"
    "9\r\n$AUNITS\r\n70\r\n0\r\n"
    "9\r\n$AUPREC\r\n70\r\n0\r\n"
    "9\r\n$MENU\r\n1\r\nACAD\r\n"
    "9\r\n$ELEVATION\r\n40\r\n0.0\r\n"
    "9\r\n$THICKNESS\r\n40\r\n0.0\r\n"
    "9\r\n$VIEWDIR\r\n10\r\n0.0\r\n20\r\n0.0\r\n30\r\n1.0\r\n"
    "9\r\n$LIMCHECK\r\n70\r\n0\r\n"
    "9\r\n$BLIPMODE\r\n70\r\n1\r\n"
    "9\r\n$CHAMFERA\r\n40\r\n0.0\r\n"
    "9\r\n$CHAMFERB\r\n40\r\n0.0\r\n"
    "9\r\n$FASTZOOM\r\n70\r\n1\r\n"
    "9\r\n$SKPOLY\r\n70\r\n0\r\n"
    "9\r\n$TDCREATE\r\n40\r\n2448246.7258848878\r\n"
    "9\r\n$TDUPDATE\r\n40\r\n2448246.7258848878\r\n"
    "9\r\n$TDINDWG\r\n40\r\n0.0000000000\r\n"
    "9\r\n$TDUSRTIMER\r\n40\r\n0.0000000000\r\n"
    "9\r\n$USRTIMER\r\n70\r\n1\r\n"
    "9\r\n$ANGBASE\r\n50\r\n0.0\r\n"
    "9\r\n$ANGDIR\r\n70\r\n0\r\n"
    "9\r\n$PDMODE\r\n70\r\n0\r\n"
    "9\r\n$PDSIZE\r\n40\r\n0.0\r\n"
    "9\r\n$PLINEWID\r\n40\r\n0.0\r\n"
    "9\r\n$COORDS\r\n70\r\n0\r\n"
    "9\r\n$USERI1\r\n70\r\n0\r\n"
    "9\r\n$USERI2\r\n70\r\n0\r\n"
    "9\r\n$USERI3\r\n70\r\n0\r\n"
    "9\r\n$USERI4\r\n70\r\n0\r\n"
    "9\r\n$USERI5\r\n70\r\n0\r\n"
    "9\r\n$USERR1\r\n40\r\n0.0\r\n"
    "9\r\n$USERR2\r\n40\r\n0.0\r\n"
    "9\r\n$USERR3\r\n40\r\n0.0\r\n"
    "9\r\n$USERR4\r\n40\r\n0.0\r\n"
    "9\r\n$USERR5\r\n40\r\n0.0\r\n"
    "0\r\nENDSEC\r\n"
    "0\r\nSECTION\r\n2\r\nTABLES\r\n"
    "0\r\nTABLE\r\n2\r\nLTYPE\r\n70\r\n1\r\n"
    "0\r\nLTYPE\r\n2\r\nCONTINUOUS\r\n70\r\n64\r\n3\r\nSolid line\r\n72\r\n65\r\n73\r\n0\r\n40\r\n0.0\r\n"
    "0\r\nENDTAB\r\n"
    "0\r\nTABLE\r\n2\r\nLAYER\r\n70\r\n4\r\n"
    "0\r\nLAYER\r\n2\r\n0\r\n70\r\n0\r\n62\r\n7\r\n6\r\nCONTINUOUS\r\n"
    "0\r\nLAYER\r\n2\r\nTEXT\r\n70\r\n0\r\n62\r\n5\r\n6\r\nCONTINUOUS\r\n"
    "0\r\nLAYER\r\n2\r\nLINES\r\n70\r\n0\r\n62\r\n1\r\n6\r\nCONTINUOUS\r\n"
    "0\r\nLAYER\r\n2\r\nBORDER\r\n70\r\n0\r\n62\r\n3\r\n6\r\nCONTINUOUS\r\n"
    "0\r\nENDTAB\r\n"
    "0\r\nTABLE\r\n2\r\nSTYLE\r\n70\r\n1\r\n"
    "0\r\nSTYLE\r\n2\r\nSTANDARD\r\n70\r\n0\r\n40\r\n0.0\r\n41\r\n1.0\r\n50\r\n0.0\r\n71\r\n0\r\n42\r\n0.05\r\n3\r\ntxt\r\n4\r\n\r\n"
    "0\r\nENDTAB\r\n"
    "0\r\nTABLE\r\n2\r\nVIEW\r\n70\r\n0\r\n"
    "0\r\nENDTAB\r\n"
    "0\r\nENDSEC\r\n"
    "0\r\nSECTION\r\n2\r\nBLOCKS\r\n"
    "0\r\nENDSEC\r\n"
    "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
    "0\r\n";

// The text is gathered in a buffer that grows without bounds checks of its
// own; every line ends in CR LF, written with the text. The reals are
// printf's "%f" digits, through formats compiled with the program.
using Buffer = fmt::memory_buffer;

template <typename Format, typename... Args>
void append_formatted(Buffer* out, const Format& format, Args&&... args) {
  fmt::format_to(std::back_inserter(*out), format, std::forward<Args>(args)...);
}

void append_text(Buffer* out, std::string_view text) { out->append(text.data(), text.data() + text.size()); }

// A filled disc made of a closed polyline with two vertices, each size / 4 from the centre. Its
// centre line is a circle of radius size / 4 and its width is size / 2, so the stroke reaches from
// the centre out to size / 2. For DOT_SIZE 0.05 the vertices lie 0.0125 left and right of x, the
// width is 0.025 and the disc is 0.05 across.
void dxf_write_dot(float size, float x, float y, Buffer* out) {
  append_formatted(out, FMT_COMPILE("POLYLINE\r\n8\r\n{}\r\n66\r\n1\r\n70\r\n1\r\n40\r\n{:f}\r\n41\r\n{:f}\r\n0\r\n"), "LINES", size * 0.5, size * 0.5);
  // Bulge 1.0 is the tangent of a quarter of the arc's angle, so both sides are half circles;
  // SEQEND ends the vertex list that flag 66 announced.
  append_formatted(out,
                   FMT_COMPILE("VERTEX\r\n8\r\n{}\r\n10\r\n{:f}\r\n20\r\n{:f}\r\n42\r\n1.0\r\n0\r\nVERTEX\r\n8\r\n{}\r\n10\r\n{:f}\r\n20\r\n{:f}\r\n42\r\n1.0\r\n0\r\nSEQEND\r\n8\r\n{}\r\n0\r\n"),
                   "LINES", x - size * 0.25, static_cast<double>(y), "LINES", x + size * 0.25, static_cast<double>(y),
                   "LINES");
}

void dxf_write_line(float x1, float y1, float x2, float y2, int16_t flags, Buffer* out) {
  if (flags & DOT_AT_START) dxf_write_dot(DOT_SIZE, x1, y1, out);
  if (flags & DOT_AT_END) dxf_write_dot(DOT_SIZE, x2, y2, out);
  append_formatted(out, FMT_COMPILE("LINE\r\n8\r\nLINES\r\n10\r\n{:f}\r\n20\r\n{:f}\r\n11\r\n{:f}\r\n21\r\n{:f}\r\n0\r\n"), static_cast<double>(x1),
                   static_cast<double>(y1), static_cast<double>(x2), static_cast<double>(y2));
}

// atan2 gives -180 to 180 degrees; the negative half is moved up by 360, so straight down (dy -1,
// dx 0) comes out as 270 rather than -90.
double angle_degrees(float dy, float dx) {
  double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * DEGREES_PER_RADIAN;
  if (angle < 0) angle += 360;
  return angle;
}

// DXF runs an arc counterclockwise from the first angle to the second, so start and end must keep
// their places: swapped, they would draw the rest of the circle. The points must already be
// flipped to y upward, or the angles would be mirrored.
void dxf_write_arc(float cx, float cy, float radius, float start_x, float start_y, float end_x, float end_y,
                   Buffer* out) {
  // Equal ends mean a full circle, which as an ARC would have two equal angles. The exact
  // comparison of floats works because the caller shifts and flips both points with the same
  // arithmetic.
  if (start_x == end_x && start_y == end_y) {
    append_formatted(out, FMT_COMPILE("CIRCLE\r\n8\r\nLINES\r\n10\r\n{:f}\r\n20\r\n{:f}\r\n40\r\n{:f}\r\n0\r\n"), static_cast<double>(cx),
                     static_cast<double>(cy), static_cast<double>(radius));
    return;
  }
  double start_angle = angle_degrees(start_y - cy, start_x - cx);
  double end_angle = angle_degrees(end_y - cy, end_x - cx);
  append_formatted(out, FMT_COMPILE("ARC\r\n8\r\nLINES\r\n10\r\n{:f}\r\n20\r\n{:f}\r\n40\r\n{:f}\r\n50\r\n{:f}\r\n51\r\n{:f}\r\n0\r\n"), static_cast<double>(cx),
                   static_cast<double>(cy), static_cast<double>(radius), start_angle, end_angle);
}

// The format stops after group code 1, whose value is the character itself; it is pushed as a raw
// byte and the rotation of 0 follows, so letters stand upright in vertical text too.
void dxf_write_character(double x, double y, double height, char c, Buffer* out) {
  append_formatted(out, FMT_COMPILE("TEXT\r\n8\r\nTEXT\r\n10\r\n{:f}\r\n20\r\n{:f}\r\n40\r\n{:f}\r\n1\r\n"), x, y, height);
  out->push_back(c);
  append_text(out, "\r\n50\r\n0.000000\r\n0\r\n");
}

// Upper-cases the stored text first: the drawing keeps the converted text.
void dxf_write_text(float x, float y, char* text, float size, int16_t orientation, Buffer* out) {
  // A byte with the high bit set falls outside a to z and keeps the bit, which the loop below
  // still needs.
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  const float h = size;
  const bool horizontal = orientation == 1;
  for (int i = 0; text[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Each character gets a square cell of side h whose top left corner is (cell_x, cell_y). With
    // x 1.0 and h 0.5 the third character of a horizontal text starts at 2.0; in a vertical one y
    // falls by h a character, since y grows upward here.
    const float cell_x = horizontal ? x + i * h : x;
    const float cell_y = horizontal ? y : y - i * h;
    // The high bit asks for a bar over the character. The letter then shrinks from 0.9 h to 0.8 h,
    // ending 0.2 h below the cell's top, and the bar lies 0.1 h below it, in the gap.
    if (c & 0x80) {
      dxf_write_character(cell_x, cell_y - h, 0.8 * h, static_cast<char>(c & 0x7F), out);
      const float bar_y = static_cast<float>(cell_y - 0.1 * h);
      const float bar_end = static_cast<float>(horizontal ? cell_x + h : cell_x + 0.9 * h);
      dxf_write_line(cell_x, bar_y, bar_end, bar_y, 0, out);
    } else {
      dxf_write_character(cell_x, cell_y - h, 0.9 * h, static_cast<char>(c), out);
    }
  }
}

// Text gathered in a chunk that is handed to the file whenever it is full;
// without a file the whole text stays in memory.
constexpr size_t DXF_CHUNK = 1 << 16;

struct DxfOutput {
  Buffer text;
  OsReplacingFile* file = nullptr;
};

// Called between entities, so a chunk ends on a whole one and may exceed DXF_CHUNK by what the
// last entity added.
void hand_on_full_chunk(DxfOutput* out) {
  if (!out->file || out->text.size() < DXF_CHUNK) return;
  os_replacing_write(out->file, out->text.data(), out->text.size());
  out->text.clear();
}

void generate_dxf(DxfOutput* output) {
  Buffer& out = output->text;
  append_text(&out, FIXED_SECTIONS);
  float xmin, ymin, xmax, ymax;
  // Only ymax is used: the stored y grows downward, so y becomes ymax - y. With ymax 10, a point
  // at 3 goes to 7 and one at 10 to 0.
  compute_extents(&xmin, &ymin, &xmax, &ymax);
  // Slot 0 is drawn without an offset; the entities of slots 1 to component_count are relative to
  // their slot's x1 and y1, hence the <= in the loop.
  for (int s = 0; s <= drawing_store.component_count; ++s) {
    ComponentSlot& slot = drawing_store.slots[s];
    const float ox = s == 0 ? 0.0f : slot.x1;
    const float oy = s == 0 ? 0.0f : slot.y1;
    for (TextEntity* text = slot.texts.head; text; text = text->next) {
      dxf_write_text(text->x + ox, ymax - (text->y + oy), text->text, text->size, text->orientation, &out);
      hand_on_full_chunk(output);
    }
    for (const ArcEntity* arc = slot.arcs.head; arc; arc = arc->next) {
      dxf_write_arc(arc->cx + ox, ymax - (arc->cy + oy), arc->radius, arc->start_x + ox, ymax - (arc->start_y + oy),
                    arc->end_x + ox, ymax - (arc->end_y + oy), &out);
      hand_on_full_chunk(output);
    }
    for (const LineEntity* line = slot.lines.head; line; line = line->next) {
      dxf_write_line(line->x1 + ox, ymax - (line->y1 + oy), line->x2 + ox, ymax - (line->y2 + oy), line->flags,
                     &out);
      hand_on_full_chunk(output);
    }
  }
  // Wires are stored in drawing coordinates, so no slot offset is added; connections count from 1.
  for (int c = 1; c <= drawing_store.connection_count; ++c) {
    for (const LineEntity* wire = drawing_store.connections[c].wires.head; wire; wire = wire->next) {
      dxf_write_line(wire->x1, ymax - wire->y1, wire->x2, ymax - wire->y2, wire->flags, &out);
      hand_on_full_chunk(output);
    }
  }
  // Completes the group code 0 left open by the last entity, or by FIXED_SECTIONS when the drawing
  // is empty.
  append_text(&out, "ENDSEC\r\n0\r\nEOF\r\n");
}

}  // namespace

std::string format_dxf() {
  DxfOutput out;
  generate_dxf(&out);
  return fmt::to_string(out.text);
}

bool write_dxf_file(const char* path) {
  OsReplacingFile file;
  if (!os_replacing_open(path, &file)) return false;
  DxfOutput out;
  out.file = &file;
  out.text.reserve(DXF_CHUNK + 65536);
  generate_dxf(&out);
  // What is left since the last full chunk must go out before the commit; for a small drawing that
  // is the whole file.
  os_replacing_write(&file, out.text.data(), out.text.size());
  return os_replacing_commit(&file);
}
