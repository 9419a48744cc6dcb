// The plot file the editor writes for printing: records of two lines each,
// "LINE" with u1 v1 u2 v2 flags, or "ARC" with centre u + 1, centre v + 1,
// radius, start u v, end u v, tag. Plot units; v grows downwards.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct PlotRecord {
  bool arc;
  float v[7];  // LINE: u1 v1 u2 v2; ARC: cu+1 cv+1 r su sv eu ev
  long flags;  // LINE: dot flags (bit 0 first point, bit 1 second); ARC: tag
};

// Reads every record. On a fault returns false with *error naming the line
// and what was expected there; records holds what was read before it.
bool read_plot_file(const char* data, size_t size, std::vector<PlotRecord>* records, std::string* error);
