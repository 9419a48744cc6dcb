/*
 * Builds the bill's rows from the store, formats them as CSV and parses such CSV back. The rows
 * come from walking the store's slots, while the footprints come from a KiCad project built in
 * memory and looked up by slot, then by part. The formatter and the parser must agree on quoting
 * and on five columns in the same order.
 */
#include "formats/bill_of_materials.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "formats/design.h"
#include "formats/kicad_export.h"
#include "store/store.h"

namespace {

const char* const HEADER = "designation,name,definition file,footprint,pin count\r\n";

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: 2,5" becomes "2,5""".
void append_field(std::string* out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    *out += text;
    return;
  }
  *out += '"';
  for (char c : text) {
    if (c == '"') *out += '"';
    *out += c;
  }
  *out += '"';
}

}  // namespace

std::vector<BillRow> bill_of_materials(const std::string& defiles_folder) {
  // The footprints are the KiCad export's own, made as it makes them.
  KicadProject project;
  std::vector<std::string> warnings;
  build_kicad_project(design_from_store(), "parts", "parts", defiles_folder, &project, &warnings);
  std::map<int, std::string> by_slot;
  std::map<std::pair<std::string, int>, std::string> by_part;
  for (const KicadComponent& c : project.components) {
    by_slot[c.slot] = c.footprint;
    // emplace keeps the first entry for a key, so the first exported component of a part supplies
    // the footprint for its kin.
    by_part.emplace(std::make_pair(c.definition_file, static_cast<int>(c.pad_size_code)), c.footprint);
  }
  std::vector<BillRow> rows;
  for (int i = 1; i <= drawing_store.component_count; ++i) {
    const ComponentSlot& slot = drawing_store.slots[i];
    // A component the export leaves out (a designation used before it, or
    // none) has the footprint of an exported one of the same part.
    auto own = by_slot.find(i);
    auto alike = by_part.find({slot.definition_file, static_cast<int>(slot.pad_size_code)});
    // With slots 1 and 4 both designated U1, the design holds only slot 1; slot 4 misses by_slot
    // and takes slot 1's footprint if its file and pad size match.
    const std::string footprint = own != by_slot.end() ? own->second : alike != by_part.end() ? alike->second : "";
    rows.push_back({kicad_utf8_text(slot.designation), kicad_utf8_text(slot.name),
                    kicad_utf8_text(slot.definition_file), footprint, slot.pin_count});
  }
  return rows;
}

std::string format_bill_of_materials(const std::vector<BillRow>& rows) {
  std::string out = HEADER;
  for (const BillRow& row : rows) {
    append_field(&out, row.designation);
    out += ',';
    append_field(&out, row.name);
    out += ',';
    append_field(&out, row.definition_file);
    out += ',';
    append_field(&out, row.footprint);
    out += ',' + std::to_string(row.pin_count) + "\r\n";
  }
  return out;
}

bool parse_bill_of_materials(const std::string& csv, std::vector<BillRow>* rows) {
  rows->clear();
  // Parsing starts inside an empty first field, so empty input gives one record of one field and
  // fails the header check.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    // Fetched anew for each character, because adding a field or a record can move the strings.
    std::string& field = records.back().back();
    if (quoted) {
      if (c != '"')
        field += c;
      else if (i + 1 < csv.size() && csv[i + 1] == '"')
        field += csv[++i];
      else
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().emplace_back();
    } else if (c == '\n' || c == '\r') {
      // CR LF counts as one line end; a lone CR or LF also ends a record.
      if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') ++i;
      // A line end that closes the input starts no record, otherwise the final CR LF would leave a
      // one-field row that fails.
      if (i + 1 < csv.size()) records.emplace_back(1);
    } else {
      field += c;
    }
  }
  // An unclosed quote is refused; of the header only the column count is checked, not its words.
  if (quoted || records.front().size() != 5) return false;
  for (size_t r = 1; r < records.size(); ++r) {
    const std::vector<std::string>& f = records[r];
    if (f.size() != 5) return false;
    BillRow row{f[0], f[1], f[2], f[3], 0};
    for (char c : f[4]) {
      // The limit is tested before each digit is added, so the number never passes 100009 and
      // cannot overflow; an empty field reads as 0.
      if (c < '0' || c > '9' || row.pin_count > 10000) return false;
      row.pin_count = row.pin_count * 10 + (c - '0');
    }
    rows->push_back(row);
  }
  return true;
}
