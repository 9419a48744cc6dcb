// Nconnections > Make Connection: the connection editor.
#pragma once
#include <cstdint>

void edit_connections();

// Frees a connection's wires and moves the last connection into its place.
void remove_connection(int16_t index);
