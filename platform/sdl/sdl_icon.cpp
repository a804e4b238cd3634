#include "platform/sdl/sdl_icon.h"

#include <png.h>

extern const unsigned char embedded_window_icon[];
extern const unsigned long embedded_window_icon_size;

namespace platform::sdl {

bool window_icon(IconPixels& icon) {
  icon = {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, embedded_window_icon, embedded_window_icon_size))
    return false;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  icon.width = static_cast<int>(image.width);
  icon.height = static_cast<int>(image.height);
  icon.rgba = std::move(rgba);
  return true;
}

void set_window_icon(SDL_Window* window) {
  IconPixels icon;
  if (!window_icon(icon)) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);  // SDL keeps a copy of the pixels
  SDL_FreeSurface(surface);
}

}  // namespace platform::sdl
