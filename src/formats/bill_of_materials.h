// The bill of materials: one CSV row for each component of the drawing in
// the store (RFC 4180, UTF-8, CR LF, a header line), with its designation,
// name, definition file, footprint (named as the KiCad export names it)
// and pin count.
#pragma once
#include <string>
#include <vector>

// One row as written, texts in UTF-8.
struct BillRow {
  std::string designation, name, definition_file, footprint;
  int pin_count = 0;
};

// The rows of the drawing in the store, in slot order. A component's
// footprint is empty where the KiCad export would give it none (its
// definition file, looked for in defiles_folder, missing or damaged, or a
// pad size of none of the sizes).
std::vector<BillRow> bill_of_materials(const std::string& defiles_folder);

std::string format_bill_of_materials(const std::vector<BillRow>& rows);

// Reads a file format_bill_of_materials wrote (or any CSV of five columns
// after a header line) back into rows; false when it is not such a file.
bool parse_bill_of_materials(const std::string& csv, std::vector<BillRow>* rows);
