// Components > Place Component: the component editor, with editing,
// rotation and deletion of the current component.
#pragma once
#include <cstdint>

void edit_components();
void delete_component_or_text();
void edit_component();
int16_t choose_rotation();

// Turns a component by k quarter turns counter-clockwise about its origin.
void rotate_component(int16_t slot, int16_t k);
// Removes a component and every connection naming its designation.
void delete_component(int16_t slot);
