#pragma once
// The window's icon: the 64-pixel PNG of the desktop icon (data/icons/zarvik-64.png), built
// into the program, so that task bars and window switchers show the shell's own glyph.
#include "platform/sdl/sdl_library.h"

#include <cstdint>
#include <vector>

namespace platform::sdl {

struct IconPixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, R G B A, rows top down
};

// The built-in icon decoded; false (and an empty picture) when libpng cannot read it.
bool window_icon(IconPixels& icon);

// Gives `window` the icon; without one the window manager's own stays, which is no fault.
void set_window_icon(SDL_Window* window);

}  // namespace platform::sdl
