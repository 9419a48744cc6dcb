// Telling an unchanged drawing: a stamp of what its outputs are made from
// (the program's version, the outputs asked for, the schematic's and its
// definition files' sizes and times), and whether its outputs are all there.
#pragma once
#include <map>
#include <string>

#include "app/archive.h"

// folders keeps each definition files' folder's part of the stamp, so that
// drawings sharing one look at it once.
std::string archive_stamp(const ArchiveDrawing& drawing, unsigned outputs, std::map<std::string, std::string>* folders);

bool archive_outputs_present(const std::string& outdir, const ArchiveDrawing& drawing, unsigned outputs);
