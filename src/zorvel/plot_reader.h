// The plot file the editor writes for printing: records of two lines each,
// "LINE" with u1 v1 u2 v2 flags, or "ARC" with centre u + 1, centre v + 1,
// radius, start u v, end u v, tag. Plot units; v grows downwards.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct PlotRecord {
  bool arc;
  float v[7];  // LINE: u1 v1 u2 v2; ARC: cu+1 cv+1 r su sv eu ev
  long flags;  // LINE: dot flags (bit 0 first point, bit 1 second); ARC: tag
};

using PlotRecordSink = std::function<void(const PlotRecord&)>;

// Reads every record, handing each to take as soon as it is whole, so that
// no more than a piece of the file and one record is ever held. On a fault
// returns false with *error naming the line and what was expected there;
// take has had the records before it.
bool read_plot_records(const char* data, size_t size, const PlotRecordSink& take, std::string* error);
// The same from an open file, read in pieces from where it stands; a
// failure to read leaves the system's reason in *read_error (0 otherwise).
bool read_plot_records_from(int fd, const PlotRecordSink& take, std::string* error, int* read_error);
// Every record into a list, for callers that hold the file anyway.
bool read_plot_file(const char* data, size_t size, std::vector<PlotRecord>* records, std::string* error);

// Where a page's records come from: hands each to the sink in order; false
// with *error saying why when they could not all be had.
using PlotSource = std::function<bool(const PlotRecordSink&, std::string* error)>;
// The records of a list.
PlotSource records_of(const std::vector<PlotRecord>& records);
