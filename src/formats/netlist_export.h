// The netlist file of a design.
#pragma once
#include <string>

#include "formats/design.h"

std::string format_netlist(const Design& design);
