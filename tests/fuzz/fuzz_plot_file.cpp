// Reads arbitrary bytes as a plot file with the print program's reader.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "plot_reader.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<PlotRecord> records;
  std::string error;
  bool whole = read_plot_file(reinterpret_cast<const char*>(data), size, &records, &error);
  if (!whole && error.empty()) abort();
  for (const PlotRecord& r : records)
    for (float v : r.v)
      if (!std::isfinite(v)) abort();
  return 0;
}
