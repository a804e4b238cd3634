// Put first, so that this file sees the libraries' own names, not the pointers standing for them.
#define ZARVIK_FONT_LOADER
#include "platform/bgi/font_libraries.h"

#include <dlfcn.h>

#include "platform/backend/loaded_library.h"

#define ZARVIK_FONT_DEFINE(name) decltype(&::name) zarvik_##name = nullptr;
ZARVIK_HARFBUZZ_FUNCTIONS(ZARVIK_FONT_DEFINE)
ZARVIK_FREETYPE_FUNCTIONS(ZARVIK_FONT_DEFINE)
#undef ZARVIK_FONT_DEFINE

namespace platform {

namespace {

constexpr LoadedLibrary harfbuzz{"libharfbuzz.so.0", "a command's Devanagari needs HarfBuzz",
                                 "libharfbuzz0b", "2.6"};
constexpr LoadedLibrary freetype{"libfreetype.so.6", "a command's Devanagari needs FreeType",
                                 "libfreetype6", "2.10"};

bool load_both(std::string& why) {
  void* const shaper = open_library(harfbuzz, why);
  void* const rasteriser = shaper ? open_library(freetype, why) : nullptr;
  std::string missing;
#define ZARVIK_FONT_FIND(lib, handle, name) \
  zarvik_##name = reinterpret_cast<decltype(&::name)>(find_function(lib, handle, #name, missing));
#define ZARVIK_FIND_HARFBUZZ(name) ZARVIK_FONT_FIND(harfbuzz, shaper, name)
#define ZARVIK_FIND_FREETYPE(name) ZARVIK_FONT_FIND(freetype, rasteriser, name)
  if (rasteriser) {
    ZARVIK_HARFBUZZ_FUNCTIONS(ZARVIK_FIND_HARFBUZZ)
    ZARVIK_FREETYPE_FUNCTIONS(ZARVIK_FIND_FREETYPE)
  }
#undef ZARVIK_FIND_FREETYPE
#undef ZARVIK_FIND_HARFBUZZ
#undef ZARVIK_FONT_FIND
  if (rasteriser && missing.empty()) return true;
  if (!missing.empty()) why = missing;
  // Nothing half-loaded stays mapped; the pointers are not used after a failure.
  for (void* handle : {rasteriser, shaper})
    if (handle) ::dlclose(handle);
  return false;
}

}  // namespace

bool load_font_libraries(std::string& why) {
  static LoadOnce load(&load_both);
  return load(why);
}

}  // namespace platform
