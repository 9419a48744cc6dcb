// The design as the netlist writers take it, copied once from the store:
// the components (the first slot of each designation) and the connections.
// The writers read nothing else of the drawing, so they can be given a
// design made by hand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DesignComponent {
  int slot;  // where it is in the store (the lowest slot of its designation)
  std::string name, designation, definition_file;
  int pin_count;
  uint8_t pad_size_code;
};
struct DesignConnection {
  std::string source_designation;
  int source_pin;
  std::string destination_designation;
  int destination_pin;
};
struct Design {
  std::vector<DesignComponent> components;    // in slot order; a designation once (exact comparison)
  std::vector<DesignConnection> connections;  // every connection, in order
};

// The drawing in the store as a design.
Design design_from_store();
