// File > Export Bravik: the netlist.
#pragma once
#include <string>

void export_netlist();
std::string format_netlist();
// A component is exported unless a lower slot has the same designation
// (exact comparison).
bool first_with_designation(int slot);
