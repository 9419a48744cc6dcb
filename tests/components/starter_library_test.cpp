// The starter library's symbols on the 0.1 grid: each box and the outer end
// of each lead is a multiple of 0.1, so that a symbol placed on the grid has
// its corners and leads on it in all four rotations.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "components/component_editor.h"
#include "components/symbol_file.h"
#include "store/store.h"

namespace {

namespace fs = std::filesystem;

const std::string DIAGRAMS = std::string(VELMORA_SOURCE_DIR) + "/library/diagrams";

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool on_grid(float v) {
  const float tenths = v * 10.0f;
  return std::fabs(tenths - std::round(tenths)) < 1e-3f;
}

bool on_edge(float x, float y, float width, float height) {
  auto near = [](float a, float b) { return std::fabs(a - b) < 1e-6f; };
  return near(x, 0) || near(y, 0) || near(x, width) || near(y, height);
}

struct End {
  int line;    // in the symbol's order of lines
  bool first;  // (x1, y1), else (x2, y2)
};

// The ends of lines on the symbol's box edge: where its leads end (and its
// own box lines where it draws one).
std::vector<End> edge_ends(const SymbolContents& symbol) {
  std::vector<End> ends;
  int i = 0;
  for (const LineEntity* l = symbol.lines.head; l; l = l->next, ++i) {
    if (on_edge(l->x1, l->y1, symbol.x2, symbol.y2)) ends.push_back({i, true});
    if (on_edge(l->x2, l->y2, symbol.x2, symbol.y2)) ends.push_back({i, false});
  }
  return ends;
}

class StarterLibrary : public ::testing::Test {
 protected:
  void SetUp() override { reset_store_records(); }
  void TearDown() override {
    free_all_records();
    reset_store_records();
  }
};

TEST_F(StarterLibrary, EverySymbolsBoxAndLeadEndsLandOnTheGridInAllFourRotations) {
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(DIAGRAMS)) names.push_back(f.path().filename().string());
  ASSERT_GE(names.size(), 15u);
  // Placed at a grid point away from the origin, as a click with snap 0.1 puts it.
  const float x = 1.3f, y = 2.7f;
  for (const std::string& name : names) {
    const std::string bytes = read_bytes(DIAGRAMS + "/" + name);
    for (int16_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(name + " turned " + std::to_string(90 * k));
      SymbolContents symbol{};
      ASSERT_TRUE(parse_symbol_file(bytes.data(), bytes.size(), &symbol));
      EXPECT_EQ(symbol.x1, 0.0f);
      EXPECT_EQ(symbol.y1, 0.0f);
      const std::vector<End> ends = edge_ends(symbol);
      EXPECT_FALSE(ends.empty()) << "no lead reaches the box";
      drawing_store.component_count = 1;
      ComponentSlot& slot = drawing_store.slots[1];
      slot.x1 = x, slot.y1 = y, slot.x2 = x + symbol.x2, slot.y2 = y + symbol.y2;
      slot.lines = symbol.lines, slot.arcs = symbol.arcs, slot.texts = symbol.texts;
      rotate_component(1, k);
      EXPECT_TRUE(on_grid(slot.x2) && on_grid(slot.y2)) << "box corner " << slot.x2 << ", " << slot.y2;
      std::vector<const LineEntity*> lines;
      for (const LineEntity* l = slot.lines.head; l; l = l->next) lines.push_back(l);
      for (const End& end : ends) {
        const LineEntity* l = lines[static_cast<size_t>(end.line)];
        const float ex = slot.x1 + (end.first ? l->x1 : l->x2), ey = slot.y1 + (end.first ? l->y1 : l->y2);
        EXPECT_TRUE(on_grid(ex) && on_grid(ey)) << "lead end at " << ex << ", " << ey;
      }
      free_slot_entities(&slot);
    }
  }
}

}  // namespace
