/*
 * Builds the archive's index as one HTML page in a string, with its style and script inside it.
 * format_archive_index counts the outcomes, writes the header with its lists of failures and
 * problems, and has append_drawing add a card for each drawing. A drawing and its outcome share an
 * index in the run's two lists, and that index also names the card for links within the page. Text
 * from the run goes through html_text and links to outputs through url_path. The script works only
 * on the finished markup, so its ids, class names and data-find attribute must match what the C++
 * code writes.
 */
#include "app/archive_index.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

// The script depends on the hidden class to take cards away. The two lists in the sticky header
// have a limited height and scroll, so that many failures do not push the cards out of view.
const char* const STYLE = R"(
:root { --ink: #1d2430; --muted: #5c6778; --line: #d8dde5; --bad: #b3261e; --warn: #8a5a00; --ok: #1e6b3a; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.4 system-ui, sans-serif; color: var(--ink); background: #f4f6f9; }
header { position: sticky; top: 0; z-index: 1; background: #fff; border-bottom: 1px solid var(--line); padding: 12px 20px; }
h1 { font-size: 20px; margin: 0 0 4px; }
.summary span { margin-right: 14px; }
.summary .failed, .error { color: var(--bad); }
.summary .converted { color: var(--ok); }
.problems, .failures { margin: 6px 0; padding-left: 20px; color: var(--bad); max-height: 7.5em; overflow: auto; }
.problems .note { color: var(--warn); }
.tools { margin-top: 8px; display: flex; gap: 16px; align-items: center; flex-wrap: wrap; }
#find { font: inherit; padding: 6px 10px; width: min(420px, 100%); border: 1px solid var(--line); border-radius: 6px; }
main { display: grid; align-items: start; grid-template-columns: repeat(auto-fill, minmax(290px, 1fr)); gap: 16px; padding: 16px 20px; }
article { background: #fff; border: 1px solid var(--line); border-radius: 8px; padding: 10px; min-width: 0; }
article.failed { border-color: var(--bad); }
article img { display: block; width: 100%; aspect-ratio: 4 / 3; object-fit: contain; background: #000; border-radius: 4px; }
.nopicture { display: flex; align-items: center; justify-content: center; aspect-ratio: 4 / 3; background: #e9ecf1; color: var(--muted); border-radius: 4px; }
h2 { font-size: 16px; margin: 8px 0 0; overflow-wrap: anywhere; }
.folder { color: var(--muted); margin: 0; overflow-wrap: anywhere; }
.links a { margin-right: 6px; }
.warnings { color: var(--warn); padding-left: 18px; margin: 6px 0; font-size: 13px; }
table { border-collapse: collapse; font-size: 13px; width: 100%; }
td, th { text-align: left; padding: 1px 6px 1px 0; border-bottom: 1px solid var(--line); }
.hidden { display: none; }
)";

// Finding: the field's words must all be in a drawing's name, folder or designations.
const char* const SCRIPT = R"(
(function () {
  var find = document.getElementById('find'), failedOnly = document.getElementById('failed-only');
  var shown = document.getElementById('shown'), cards = document.querySelectorAll('article');
  function update() {
    var words = find.value.toLowerCase().split(/\s+/).filter(Boolean), count = 0;
    for (var i = 0; i < cards.length; ++i) {
      var card = cards[i], text = card.getAttribute('data-find');
      var match = words.every(function (w) { return text.indexOf(w) >= 0; }) &&
                  (!failedOnly.checked || card.classList.contains('failed'));
      card.classList.toggle('hidden', !match);
      if (match) ++count;
    }
    shown.textContent = count + ' of ' + cards.length + ' shown';
  }
  find.addEventListener('input', update);
  failedOnly.addEventListener('change', update);
  update();
})();
)";

// The length of the well-formed multi-byte sequence at i, or 0. Plain ASCII gives 0 as well, so
// the caller must deal with bytes below 0x80 first.
size_t utf8_length(const std::string& s, size_t i) {
  const unsigned char c = s[i];
  const size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // A sequence cut off by the end of the string is refused before its missing bytes are read.
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 0;
  return n;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes from 0x80 up become where char is signed.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Only 1 takes the singular, so an empty run reads "0 drawings".
std::string plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// number must be the drawing's index in the run, because the failures list links to the id "d"
// plus that index.
void append_drawing(std::string* out, size_t number, const ArchiveDrawing& d, const ArchiveOutcome& o) {
  // The text the find field searches. A drawing Amp in folder radio with a part R1 gives "amp
  // radio r1", so typing "R1 amp" finds it: the script lowers the words too and looks for each one
  // separately.
  std::string find = d.name + " " + d.folder;
  for (const BillRow& row : o.components) find += " " + row.designation;
  const bool failed = o.status == ArchiveStatus::failed;
  *out += "<article id=\"d" + std::to_string(number) + "\" class=\"" + (failed ? "failed" : "ok") + "\" data-find=\"" +
          html_text(lower(find)) + "\">\n";
  // made holds one bit for each output, numbered as in ARCHIVE_OUTPUTS. The PNG is preferred, then
  // the SVG; with neither, a box of the same shape keeps the grid even.
  std::string picture;
  if (o.made >> ARCHIVE_PNG & 1)
    picture = archive_output_path(d, ARCHIVE_PNG);
  else if (o.made >> ARCHIVE_SVG & 1)
    picture = archive_output_path(d, ARCHIVE_SVG);
  if (!picture.empty())
    *out += "<a href=\"" + url_path(picture) + "\"><img src=\"" + url_path(picture) + "\" loading=\"lazy\" alt=\"" +
            html_text(d.name) + "\"></a>\n";
  else
    *out += "<div class=\"nopicture\">no picture</div>\n";
  *out += "<h2>" + html_text(d.name) + "</h2>\n<p class=\"folder\">" +
          html_text(d.folder.empty() ? std::string("(top folder)") : d.folder) + "</p>\n";
  // The status is not consulted, so a failed drawing's card still links whatever outputs made
  // lists.
  if (o.made) {
    *out += "<p class=\"links\">";
    for (int i = 0; i < ARCHIVE_OUTPUT_COUNT; ++i) {
      // The shift binds before the &, so this tests bit i: a made of 5, binary 101, links outputs
      // 0 and 2.
      if (!(o.made >> i & 1)) continue;
      std::string path = archive_output_path(d, i);
      // The KiCad output is a folder, so the link goes to the project file inside it.
      if (i == ARCHIVE_KICAD) path += "/" + archive_kicad_name(d) + ".kicad_pro";
      *out += "<a href=\"" + url_path(path) + "\">" + ARCHIVE_OUTPUTS[i].label + "</a> ";
    }
    *out += "</p>\n";
  }
  if (failed) *out += "<p class=\"error\">Failed: " + html_text(o.error) + "</p>\n";
  if (!o.warnings.empty()) {
    *out += "<ul class=\"warnings\">";
    for (const std::string& w : o.warnings) *out += "<li>" + html_text(w) + "</li>";
    *out += "</ul>\n";
  }
  // Folded away until opened, so a long parts list does not stretch the card.
  if (!o.components.empty()) {
    *out += "<details><summary>" + plural(o.components.size(), "component", "components") +
            "</summary>\n<table><tr><th>Designation</th><th>Name</th><th>Definition</th><th>Footprint</th><th>Pins</"
            "th></tr>\n";
    for (const BillRow& row : o.components)
      *out += "<tr><td>" + html_text(row.designation) + "</td><td>" + html_text(row.name) + "</td><td>" +
              html_text(row.definition_file) + "</td><td>" + html_text(row.footprint) + "</td><td>" +
              std::to_string(row.pin_count) + "</td></tr>\n";
    *out += "</table></details>\n";
  }
  *out += "</article>\n";
}

}  // namespace

// Makes text fit for both element content and quoted attributes, which is why both kinds of quote
// are replaced. The result is valid UTF-8 whatever bytes come in, as the page declares that
// encoding.
std::string html_text(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = text[i];
    if (c >= 0x80) {
      // A well-formed sequence is copied whole, so letters outside ASCII stay readable.
      if (size_t n = utf8_length(text, i)) {
        out.append(text, i, n);
        i += n;
      } else {
        // The UTF-8 form of U+FFFD, the replacement character. Only one byte is passed over, so
        // the next is judged afresh: C3 41 gives the replacement and then "A".
        out += "\xEF\xBF\xBD";
        ++i;
      }
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // Control characters, tabs and line breaks among them, become question marks.
        out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

// Encodes byte by byte, so the link names the file exactly even where its name is not valid UTF-8.
// A blank becomes %20, and "#" and "?" can no longer start a fragment or a query. Slashes stay, as
// they separate folders. The result holds no quotes or ampersands, so it goes into an attribute
// without html_text.
std::string url_path(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the terminating zero; c is unsigned, so there
      // cannot be more digits.
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  // "./" keeps a name with a colon from being read as a scheme.
  return "./" + out;
}

// outcomes must have an entry for each drawing, in the same order, since both are read with one
// index below.
std::string format_archive_index(const ArchiveRun& run) {
  // Indexed by the status's numeric value. The summary's labels rely on 0 being converted, 1
  // unchanged and 2 failed.
  size_t counts[3] = {0, 0, 0}, warnings = 0;
  for (const ArchiveOutcome& o : run.outcomes) {
    ++counts[static_cast<int>(o.status)];
    warnings += o.warnings.size();
  }
  const size_t total = run.drawings.size();
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      plural(total, "drawing", "drawings") + " converted by Velmora</title>\n<style>" + STYLE +
      "</style>\n</head>\n<body>\n<header>\n<h1>Archive: " + plural(total, "drawing", "drawings") +
      "</h1>\n<p class=\"summary\"><span class=\"converted\">" + std::to_string(counts[0]) + " converted</span><span>" +
      std::to_string(counts[1]) + " unchanged</span><span class=\"failed\">" + std::to_string(counts[2]) +
      " failed</span><span>" + plural(warnings, "warning", "warnings") + "</span><span>from ";
  for (size_t i = 0; i < run.sources.size(); ++i) out += (i ? ", " : "") + html_text(run.sources[i]);
  out += "</span></p>\n";
  // Each entry jumps to its drawing's card by the same index k that append_drawing receives.
  if (counts[2]) {
    out += "<ul class=\"failures\">";
    for (size_t k = 0; k < total; ++k)
      if (run.outcomes[k].status == ArchiveStatus::failed)
        out += "<li><a href=\"#d" + std::to_string(k) + "\">" + html_text(run.drawings[k].output) +
               "</a>: " + html_text(run.outcomes[k].error) + "</li>";
    out += "</ul>\n";
  }
  // Problems that are not failures get the note class, which shows them in the warning colour
  // instead of the error one.
  if (!run.problems.empty()) {
    out += "<ul class=\"problems\">";
    for (const ArchiveProblem& p : run.problems)
      out += std::string("<li") + (p.failure ? "" : " class=\"note\"") + ">" + html_text(p.message) + "</li>";
    out += "</ul>\n";
  }
  // The script looks up find, failed-only and shown by id. The shown count is left empty here and
  // filled by the script's first update.
  out +=
      "<div class=\"tools\"><input id=\"find\" type=\"search\" placeholder=\"Find a drawing by name, folder or "
      "designation\" autofocus><label><input id=\"failed-only\" type=\"checkbox\"> only failed</label><span "
      "id=\"shown\"></span></div>\n</header>\n<main>\n";
  for (size_t k = 0; k < total; ++k) append_drawing(&out, k, run.drawings[k], run.outcomes[k]);
  // The script comes after the cards because it collects the article elements as soon as it runs;
  // placed above them it would find none.
  out += "</main>\n<script>" + std::string(SCRIPT) + "</script>\n</body>\n</html>\n";
  return out;
}
