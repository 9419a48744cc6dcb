// index.html: one page for the whole archive, read straight from the disk
// (everything it shows is inside it; the pictures are the drawings' own
// PNGs beside it): a summary, then each drawing's picture, folder, name,
// links to its outputs, warnings, error and parts list, and a field that
// finds drawings by name, folder or designation.
#pragma once
#include <string>

#include "app/archive.h"

std::string format_archive_index(const ArchiveRun& run);

// Text for HTML, in an element or a quoted attribute; bytes that are not
// UTF-8 become the replacement character.
std::string html_text(const std::string& text);
// A relative path as a link: every byte but letters, digits, "-._~/" as %XX.
std::string url_path(const std::string& path);
