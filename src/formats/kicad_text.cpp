/*
 * Rewrites texts for KiCad in one pass over their bytes, and builds references on top of that in
 * two passes, the second numbering what the first collected.
 */
#include "formats/kicad_text.h"

#include <set>

std::string kicad_text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool barred = false;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool high = c & 0x80;
    // Braces are written only where bit 7 changes, so "\xC1\xC2" gives one bar, "~{AB}".
    if (high != barred) out += high ? "~{" : "}";
    barred = high;
    out += static_cast<char>(c & 0x7F);
  }
  if (barred) out += '}';
  // "${NAME}" is a text variable to KiCad: a zero-width space keeps the
  // text as it stands.
  for (size_t at = out.find("${"); at != std::string::npos; at = out.find("${", at + 2))
    out.insert(at + 1, "\xE2\x80\x8B");
  return out;
}

std::vector<std::string> kicad_references(const std::vector<std::string>& designations) {
  std::vector<std::string> references;
  std::set<std::string> taken;
  for (const std::string& d : designations) {
    std::string r = kicad_text(d);
    if (!r.empty() && r[0] == '#') r = "_" + r;
    references.push_back(r);
    taken.insert(r);
  }
  // Numbering waits until all designations are taken: "R" before "R1" becomes "R2", not a second
  // "R1". An empty one becomes a bare number.
  for (std::string& r : references) {
    if (!r.empty() && r.back() >= '0' && r.back() <= '9') continue;
    for (int n = 1;; ++n)
      if (!taken.count(r + std::to_string(n))) {
        r += std::to_string(n);
        break;
      }
    taken.insert(r);
  }
  return references;
}
