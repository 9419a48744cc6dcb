#include "components/symbol_file.h"

#include "formats/record_lines.h"

namespace {

// A count line: a negative count matches no file the pad writes.
bool read_count(RecordReader* reader, long* count) { return read_int(reader, count) && *count >= 0; }

}  // namespace

std::string format_symbol_file(float ox, float oy, float width, float height) {
  const ComponentSlot& pad = drawing_store.slots[0];
  std::string out;
  append_four_reals(&out, 0.0f, 0.0f, width, height);
  append_count_line(&out, list_length(pad.lines));
  for (const LineEntity* line = pad.lines.head; line; line = line->next) append_line_record(&out, *line, ox, oy);
  append_count_line(&out, list_length(pad.arcs));
  for (const ArcEntity* arc = pad.arcs.head; arc; arc = arc->next) append_arc_record(&out, *arc, ox, oy);
  append_count_line(&out, list_length(pad.texts));
  for (const TextEntity* text = pad.texts.head; text; text = text->next) append_text_record(&out, *text, ox, oy);
  return out;
}

bool parse_symbol_file(const char* data, size_t size, SymbolContents* contents) {
  *contents = SymbolContents{};
  RecordReader reader;
  reader_init(&reader, data, size);
  if (!read_real(&reader, &contents->x1) || !read_real(&reader, &contents->y1) || !read_real(&reader, &contents->x2) ||
      !read_real(&reader, &contents->y2))
    return false;

  // Each loop stops at the first record that does not read, so a count far
  // beyond what the file holds costs no more than the file itself.
  long count = 0;
  if (!read_count(&reader, &count)) return false;
  for (long i = 0; i < count; ++i) {
    LineEntity line{};
    if (!read_line_record(&reader, &line) || !append_line_copy(&contents->lines, line)) return false;
  }
  if (!read_count(&reader, &count)) return false;
  for (long i = 0; i < count; ++i) {
    ArcEntity arc{};
    if (!read_arc_record(&reader, &arc) || !append_arc_copy(&contents->arcs, arc)) return false;
  }
  if (!read_count(&reader, &count)) return false;
  for (long i = 0; i < count; ++i) {
    TextEntity text{};
    if (!read_text_record(&reader, &text)) return false;
    // A string that starts with a zero byte would be written back as an
    // empty line, which no reader takes as a string.
    if (text.text[0] == 0 || !append_text_copy(&contents->texts, text)) return false;
  }
  return true;
}

void free_symbol_contents(SymbolContents* contents) {
  free_texts(&contents->texts);
  free_arcs(&contents->arcs);
  free_lines(&contents->lines);
}
