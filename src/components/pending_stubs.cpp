// Placeholders until the component commands are written; each is removed
// from here as its real definition lands.
#include "components/component_editor.h"
#include "components/connection_editor.h"
#include "components/definition_files.h"
#include "components/drawing_pad.h"
#include "components/symbol_file.h"

void run_drawing_pad() {}
std::string format_symbol_file(float, float, float, float) { return {}; }
bool parse_symbol_file(const char*, size_t, SymbolContents*) { return false; }
void free_symbol_contents(SymbolContents*) {}
int16_t show_pin_layout(const char*, const char*, const char*) { return 0; }
void list_definition_files() {}
void list_diagram_files() {}
void collect_file_names(const char*, char* buffer, size_t) { buffer[0] = 0; }
int16_t choose_pad_size() { return 0; }
float pad_diameter(int) { return 0; }
int16_t preview_symbol(const char*) { return 0; }
bool read_pin_layout_header(const char*, size_t, PinLayout*) { return false; }
void edit_components() {}
void delete_component_or_text() {}
void edit_component() {}
int16_t choose_rotation() { return 0; }
void rotate_component(int16_t, int16_t) {}
void delete_component(int16_t) {}
int16_t component_at_point(float, float) { return 0; }
void edit_connections() {}
