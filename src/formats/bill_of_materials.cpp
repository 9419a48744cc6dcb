#include "formats/bill_of_materials.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "formats/definition_file.h"
#include "formats/kicad_export.h"
#include "formats/netlist_export.h"
#include "platform/os/os.h"
#include "store/store.h"

namespace {

const char* const HEADER = "designation,name,definition file,footprint,pin count\r\n";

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

// The footprints of the KiCad export: one a definition file (as found on
// disk) and pad size, named by kicad_footprint_name, with "_2", "_3", ...
// where two files' names come out alike. Components are taken in the
// export's order, so that the numbering agrees with it.
class Footprints {
 public:
  explicit Footprints(const std::string& folder) : folder_(folder) {}

  const std::string& of(const ComponentSlot& slot) {
    auto [named, fresh] = resolved_.emplace(slot.definition_file, std::string());
    if (fresh)
      named->second = os_resolve_name((folder_ + OS_SEPARATOR + slot.definition_file).c_str());
    const std::string& file = named->second;
    auto key = std::make_pair(file, static_cast<int>(slot.pad_size_code));
    auto found = made_.find(key);
    if (found != made_.end()) return found->second;
    std::string name, contents;
    PinLayoutContents layout;
    if (slot.pad_size_code < PAD_SIZE_COUNT && os_read_file(file.c_str(), &contents) &&
        read_pin_layout(contents.data(), contents.size(), &layout)) {
      const std::string plain = kicad_footprint_name(slot.definition_file, slot.pad_size_code);
      name = plain;
      for (int n = 2; made_from_.count(name) && made_from_[name] != file; ++n) name = plain + "_" + std::to_string(n);
      made_from_[name] = file;
    }
    return made_.emplace(key, name).first->second;
  }

 private:
  std::string folder_;
  std::map<std::string, std::string> resolved_;
  std::map<std::pair<std::string, int>, std::string> made_;
  std::map<std::string, std::string> made_from_;
};

bool blank(const char* text) {
  for (; *text; ++text)
    if (*text != ' ') return false;
  return true;
}

}  // namespace

std::vector<BillRow> bill_of_materials(const std::string& defiles_folder) {
  Footprints footprints(defiles_folder);
  const int count = drawing_store.component_count;
  std::vector<std::string> footprint(count + 1);
  // The export's own components first (its numbering of alike names), then the rest.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 1; i <= count; ++i) {
      const ComponentSlot& slot = drawing_store.slots[i];
      const bool exported = first_with_designation(i) && !blank(slot.designation);
      if (exported == (pass == 0)) footprint[i] = footprints.of(slot);
    }
  std::vector<BillRow> rows;
  for (int i = 1; i <= count; ++i) {
    const ComponentSlot& slot = drawing_store.slots[i];
    rows.push_back({kicad_utf8_text(slot.designation), kicad_utf8_text(slot.name),
                    kicad_utf8_text(slot.definition_file), footprint[i], slot.pin_count});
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
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    std::string& field = records.back().back();
    if (quoted) {
      if (c != '"') field += c;
      else if (i + 1 < csv.size() && csv[i + 1] == '"') field += csv[++i];
      else quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().emplace_back();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') ++i;
      if (i + 1 < csv.size()) records.emplace_back(1);
    } else {
      field += c;
    }
  }
  if (quoted || records.front().size() != 5) return false;
  for (size_t r = 1; r < records.size(); ++r) {
    const std::vector<std::string>& f = records[r];
    if (f.size() != 5) return false;
    BillRow row{f[0], f[1], f[2], f[3], 0};
    for (char c : f[4]) {
      if (c < '0' || c > '9' || row.pin_count > 10000) return false;
      row.pin_count = row.pin_count * 10 + (c - '0');
    }
    rows->push_back(row);
  }
  return true;
}
