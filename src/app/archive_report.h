// report.json: what the index shows, for programs; read again by the next
// run to tell which drawings are unchanged.
#pragma once
#include <map>
#include <string>

#include "app/archive.h"

std::string format_archive_report(const ArchiveRun& run);

// The outcomes of the run that wrote the report, by their output folder
// (only drawings that were converted then, with their stamps). False when
// the text is no such report.
bool read_archive_report(const std::string& text, std::map<std::string, ArchiveOutcome>* previous);

// "converted", "unchanged", "failed".
const char* archive_status_word(ArchiveStatus status);
