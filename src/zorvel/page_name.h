// What the printed page is called: after the schematic the editor printed,
// in the current folder, never over a page kept before.
#pragma once
#include <string>

// The schematic's name without its folder and extension, its case as the
// editor gave it ("amp" for "amp.sch", whatever case the saved file has);
// the plot file's only when no schematic was named (its save was given up).
std::string page_name(const char* plot_path, const char* schematic);

// Creates NAME.pdf, or NAME-2.pdf, NAME-3.pdf, ... when a file of that name
// exists in any letter case, as the editor matches names; the file is made
// by this call, so two prints at once cannot take the same name. False with
// errno telling why when none can be made.
bool claim_pdf_name(const std::string& name, std::string* pdf);
