// Placeholders until the component commands are written; each is removed
// from here as its real definition lands.
#include "components/component_editor.h"
#include "components/connection_editor.h"
#include "components/definition_files.h"
#include "components/drawing_pad.h"
#include "components/symbol_file.h"

