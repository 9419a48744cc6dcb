// Placeholders until the file commands are written; each is removed from
// here as its real definition lands.
#include "io/dxf_export.h"
#include "io/netlist_export.h"
#include "io/print.h"
#include "io/record_lines.h"
#include "io/schematic_file.h"

// The append functions here leave the string as it was, so the caller's output gains no bytes.
void append_count_line(std::string*, int) {}
void append_real_line(std::string*, float) {}
void append_four_reals(std::string*, float, float, float, float) {}
void append_pair_line(std::string*, int, int) {}
void append_line_record(std::string*, const LineEntity&, float, float) {}
void append_arc_record(std::string*, const ArcEntity&, float, float) {}
void append_text_record(std::string*, const TextEntity&, float, float) {}
void append_string_line(std::string*, const char*) {}
// The fourth value starts the reader as already failed; cut, left out of the list, becomes false.
void reader_init(RecordReader* r, const char* d, size_t n) { *r = {d, n, 0, true}; }
// Like the five readers after it, returns false without touching the caller's variable, which
// therefore keeps whatever it held before.
bool read_int(RecordReader*, long*) { return false; }
bool read_real(RecordReader*, float*) { return false; }
bool read_string_line(RecordReader*, char*, int) { return false; }
bool read_line_record(RecordReader*, LineEntity*) { return false; }
bool read_arc_record(RecordReader*, ArcEntity*) { return false; }
bool read_text_record(RecordReader*, TextEntity*) { return false; }
void save_schematic(char*) {}
void load_schematic(char*) {}
// Nonzero, so a caller that tests for zero free clusters does not see a full drive.
long free_clusters_on_drive(const char*) { return 1; }
std::string format_schematic() { return {}; }
bool parse_schematic(const char*, size_t) { return false; }
void export_dxf() {}
std::string format_dxf() { return {}; }
void export_netlist() {}
std::string format_netlist() { return {}; }
void print_drawing(char*, int16_t) {}
// A scale of zero brings finite offsets down to zero: (12 - 2) * 0 is 0.
float plot_scale(float, float, float, float) { return 0; }
std::string format_plot_file(int16_t) { return {}; }
