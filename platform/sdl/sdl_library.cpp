// Put first, so that this file sees SDL's own names, not the pointers standing for them.
#define ZARVIK_SDL_LOADER
#include "platform/sdl/sdl_library.h"

#include <dlfcn.h>

namespace {
constexpr const char* library = "libSDL2-2.0.so.0";
}  // namespace

#define ZARVIK_SDL_DEFINE(name) decltype(&::name) zarvik_##name = nullptr;
ZARVIK_SDL_FUNCTIONS(ZARVIK_SDL_DEFINE)
#undef ZARVIK_SDL_DEFINE

namespace platform::sdl {

bool load_sdl(std::string& why) {
  static void* handle = nullptr;
  if (handle) return true;
  void* const lib = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* error = ::dlerror();
    why = std::string(library) + " could not be loaded (" + (error ? error : "no reason given") +
          "); the window needs SDL2 (Debian: libsdl2-2.0-0)";
    return false;
  }
  std::string missing;
#define ZARVIK_SDL_FIND(name)                                                      \
  zarvik_##name = reinterpret_cast<decltype(&::name)>(::dlsym(lib, #name));        \
  if (!zarvik_##name && missing.empty()) missing = #name;
  ZARVIK_SDL_FUNCTIONS(ZARVIK_SDL_FIND)
#undef ZARVIK_SDL_FIND
  if (!missing.empty()) {
    why = std::string(library) + " has no " + missing + "; the window needs SDL2 2.0.18 or later";
    ::dlclose(lib);
    return false;
  }
  handle = lib;
  return true;
}

}  // namespace platform::sdl
