// The text-cell bitmaps, made at build time from the console fonts by
// tools/psf2cpp: 256 glyphs by character code (ASCII, Latin-1 above 127),
// one byte per row, bit 7 the leftmost pixel. Codes without a glyph are blank.
#pragma once
#include <cstdint>

extern const uint8_t console_font_16[256][16];
extern const uint8_t console_font_14[256][14];
extern const uint8_t console_font_8[256][8];
