// What the archive conversion's modules share (this room only): the
// drawings found, the outputs asked for, and what became of each drawing.
#pragma once
#include <string>
#include <vector>

#include "formats/bill_of_materials.h"

// The outputs, in the order a drawing's are made; bit i of a set is OUTPUTS[i].
struct ArchiveOutput {
  const char* word;        // as --to names it
  const char* conversion;  // the single conversion that makes it
  const char* file;        // its name after NAME ("" for the KiCad folder)
  const char* label;       // its link on the index page
};
constexpr ArchiveOutput ARCHIVE_OUTPUTS[] = {{"pdf", "print", ".pdf", "PDF"},
                                             {"svg", "print", ".svg", "SVG"},
                                             {"png", "render", ".png", "PNG"},
                                             {"dxf", "export-dxf", ".dxf", "DXF"},
                                             {"netlist", "export-netlist", ".nlt", "Netlist"},
                                             {"bom", "export-bom", ".csv", "BOM"},
                                             {"kicad", "export-kicad", "", "KiCad"}};
constexpr int ARCHIVE_OUTPUT_COUNT = sizeof ARCHIVE_OUTPUTS / sizeof ARCHIVE_OUTPUTS[0];
constexpr unsigned ALL_ARCHIVE_OUTPUTS = (1u << ARCHIVE_OUTPUT_COUNT) - 1;
constexpr int ARCHIVE_BOM = 5, ARCHIVE_KICAD = 6, ARCHIVE_PNG = 2, ARCHIVE_SVG = 1;

// A drawing found under a source.
struct ArchiveDrawing {
  std::string source;                 // the schematic's path, absolute
  std::string folder;                 // its folder relative to its source ("" at the top)
  std::string name;                   // its file name without the extension, case kept
  std::string defiles;                // the definition files' folder it takes, absolute ("" when none was found)
  std::string output;                 // folder/name: where its outputs go, relative to OUTDIR
  std::vector<std::string> warnings;  // about its names, found before converting
};

// A fault of the archive itself, not of one drawing (a folder that cannot
// be read, a link out of a source). A failure makes the exit status 1.
struct ArchiveProblem {
  std::string message;
  bool failure;
};

enum class ArchiveStatus { converted, unchanged, failed };

struct ArchiveOutcome {
  ArchiveStatus status = ArchiveStatus::failed;
  std::string error;                  // why it failed
  std::vector<std::string> warnings;  // what the conversions left out or missed
  std::vector<BillRow> components;
  unsigned made = 0;  // the outputs written
  double seconds = 0;
  std::string stamp;  // the schematic's and its parts' state when converted
};

// Seconds on the monotonic clock, for rates and timeouts.
double archive_clock();

// The name the KiCad export gives the drawing's project (its files'
// names), or "" when it refuses the drawing's name.
std::string archive_kicad_name(const ArchiveDrawing& drawing);

// The path of output i of a drawing, relative to OUTDIR.
std::string archive_output_path(const ArchiveDrawing& drawing, int i);

// A whole run, as the report and the index show it.
struct ArchiveRun {
  std::vector<std::string> sources;
  std::string outdir;
  unsigned outputs = 0;
  std::vector<ArchiveDrawing> drawings;
  std::vector<ArchiveOutcome> outcomes;  // one a drawing
  std::vector<ArchiveProblem> problems;
  double seconds = 0;
};
