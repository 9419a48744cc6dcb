// The screen as a PNG: every pixel through the palette, 8-bit RGB.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/screen/gr.h"

namespace {

// libpng reports failures by longjmp; nothing with a destructor may live
// between the setjmp and the calls that can fail.
bool write_rows(FILE* f, int width, int height, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// A file that could not be written completely is removed, so no truncated
// picture is left behind looking like a good one.
bool gr_write_png(const char* path) {
  const GrScreen screen = gr_screen();
  if (!path || screen.width <= 0 || screen.height <= 0) {
    errno = EINVAL;
    return false;
  }
  const uint8_t(*palette)[3] = gr_palette();
  std::vector<png_byte> rgb(static_cast<size_t>(screen.width) * screen.height * 3);
  std::vector<png_bytep> rows(static_cast<size_t>(screen.height));
  for (int y = 0; y < screen.height; ++y) {
    rows[y] = &rgb[static_cast<size_t>(y) * screen.width * 3];
    for (int x = 0; x < screen.width; ++x) {
      const uint8_t* c = palette[screen.pixels[y * screen.width + x] & 15];
      rows[y][x * 3] = c[0];
      rows[y][x * 3 + 1] = c[1];
      rows[y][x * 3 + 2] = c[2];
    }
  }
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  errno = 0;
  bool ok = write_rows(f, screen.width, screen.height, rows.data());
  ok = !std::ferror(f) && ok;
  int error = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    std::remove(path);
    errno = error ? error : EIO;  // the reason, not the removal's
  }
  return ok;
}
