// The symbol diagram file (.dia): the four-real line, then the line, arc and
// text records, each block after its count line.
#pragma once
#include <cstddef>
#include <string>
#include "store/store.h"

// The file's bytes for slot 0, every point relative to (ox, oy); the first
// line is 0, 0, width, height.
std::string format_symbol_file(float ox, float oy, float width, float height);

struct SymbolContents {
  float x1, y1, x2, y2;  // the four-real line
  EntityList<LineEntity> lines;
  EntityList<ArcEntity> arcs;
  EntityList<TextEntity> texts;
};
// Reads a symbol file into freshly allocated lists (the caller frees them
// with free_symbol_contents or moves them into a slot). Returns false when
// the file ended early or held something else; what was read is kept.
bool parse_symbol_file(const char* data, size_t size, SymbolContents* contents);
void free_symbol_contents(SymbolContents* contents);
