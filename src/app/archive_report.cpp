/*
 * Writes an archive run as JSON and reads such a report back into outcomes keyed by output folder.
 * The two directions share their key names, the output words and REPORT_VERSION, so a change to
 * one must be made in the other. Reading takes back the stamp, warnings, components and made
 * outputs; times and errors are just written.
 */
#include "app/archive_report.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>

using nlohmann::json;

namespace {

// Reports with another number are refused when read, so raise it when the layout changes in a way
// the reader cannot take.
constexpr int REPORT_VERSION = 1;

json components_of(const ArchiveOutcome& o) {
  json list = json::array();
  for (const BillRow& row : o.components)
    list.push_back({{"designation", row.designation},
                    {"name", row.name},
                    {"definition_file", row.definition_file},
                    {"footprint", row.footprint},
                    {"pin_count", row.pin_count}});
  return list;
}

}  // namespace

// read_archive_report compares with "failed", so that word is part of the file's format.
const char* archive_status_word(ArchiveStatus status) {
  return status == ArchiveStatus::converted ? "converted" : status == ArchiveStatus::unchanged ? "unchanged" : "failed";
}

std::string format_archive_report(const ArchiveRun& run) {
  json outputs = json::array();
  // Bit i stands for ARCHIVE_OUTPUTS[i]: a set of 5 lists the words at 0 and 2.
  for (int i = 0; i < ARCHIVE_OUTPUT_COUNT; ++i)
    if (run.outputs >> i & 1) outputs.push_back(ARCHIVE_OUTPUTS[i].word);
  // Indexed by the status value; the summary below relies on converted, unchanged and failed being
  // 0, 1 and 2.
  int counts[3] = {0, 0, 0};
  size_t warnings = 0;
  json drawings = json::array();
  for (size_t k = 0; k < run.drawings.size(); ++k) {
    const ArchiveDrawing& d = run.drawings[k];
    // outcomes runs parallel to drawings and must be at least as long.
    const ArchiveOutcome& o = run.outcomes[k];
    ++counts[static_cast<int>(o.status)];
    warnings += o.warnings.size();
    // Starts as an object, so a drawing with no outputs gets {} and not null.
    json files = json::object();
    for (int i = 0; i < ARCHIVE_OUTPUT_COUNT; ++i)
      if (o.made >> i & 1) files[ARCHIVE_OUTPUTS[i].word] = archive_output_path(d, i);
    drawings.push_back({{"source", d.source},
                        {"folder", d.folder},
                        {"name", d.name},
                        {"output", d.output},
                        {"status", archive_status_word(o.status)},
                        {"error", o.error.empty() ? json(nullptr) : json(o.error)},
                        {"warnings", o.warnings},
                        {"components", components_of(o)},
                        {"files", files},
                        {"seconds", o.seconds},
                        {"stamp", o.stamp}});
  }
  json problems = json::array();
  for (const ArchiveProblem& p : run.problems) problems.push_back({{"message", p.message}, {"failure", p.failure}});
  json report = {{"report_version", REPORT_VERSION},
                 {"program", std::string("velmora ") + VELMORA_VERSION},
                 {"sources", run.sources},
                 {"outdir", run.outdir},
                 {"outputs", outputs},
                 {"summary",
                  {{"drawings", run.drawings.size()},
                   {"converted", counts[0]},
                   {"unchanged", counts[1]},
                   {"failed", counts[2]},
                   {"warnings", warnings},
                   {"seconds", run.seconds}}},
                 {"problems", problems},
                 {"drawings", drawings}};
  // Names are bytes: whatever is not UTF-8 is shown as a replacement character.
  return report.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

bool read_archive_report(const std::string& text, std::map<std::string, ArchiveOutcome>* previous) {
  // With exceptions turned off here, text that is not JSON gives a discarded value, tested next.
  const json report = json::parse(text, nullptr, false);
  if (report.is_discarded() || !report.is_object() || report.value("report_version", 0) != REPORT_VERSION) return false;
  const json& drawings = report["drawings"];
  if (!drawings.is_array()) return false;
  try {
    for (const json& d : drawings) {
      // Left out of the map, so a failed drawing has no earlier outcome to be taken over.
      if (d.value("status", "") == "failed") continue;
      ArchiveOutcome o;
      // Set whether the report says converted or unchanged: for the run that reads it, the outcome
      // is an earlier one.
      o.status = ArchiveStatus::unchanged;
      o.stamp = d.at("stamp").get<std::string>();
      o.warnings = d.at("warnings").get<std::vector<std::string>>();
      for (const json& c : d.at("components"))
        o.components.push_back({c.at("designation"), c.at("name"), c.at("definition_file"), c.at("footprint"),
                                c.at("pin_count").get<int>()});
      // Rebuilds the set of made outputs from the words alone; the paths are not used, and a word
      // not in ARCHIVE_OUTPUTS is passed over.
      for (auto& [word, path] : d.at("files").items())
        for (int i = 0; i < ARCHIVE_OUTPUT_COUNT; ++i)
          if (word == ARCHIVE_OUTPUTS[i].word) o.made |= 1u << i;
      (*previous)[d.at("output").get<std::string>()] = o;
    }
  } catch (const json::exception&) {
    // A report edited by hand: every drawing is converted again.
    previous->clear();
    return false;
  }
  return true;
}
