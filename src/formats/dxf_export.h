// The DXF file of the drawing in the store.
#pragma once
#include <string>

// The whole DXF file for the drawing. Upper-cases the stored texts, as the
// export does.
std::string format_dxf();
// The same file written straight to path in chunks, so memory stays the
// same whatever the drawing's size; path is replaced only when all of it
// was written. False when it could not be.
bool write_dxf_file(const char* path);
