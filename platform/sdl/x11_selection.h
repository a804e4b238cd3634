#pragma once
// The X clipboard or primary selection as the bytes it holds. SDL hands a paste over as a C
// string, so everything after a NUL in it would be lost; on X11 the selection is asked for
// here instead, with its length, over a connection of its own.
#include <optional>
#include <string>

namespace platform::sdl {

// The selection's UTF-8 text (NULs and all), or nothing when SDL is not on X11, the selection
// belongs to `own_window` (SDL answers for it), no owner answers within a second, or the text
// is not there as UTF-8: the caller then takes SDL's.
std::optional<std::string> read_x11_selection(bool primary, unsigned long own_window);

}  // namespace platform::sdl
