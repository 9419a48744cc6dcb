// File > Export DXF: the drawing's geometry, flattened, the right way up.
#include "io/dxf_export.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "io/output_name.h"
#include "store/store.h"
#include "view/view.h"

namespace {

// Outer diameter, in drawing units, of the filled disc that marks a flagged line end.
constexpr float DOT_SIZE = 0.05f;
constexpr double DEGREES_PER_RADIAN = 57.29577950560105;

// The fixed sections, one value per line, as every drawing writes them.
constexpr const char* FIXED_SECTIONS =
    "0\nSECTION\n2\nHEADER\n"
    "9\n$ACADVER\n1\nAC1003\n"
    "9\n$INSBASE\n10\n0.0\n20\n0.0\n"
    "9\n$EXTMIN\n10\n0.95\n20\n0.5\n"
    "9\n$EXTMAX\n10\n5.0\n20\n4.05\n"
    "9\n$LIMMIN\n10\n0.0\n20\n0.0\n"
    "9\n$LIMMAX\n10\n12.0\n20\n9.0\n"
    "9\n$VIEWCTR\n10\n3.860268\n20\n2.275\n"
    "9\n$VIEWSIZE\n40\n9.0\n"
    "9\n$SNAPMODE\n70\n0\n"
    "9\n$SNAPUNIT\n10\n1.0\n20\n1.0\n"
    "9\n$SNAPBASE\n10\n0.0\n20\n0.0\n"
    "9\n$SNAPANG\n50\n0.0\n"
    "9\n$SNAPSTYLE\n70\n0\n"
    "9\n$SNAPISOPAIR\n70\n0\n"
    "9\n$GRIDMODE\n70\n0\n"
    "9\n$GRIDUNIT\n10\n0.0\n20\n0.0\n"
    "9\n$ORTHOMODE\n70\n0\n"
    "9\n$REGENMODE\n70\n1\n"
    "9\n$FILLMODE\n70\n1\n"
    "9\n$QTEXTMODE\n70\n0\n"
    "9\n$DRAGMODE\n70\n2\n"
    "9\n$LTSCALE\n40\n1.0\n"
    "9\n$OSMODE\n70\n0\n"
    "9\n$ATTMODE\n70\n1\n"
    "9\n$TEXTSIZE\n40\n0.05\n"
    "9\n$TRACEWID\n40\n1.0\n"
    "9\n$TEXTSTYLE\n7\nSTANDARD\n"
    "9\n$CLAYER\n8\nLINES\n"
    "9\n$CELTYPE\n6\nBYLAYER\n"
    "9\n$CECOLOR\n62\n256\n"
    "9\n$DIMSCALE\n40\n1.0\n"
    "9\n$DIMASZ\n40\n0.18\n"
    "9\n$DIMEXO\n40\n0.0625\n"
    "9\n$DIMDLI\n40\n0.38\n"
    "9\n$DIMRND\n40\n0.0\n"
    "9\n$DIMDLE\n40\n0.0\n"
    "9\n$DIMEXE\n40\n0.18\n"
    "9\n$DIMTP\n40\n0.0\n"
    "9\n$DIMTM\n40\n0.0\n"
    "9\n$DIMTXT\n40\n0.18\n"
    "9\n$DIMCEN\n40\n0.09\n"
    "9\n$DIMTSZ\n40\n0.0\n"
    "9\n$DIMTOL\n70\n0\n"
    "9\n$DIMLIM\n70\n0\n"
    "9\n$DIMTIH\n70\n1\n"
    "9\n$DIMTOH\n70\n1\n"
    "9\n$DIMSE1\n70\n0\n"
    "9\n$DIMSE2\n70\n0\n"
    "9\n$DIMTAD\n70\n0\n"
    "9\n$DIMZIN\n70\n0\n"
    "9\n$DIMBLK\n1\n\n"
    "9\n$DIMASO\n70\n1\n"
    "9\n$DIMSHO\n70\n0\n"
    "9\n$DIMPOST\n1\n\n"
    "9\n$DIMAPOST\n1\n\n"
    "9\n$DIMALT\n70\n0\n"
    "9\n$DIMALTD\n70\n2\n"
    "9\n$DIMALTF\n40\n25.4\n"
    "9\n$DIMLFAC\n40\n1.0\n"
    "9\n$LUNITS\n70\n2\n"
    "9\n$LUPREC\n70\n4\n"
    "9\n$AXISMODE\n70\n0\n"
    "9\n$AXISUNIT\n10\n0.0\n20\n0.0\n"
    "9\n$SKETCHINC\n40\n0.1\n"
    "9\n$FILLETRAD\n40\n0.0\n"
    "9\n$AUNITS\n70\n0\n"
    "9\n$AUPREC\n70\n0\n"
    "9\n$MENU\n1\nACAD\n"
    "9\n$ELEVATION\n40\n0.0\n"
    "9\n$THICKNESS\n40\n0.0\n"
    "9\n$VIEWDIR\n10\n0.0\n20\n0.0\n30\n1.0\n"
    "9\n$LIMCHECK\n70\n0\n"
    "9\n$BLIPMODE\n70\n1\n"
    "9\n$CHAMFERA\n40\n0.0\n"
    "9\n$CHAMFERB\n40\n0.0\n"
    "9\n$FASTZOOM\n70\n1\n"
    "9\n$SKPOLY\n70\n0\n"
    "9\n$TDCREATE\n40\n2448246.7258848878\n"
    "9\n$TDUPDATE\n40\n2448246.7258848878\n"
    "9\n$TDINDWG\n40\n0.0000000000\n"
    "9\n$TDUSRTIMER\n40\n0.0000000000\n"
    "9\n$USRTIMER\n70\n1\n"
    "9\n$ANGBASE\n50\n0.0\n"
    "9\n$ANGDIR\n70\n0\n"
    "9\n$PDMODE\n70\n0\n"
    "9\n$PDSIZE\n40\n0.0\n"
    "9\n$PLINEWID\n40\n0.0\n"
    "9\n$COORDS\n70\n0\n"
    "9\n$USERI1\n70\n0\n"
    "9\n$USERI2\n70\n0\n"
    "9\n$USERI3\n70\n0\n"
    "9\n$USERI4\n70\n0\n"
    "9\n$USERI5\n70\n0\n"
    "9\n$USERR1\n40\n0.0\n"
    "9\n$USERR2\n40\n0.0\n"
    "9\n$USERR3\n40\n0.0\n"
    "9\n$USERR4\n40\n0.0\n"
    "9\n$USERR5\n40\n0.0\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n"
    "0\nTABLE\n2\nLTYPE\n70\n1\n"
    "0\nLTYPE\n2\nCONTINUOUS\n70\n64\n3\nSolid line\n72\n65\n73\n0\n40\n0.0\n"
    "0\nENDTAB\n"
    "0\nTABLE\n2\nLAYER\n70\n4\n"
    "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
    "0\nLAYER\n2\nTEXT\n70\n0\n62\n5\n6\nCONTINUOUS\n"
    "0\nLAYER\n2\nLINES\n70\n0\n62\n1\n6\nCONTINUOUS\n"
    "0\nLAYER\n2\nBORDER\n70\n0\n62\n3\n6\nCONTINUOUS\n"
    "0\nENDTAB\n"
    "0\nTABLE\n2\nSTYLE\n70\n1\n"
    "0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0.0\n41\n1.0\n50\n0.0\n71\n0\n42\n0.05\n3\ntxt\n4\n\n"
    "0\nENDTAB\n"
    "0\nTABLE\n2\nVIEW\n70\n0\n"
    "0\nENDTAB\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\n";

// Every line of the file ends in CR LF; the formats below are written with
// "\n" alone, as the records are listed.
void append_text(std::string* out, const char* text) {
  // Stops at the first NUL and widens each "\n" to two bytes, so text passed here must not already
  // hold "\r\n", or its carriage return would be doubled.
  for (const char* p = text; *p; ++p) {
    if (*p == '\n')
      out->append("\r\n", 2);
    else
      out->push_back(*p);
  }
}

// The attribute lets the compiler check the arguments against the format string: the format is
// parameter 2 and its values start at parameter 3.
void append_formatted(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append_formatted(std::string* out, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // A negative length is an encoding error; the record is then left out whole, not written in
  // part.
  if (length < 0) return;
  // The returned length leaves out the terminating NUL, so a length of exactly 512 already fails
  // to fit the 512-byte buffer.
  if (static_cast<size_t>(length) >= sizeof buffer) {
    // Only huge reals get here; format again at full length.
    std::string wide(static_cast<size_t>(length) + 1, '\0');
    // The first vsnprintf used up the argument list, so it has to be started again before a second
    // pass.
    va_start(args, format);
    std::vsnprintf(wide.data(), wide.size(), format, args);
    va_end(args);
    // Drops the extra byte that was reserved for vsnprintf's NUL.
    wide.resize(static_cast<size_t>(length));
    append_text(out, wide.c_str());
    return;
  }
  append_text(out, buffer);
}

// Draws a filled disc as a closed polyline of two half circles. The path has radius size/4 and the
// pen is size/2 wide, so the ink reaches from the centre out to size/2. For size 0.05 the vertices
// lie 0.0125 either side of x, the width is 0.025 and the disc is 0.05 across.
void dxf_write_dot(float size, float x, float y, std::string* out) {
  append_formatted(out, "POLYLINE\n8\n%s\n66\n1\n70\n1\n40\n%f\n41\n%f\n0\n", "LINES", size * 0.5, size * 0.5);
  // Group 42 is the bulge, and 1.0 makes each segment a half circle. SEQEND must close the vertex
  // list, because the 66 flag in the header announced that vertices follow.
  append_formatted(out,
                   "VERTEX\n8\n%s\n10\n%f\n20\n%f\n42\n1.0\n0\nVERTEX\n8\n%s\n10\n%f\n20\n%f\n42\n1.0\n0\nSEQEND\n8\n%s\n0\n",
                   "LINES", x - size * 0.25, static_cast<double>(y), "LINES", x + size * 0.25, static_cast<double>(y),
                   "LINES");
}

// The dots are separate entities written before the line. Both flags may be set, giving two dots,
// and flags of 0 give the bare line.
void dxf_write_line(float x1, float y1, float x2, float y2, int16_t flags, std::string* out) {
  if (flags & DOT_AT_START) dxf_write_dot(DOT_SIZE, x1, y1, out);
  if (flags & DOT_AT_END) dxf_write_dot(DOT_SIZE, x2, y2, out);
  // Like every entity record here, this one begins with the entity's name and ends with the group
  // code 0 that introduces the next name. A record without that trailing 0 would break the one
  // after it.
  append_formatted(out, "LINE\n8\nLINES\n10\n%f\n20\n%f\n11\n%f\n21\n%f\n0\n", static_cast<double>(x1),
                   static_cast<double>(y1), static_cast<double>(x2), static_cast<double>(y2));
}

double angle_degrees(float dy, float dx) {
  double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * DEGREES_PER_RADIAN;
  // atan2 answers from -180 to 180 degrees; negative angles are moved up by a full turn. Straight
  // down, dy = -1 and dx = 0, gives -90 and so 270.
  if (angle < 0) angle += 360;
  return angle;
}

void dxf_write_arc(float cx, float cy, float radius, float start_x, float start_y, float end_x, float end_y,
                   std::string* out) {
  // Coinciding start and end points mean a full circle; as an ARC it would have equal angles and
  // no sweep. The exact comparison works because the caller puts both points through the same
  // arithmetic, so equal stored points stay equal.
  if (start_x == end_x && start_y == end_y) {
    append_formatted(out, "CIRCLE\n8\nLINES\n10\n%f\n20\n%f\n40\n%f\n0\n", static_cast<double>(cx),
                     static_cast<double>(cy), static_cast<double>(radius));
    return;
  }
  // DXF arcs run counterclockwise from group 50 to group 51 with y pointing up, so the points must
  // arrive already flipped. With centre (2, 3), start (3, 3) and end (2, 4) the angles are 0 and
  // 90.
  double start_angle = angle_degrees(start_y - cy, start_x - cx);
  double end_angle = angle_degrees(end_y - cy, end_x - cx);
  append_formatted(out, "ARC\n8\nLINES\n10\n%f\n20\n%f\n40\n%f\n50\n%f\n51\n%f\n0\n", static_cast<double>(cx),
                   static_cast<double>(cy), static_cast<double>(radius), start_angle, end_angle);
}

void dxf_write_character(double x, double y, double height, char c, std::string* out) {
  append_formatted(out, "TEXT\n8\nTEXT\n10\n%f\n20\n%f\n40\n%f\n1\n", x, y, height);
  // The character is added as a raw byte, outside the format; the text that follows begins with
  // the line end that closes its value.
  out->push_back(c);
  append_text(out, "\n50\n0.000000\n0\n");
}

// Upper-cases the stored text first: the drawing keeps the converted text.
void dxf_write_text(float x, float y, char* text, float size, int16_t orientation, std::string* out) {
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  const float h = size;
  // Orientation 1 runs to the right; any other value stacks the characters downwards, each still
  // upright.
  const bool horizontal = orientation == 1;
  for (int i = 0; text[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Each character has a square cell of side h, and (cell_x, cell_y) is its top left corner.
    // With x = 1, y = 3 and h = 0.5, the third character (i = 2) starts at (2, 3) horizontally and
    // at (1, 2) vertically.
    const float cell_x = horizontal ? x + i * h : x;
    const float cell_y = horizontal ? y : y - i * h;
    // The high bit marks an overbarred character, and the low seven bits are the character itself.
    // It is written lower, at 0.8 h, to leave room for the bar: with cell_y = 5 and h = 1 the base
    // is at 4, the top at 4.8 and the bar at 4.9.
    if (c & 0x80) {
      dxf_write_character(cell_x, cell_y - h, 0.8 * h, static_cast<char>(c & 0x7F), out);
      const float bar_y = static_cast<float>(cell_y - 0.1 * h);
      // In horizontal text the bar spans the whole cell, so the bars of neighbouring characters
      // join into one line.
      const float bar_end = static_cast<float>(horizontal ? cell_x + h : cell_x + 0.9 * h);
      dxf_write_line(cell_x, bar_y, bar_end, bar_y, 0, out);
    } else {
      dxf_write_character(cell_x, cell_y - h, 0.9 * h, static_cast<char>(c), out);
    }
  }
}

}  // namespace

// Writes the fixed sections, then every slot's texts, arcs and lines, then the wires, all in one
// string. Stored y grows downwards and DXF's upwards, so each y is written as ymax - y.
std::string format_dxf() {
  std::string out;
  out.reserve(16384);
  append_text(&out, FIXED_SECTIONS);
  float xmin, ymin, xmax, ymax;
  // Needed before any entity is written, since every y is flipped about ymax; the other three
  // limits are not used.
  compute_extents(&xmin, &ymin, &xmax, &ymax);
  for (int s = 0; s <= drawing_store.component_count; ++s) {
    ComponentSlot& slot = drawing_store.slots[s];
    // Slot 0 holds its entities in absolute coordinates; in the other slots they are relative to
    // the slot's x1 and y1. With ymax = 8, a slot at y1 = 2 and a point at y = 1, the written y is
    // 5.
    const float ox = s == 0 ? 0.0f : slot.x1;
    const float oy = s == 0 ? 0.0f : slot.y1;
    for (TextEntity* text = slot.texts.head; text; text = text->next)
      dxf_write_text(text->x + ox, ymax - (text->y + oy), text->text, text->size, text->orientation, &out);
    for (const ArcEntity* arc = slot.arcs.head; arc; arc = arc->next)
      dxf_write_arc(arc->cx + ox, ymax - (arc->cy + oy), arc->radius, arc->start_x + ox, ymax - (arc->start_y + oy),
                    arc->end_x + ox, ymax - (arc->end_y + oy), &out);
    for (const LineEntity* line = slot.lines.head; line; line = line->next)
      dxf_write_line(line->x1 + ox, ymax - (line->y1 + oy), line->x2 + ox, ymax - (line->y2 + oy), line->flags,
                     &out);
  }
  // Connections are counted from 1, and their wires are already absolute, so only the flip
  // applies.
  for (int c = 1; c <= drawing_store.connection_count; ++c) {
    for (const LineEntity* wire = drawing_store.connections[c].wires.head; wire; wire = wire->next)
      dxf_write_line(wire->x1, ymax - wire->y1, wire->x2, ymax - wire->y2, wire->flags, &out);
  }
  // Starts with a bare ENDSEC because the group code 0 before it has been written already, by the
  // last entity or, in an empty drawing, by the fixed sections.
  append_text(&out, "ENDSEC\n0\nEOF\n");
  return out;
}

void export_dxf() {
  // format_dxf is passed as a function, not called here, so the stored texts are upper-cased only
  // if run_export calls it.
  run_export(61, "Enter name of DXF output file: ", 32, ".dxf", "Calculating and writing...", format_dxf,
             "The DXF file could not be written.");
}
