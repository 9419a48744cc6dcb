/*
 * Both commands only supply run_export with their wording, extension and writer; the netlist
 * lambda captures nothing, so it converts to the plain function pointer, and the design is built
 * only once the name is settled.
 */
#include "files/export_commands.h"

#include "files/output_name.h"
#include "formats/dxf_export.h"
#include "formats/netlist_export.h"
#include "platform/os/os.h"

void export_dxf() {
  run_export(61, "Enter name of DXF output file: ", 32, ".dxf", "Calculating and writing...", write_dxf_file,
             "The DXF file could not be written.");
}

void export_netlist() {
  run_export(53, "Enter name of export file: ", 28, ".nlt", "Writing...",
             [](const char* path) { return os_write_file_replacing(path, format_netlist(design_from_store())); },
             "The netlist file could not be written.");
}
