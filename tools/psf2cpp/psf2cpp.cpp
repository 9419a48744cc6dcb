// Build-time tool: turns the gzipped console fonts (PSF1 or PSF2, 8 pixels
// wide, with a Unicode table) into C++ arrays of 256 glyphs indexed by
// character code: ASCII, and Latin-1 for 128..255 where the font has it.
//
//   psf2cpp OUT.cpp FONT16.psf.gz FONT14.psf.gz FONT8.psf.gz
//
// Codes without a glyph (controls, and anything the font lacks) stay blank.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Font {
  int height = 0;                       // bytes per glyph (one byte per row)
  std::vector<uint8_t> glyphs;          // glyph_count * height
  int glyph_count = 0;
  std::vector<std::vector<uint32_t>> codes;  // code points of each glyph (single ones only)
};

bool read_gz(const char* path, std::vector<uint8_t>* data) {
  gzFile f = gzopen(path, "rb");
  if (!f) return false;
  uint8_t buf[8192];
  for (;;) {
    int n = gzread(f, buf, sizeof buf);
    if (n < 0) {
      gzclose(f);
      return false;
    }
    if (n == 0) break;
    data->insert(data->end(), buf, buf + n);
  }
  return gzclose(f) == Z_OK;
}

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// PSF1: 2-byte magic, mode, glyph height; table of 16-bit code points,
// 0xFFFE starts a sequence (ignored here), 0xFFFF ends a glyph's entry.
bool parse_psf1(const std::vector<uint8_t>& d, Font* font, std::string* err) {
  int mode = d[2];
  font->height = d[3];
  font->glyph_count = (mode & 1) ? 512 : 256;
  size_t bytes = size_t(font->glyph_count) * font->height;
  if (font->height == 0 || d.size() < 4 + bytes) {
    *err = "truncated PSF1 glyph data";
    return false;
  }
  font->glyphs.assign(d.begin() + 4, d.begin() + 4 + bytes);
  font->codes.assign(font->glyph_count, {});
  if (!(mode & 6)) return true;
  size_t p = 4 + bytes;
  for (int g = 0; g < font->glyph_count; ++g) {
    bool in_sequence = false;
    for (;;) {
      if (p + 2 > d.size()) {
        *err = "truncated PSF1 Unicode table";
        return false;
      }
      uint32_t c = d[p] | d[p + 1] << 8;
      p += 2;
      if (c == 0xFFFF) break;
      if (c == 0xFFFE) in_sequence = true;
      else if (!in_sequence) font->codes[g].push_back(c);
    }
  }
  return true;
}

// Decodes one UTF-8 sequence at d[*p] (the table is trusted only this far:
// a malformed byte is skipped rather than read past the end).
bool utf8_next(const std::vector<uint8_t>& d, size_t end, size_t* p, uint32_t* out) {
  uint8_t b = d[*p];
  int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || *p + 1 + extra > end) {
    ++*p;
    return false;
  }
  uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) c = c << 6 | (d[*p + i] & 0x3F);
  *p += 1 + extra;
  *out = c;
  return true;
}

// PSF2: 32-byte little-endian header; table in UTF-8, 0xFE starts a
// sequence, 0xFF ends a glyph's entry.
bool parse_psf2(const std::vector<uint8_t>& d, Font* font, std::string* err) {
  if (d.size() < 32) {
    *err = "truncated PSF2 header";
    return false;
  }
  uint32_t header_size = le32(&d[8]), flags = le32(&d[12]), length = le32(&d[16]);
  uint32_t char_size = le32(&d[20]), height = le32(&d[24]), width = le32(&d[28]);
  if (width != 8 || height == 0 || height > 64 || char_size != height || length == 0 || length > 4096) {
    *err = "only fonts 8 pixels wide are supported";
    return false;
  }
  size_t bytes = size_t(length) * char_size;
  if (header_size < 32 || d.size() < header_size + bytes) {
    *err = "truncated PSF2 glyph data";
    return false;
  }
  font->height = int(height);
  font->glyph_count = int(length);
  font->glyphs.assign(d.begin() + header_size, d.begin() + header_size + bytes);
  font->codes.assign(length, {});
  if (!(flags & 1)) return true;
  size_t p = header_size + bytes, end = d.size();
  for (uint32_t g = 0; g < length && p < end; ++g) {
    bool in_sequence = false;
    while (p < end && d[p] != 0xFF) {
      if (d[p] == 0xFE) {
        in_sequence = true;
        ++p;
        continue;
      }
      uint32_t c;
      if (utf8_next(d, end, &p, &c) && !in_sequence) font->codes[g].push_back(c);
    }
    ++p;
  }
  return true;
}

