// Put first, so that this file sees SDL's own names, not the pointers standing for them.
#define ZARVIK_SDL_LOADER
#include "platform/sdl/sdl_library.h"

#include <dlfcn.h>

#include "platform/backend/loaded_library.h"

namespace {
constexpr platform::LoadedLibrary sdl2{"libSDL2-2.0.so.0", "the window needs SDL2",
                                       "libsdl2-2.0-0", "2.0.18"};
}  // namespace

#define ZARVIK_SDL_DEFINE(name) decltype(&::name) zarvik_##name = nullptr;
ZARVIK_SDL_FUNCTIONS(ZARVIK_SDL_DEFINE)
#undef ZARVIK_SDL_DEFINE

namespace platform::sdl {

bool load_sdl(std::string& why) {
  static void* handle = nullptr;  // a failed load may be tried again
  if (handle) return true;
  void* const lib = platform::open_library(sdl2, why);
  if (!lib) return false;
  std::string missing;
#define ZARVIK_SDL_FIND(name)                          \
  zarvik_##name = reinterpret_cast<decltype(&::name)>( \
      platform::find_function(sdl2, lib, #name, missing));
  ZARVIK_SDL_FUNCTIONS(ZARVIK_SDL_FIND)
#undef ZARVIK_SDL_FIND
  if (!missing.empty()) {
    why = missing;
    ::dlclose(lib);
    return false;
  }
  handle = lib;
  return true;
}

}  // namespace platform::sdl
