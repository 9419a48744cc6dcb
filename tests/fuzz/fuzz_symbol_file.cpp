// Reads arbitrary bytes as a symbol diagram file. Whatever was read, whole
// or not, is what the pad keeps; written out and read again it must come
// back whole and hold the same values, to the file's three decimals.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "components/symbol_file.h"
#include "formats/record_lines.h"
#include "store/store.h"

namespace {

// Two reals are the same to the file when they are written the same.
bool same_real(float a, float b) {
  std::string x, y;
  append_real_line(&x, a);
  append_real_line(&y, b);
  return x == y;
}

template <class T, class Same>
void expect_same_lists(const EntityList<T>& a, const EntityList<T>& b, Same same) {
  const T* p = a.head;
  const T* q = b.head;
  for (; p && q; p = p->next, q = q->next)
    if (!same(*p, *q)) abort();
  if (p || q) abort();
}

void expect_same_symbol(const SymbolContents& a, const SymbolContents& b) {
  expect_same_lists(a.lines, b.lines, [](const LineEntity& p, const LineEntity& q) {
    return same_real(p.x1, q.x1) && same_real(p.y1, q.y1) && same_real(p.x2, q.x2) && same_real(p.y2, q.y2) &&
           p.flags == q.flags;
  });
  expect_same_lists(a.arcs, b.arcs, [](const ArcEntity& p, const ArcEntity& q) {
    return same_real(p.cx, q.cx) && same_real(p.cy, q.cy) && same_real(p.radius, q.radius) &&
           same_real(p.start_x, q.start_x) && same_real(p.start_y, q.start_y) && same_real(p.end_x, q.end_x) &&
           same_real(p.end_y, q.end_y) && p.tag == q.tag;
  });
  expect_same_lists(a.texts, b.texts, [](const TextEntity& p, const TextEntity& q) {
    return same_real(p.x, q.x) && same_real(p.y, q.y) && same_real(p.size, q.size) &&
           p.orientation == q.orientation && std::strcmp(p.text, q.text) == 0;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SymbolContents symbol;
  parse_symbol_file(reinterpret_cast<const char*>(data), size, &symbol);
  // The pad writes its own corner as 0, 0 and the symbol's far corner.
  ComponentSlot& pad = drawing_store.slots[0];
  pad.lines = symbol.lines;
  pad.arcs = symbol.arcs;
  pad.texts = symbol.texts;
  const std::string again = format_symbol_file(0, 0, symbol.x2, symbol.y2);
  SymbolContents reread;
  if (!parse_symbol_file(again.data(), again.size(), &reread)) abort();
  if (reread.x1 != 0 || reread.y1 != 0 || !same_real(reread.x2, symbol.x2) || !same_real(reread.y2, symbol.y2))
    abort();
  expect_same_symbol(symbol, reread);
  free_symbol_contents(&reread);
  free_slot_entities(&pad);
  if (store_records_held() != 0) abort();  // a record no list holds
  return 0;
}
