// Texts as KiCad 6 takes them, shared by the board's and the schematic's
// files: characters the stroke font draws overbarred, and references that
// KiCad's schematic editor counts as annotated.
#pragma once
#include <string>
#include <vector>

// The text with every run of bit-7 characters as KiCad's overbar around
// their low seven bits: "\xC1" followed by "B" gives "~{A}B". A "${" has
// a zero-width space after its "$", since KiCad would take it as a variable.
std::string kicad_text(const std::string& text);

// A reference for each designation (as KiCad text), in the same order: one
// that does not end in a digit gets the lowest number from 1 that no other
// designation or reference uses ("VCC" gives "VCC1"), and one that starts
// with '#' (which keeps a symbol out of KiCad's netlist) is written with a
// '_' before it. The designations are distinct.
std::vector<std::string> kicad_references(const std::vector<std::string>& designations);
