// What runs in a drawing's own process (this room only): its outputs made
// one by one, each by the single conversion in a process of its own, with
// lines of its own between the conversions' messages that say which output
// began and how it ended ("begin WORD", "end WORD STATUS", "crash WORD
// SIGNAL", or "refuse REASON" when nothing could be made).
#pragma once
#include <string>

#include "app/archive.h"
#include "app/archive_jobs.h"

// The byte those lines begin with.
constexpr char ARCHIVE_MARK = '\x1e';
// The hidden bill of materials that gives the index its parts list when
// the bill itself is not asked for (into stage/parts.csv).
constexpr const char* ARCHIVE_PARTS_WORD = "parts";

// Makes the drawing's outputs into jobs.outdir and ends the process. stage
// is a folder of its own, for the links that give the drawing its
// definition files (stage/NAME.sch, stage/defiles) and the hidden bill.
[[noreturn]] void convert_drawing(const ArchiveJobs& jobs, const ArchiveDrawing& drawing, const std::string& stage);

// The last part of a path.
std::string archive_base_name(const std::string& path);
