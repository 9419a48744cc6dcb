// A cleared drawing on the 640 x 480 screen for each test, freed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "store/store.h"
#include "ui/screen_layout.h"
#include "view/stroke_font.h"
#include "view/view_state.h"

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_layout.max_x = 639;
    screen_layout.max_y = 479;
    screen_layout.text_rows = 30;
    clear_drawing();
  }
  void TearDown() override {
    free_all_records();
    clear_drawing();
  }

};

// A component in slot `slot` with its boundary from (x1, y1).
inline void place_component(int16_t slot, const char* name, const char* designation, uint8_t pins, uint8_t pad,
                            float x1, float y1) {
  ComponentSlot& c = drawing_store.slots[slot];
  copy_field(c.name, NAME_CAPACITY, name);
  copy_field(c.designation, DESIGNATION_CAPACITY, designation);
  copy_field(c.definition_file, DEFINITION_FILE_CAPACITY, "dip14.def");
  c.pin_count = pins;
  c.pad_size_code = pad;
  c.x1 = x1;
  c.y1 = y1;
  c.x2 = x1 + 1;
  c.y2 = y1 + 2;
  if (slot > drawing_store.component_count) drawing_store.component_count = slot;
}

// A file's bytes as they are on disk; "" when it cannot be read.
inline std::string read_path(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// A kept file of tests/formats/fixtures.
inline std::string read_fixture(const char* name) {
  return read_path(std::string(VELMORA_SOURCE_DIR) + "/tests/formats/fixtures/" + name);
}

inline void add_connection(int16_t index, const char* from, uint8_t from_pin, const char* to, uint8_t to_pin) {
  ConnectionRecord& c = drawing_store.connections[index];
  copy_field(c.source_designation, DESIGNATION_CAPACITY, from);
  copy_field(c.destination_designation, DESIGNATION_CAPACITY, to);
  c.source_pin = from_pin;
  c.destination_pin = to_pin;
  if (index > drawing_store.connection_count) drawing_store.connection_count = index;
}

