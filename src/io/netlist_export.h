// File > Export Bravik: the netlist.
#pragma once
#include <string>

void export_netlist();
std::string format_netlist();
