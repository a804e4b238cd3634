/*
 * Saves a framebuffer as an indexed PNG with a 16-colour palette. The picture goes to a partial
 * file that takes the target's name only once it is complete and closed. Each failure fills in the
 * reason, removes any partial file and returns false, so an earlier picture at the target stays.
 */
#include "platform/screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/palette.h"

namespace platform {

bool write_screenshot(const std::string& path, const Framebuffer& fb, std::string& why) {
  // Written beside the target and renamed, so a reader never sees half a picture.
  const std::string partial = path + ".partial";
  std::FILE* f = std::fopen(partial.c_str(), "wb");
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(partial.c_str());
    why = "libpng could not start";
    return false;
  }
  const std::vector<std::uint8_t> pixels = fb.linear();
  std::vector<png_bytep> rows(static_cast<size_t>(fb.height()));
  for (int y = 0; y < fb.height(); ++y)
    rows[y] = const_cast<png_bytep>(&pixels[static_cast<size_t>(y) * fb.width()]);
  // libpng reports a write error by jumping back here, so this comes before the first write call.
  // The two vectors are built above it, so the jump skips no constructor and the return still
  // frees them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(partial.c_str());
    why = "libpng failed while writing";
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(fb.width()),
               static_cast<png_uint_32>(fb.height()), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the last buffered bytes, so a full disk may show only here; the rename is then
  // skipped.
  const bool closed = std::fclose(f) == 0;
  if (!closed || std::rename(partial.c_str(), path.c_str()) != 0) {
    why = std::strerror(errno);
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