bool load_font(const char* path, Font* font, std::string* err) {
  std::vector<uint8_t> d;
  if (!read_gz(path, &d)) {
    *err = "cannot read";
    return false;
  }
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) return parse_psf1(d, font, err);
  if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) return parse_psf2(d, font, err);
  *err = "not a PSF font";
  return false;
}

// The 256 glyphs by character code; a font without a table is taken to be
// in code order already.
bool map_font(const Font& font, std::vector<uint8_t>* out, std::string* err) {
  out->assign(size_t(256) * font.height, 0);
  bool has_table = false;
  for (const auto& c : font.codes) has_table = has_table || !c.empty();
  std::vector<int> glyph_of(256, -1);
  if (has_table) {
    for (int g = font.glyph_count - 1; g >= 0; --g)  // the first glyph listing a code wins
      for (uint32_t c : font.codes[g])
        if (c < 256) glyph_of[c] = g;
  } else {
    for (int c = 0; c < 256 && c < font.glyph_count; ++c) glyph_of[c] = c;
  }
  for (int c = 0; c < 256; ++c) {
    bool control = c < 32 || (c >= 127 && c < 160);
    if (control) continue;
    if (glyph_of[c] < 0) {
      if (c < 127) {
        *err = "the font has no glyph for ASCII " + std::to_string(c);
        return false;
      }
      continue;
    }
    memcpy(&(*out)[size_t(c) * font.height], &font.glyphs[size_t(glyph_of[c]) * font.height], font.height);
  }
  return true;
}

void write_array(FILE* f, const char* name, int height, const std::vector<uint8_t>& g) {
  fprintf(f, "const uint8_t %s[256][%d] = {\n", name, height);
  for (int c = 0; c < 256; ++c) {
    fprintf(f, "  {");
    for (int r = 0; r < height; ++r) fprintf(f, "%s0x%02x", r ? "," : "", g[size_t(c) * height + r]);
    fprintf(f, "},  // %d\n", c);
  }
  fprintf(f, "};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: psf2cpp OUT.cpp FONT16.psf.gz FONT14.psf.gz FONT8.psf.gz\n");
    return 2;
  }
  const char* names[3] = {"console_font_16", "console_font_14", "console_font_8"};
  const int heights[3] = {16, 14, 8};
  std::vector<uint8_t> mapped[3];
  for (int i = 0; i < 3; ++i) {
    Font font;
    std::string err;
    bool ok = load_font(argv[2 + i], &font, &err);
    if (ok && font.height != heights[i]) {
      err = "glyphs are " + std::to_string(font.height) + " rows high, " + std::to_string(heights[i]) + " expected";
      ok = false;
    }
    if (!ok || !map_font(font, &mapped[i], &err)) {
      fprintf(stderr, "psf2cpp: %s: %s\n", argv[2 + i], err.c_str());
      return 1;
    }
  }
  std::string tmp = std::string(argv[1]) + ".tmp";
  FILE* f = fopen(tmp.c_str(), "w");
  if (!f) {
    fprintf(stderr, "psf2cpp: cannot create %s\n", tmp.c_str());
    return 1;
  }
  fprintf(f, "// Generated by psf2cpp from the console fonts; do not edit.\n");
  fprintf(f, "#include \"platform/screen/console_fonts.h\"\n\n");
  for (int i = 0; i < 3; ++i) write_array(f, names[i], heights[i], mapped[i]);
  bool ok = !ferror(f);
  ok = fclose(f) == 0 && ok;
  if (!ok || rename(tmp.c_str(), argv[1]) != 0) {
    fprintf(stderr, "psf2cpp: cannot write %s\n", argv[1]);
    remove(tmp.c_str());
    return 1;
  }
  return 0;
}
