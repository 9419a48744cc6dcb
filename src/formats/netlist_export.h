// The netlist file of the drawing in the store.
#pragma once
#include <string>

std::string format_netlist();
// A component is exported unless a lower slot has the same designation
// (exact comparison).
bool first_with_designation(int slot);
