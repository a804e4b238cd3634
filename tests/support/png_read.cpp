/*
 * Decodes PNG files for tests in two ways: through libpng's row interface, which keeps the palette
 * indices as stored, and through its simplified interface, which converts to RGB. Both fill the
 * caller's image and return false on failure, when its contents must not be relied on.
 */
#include "tests/support/png_read.h"

#include <png.h>

#include <cstdio>

namespace testing_support {

bool read_indexed_png(const std::string& path, IndexedImage& image) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, which then returns nonzero, so later
  // read errors are also cleaned up here.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  const bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
                       png_get_bit_depth(png, info) == 8;
  if (indexed) {
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    // The buffer gets its full size before the row pointers are taken, as growing it later would
    // invalidate them. At width 640, row 2 starts at byte 1280.
    image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
      rows[y] = &image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width)];
    png_read_image(png, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return indexed;
}

bool read_rgb_png(const std::string& path, RgbImage& image) {
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  // PNG_IMAGE_SIZE depends on the format set above: 640 by 480 in RGB takes 921600 bytes.
  image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
  const bool ok = png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

}  // namespace testing_support
