// Put first, so that this file sees the libraries' own names, not the pointers standing for them.
#define ZARVIK_TERMINAL_LOADER
#include "platform/terminal/terminfo_library.h"

#include <dlfcn.h>

#include <stdexcept>

#include "platform/backend/loaded_library.h"

#define ZARVIK_TERMINAL_DEFINE(name) decltype(&::name) zarvik_##name = nullptr;
ZARVIK_CHAFA_FUNCTIONS(ZARVIK_TERMINAL_DEFINE)
ZARVIK_TERMKEY_FUNCTIONS(ZARVIK_TERMINAL_DEFINE)
ZARVIK_TERMINFO_FUNCTIONS(ZARVIK_TERMINAL_DEFINE)
#undef ZARVIK_TERMINAL_DEFINE

namespace platform::terminal {

namespace {

// glib's few functions (g_free and the like) are found through chafa's handle, which brings it.
constexpr LoadedLibrary chafa{"libchafa.so.0", "the terminal's pictures need libchafa",
                              "libchafa0", "1.12"};
constexpr LoadedLibrary termkey{"libtermkey.so.1", "the terminal's keys need libtermkey",
                                "libtermkey1", "0.22"};
constexpr LoadedLibrary terminfo{"libtinfo.so.6", "the terminal's capabilities need terminfo",
                                 "libtinfo6", "6"};

bool load_all(std::string& why) {
  void* const pictures = open_library(chafa, why);
  void* const keys = pictures ? open_library(termkey, why) : nullptr;
  void* const info = keys ? open_library(terminfo, why) : nullptr;
  std::string missing;
#define ZARVIK_TERMINAL_FIND(lib, handle, name) \
  zarvik_##name = reinterpret_cast<decltype(&::name)>(find_function(lib, handle, #name, missing));
#define ZARVIK_FIND_CHAFA(name) ZARVIK_TERMINAL_FIND(chafa, pictures, name)
#define ZARVIK_FIND_TERMKEY(name) ZARVIK_TERMINAL_FIND(termkey, keys, name)
#define ZARVIK_FIND_TERMINFO(name) ZARVIK_TERMINAL_FIND(terminfo, info, name)
  if (info) {
    ZARVIK_CHAFA_FUNCTIONS(ZARVIK_FIND_CHAFA)
    ZARVIK_TERMKEY_FUNCTIONS(ZARVIK_FIND_TERMKEY)
    ZARVIK_TERMINFO_FUNCTIONS(ZARVIK_FIND_TERMINFO)
  }
#undef ZARVIK_FIND_TERMINFO
#undef ZARVIK_FIND_TERMKEY
#undef ZARVIK_FIND_CHAFA
#undef ZARVIK_TERMINAL_FIND
  if (info && missing.empty()) return true;
  if (!missing.empty()) why = missing;
  // Nothing half-loaded stays mapped; the pointers are not used after a failure.
  for (void* handle : {info, keys, pictures})
    if (handle) ::dlclose(handle);
  return false;
}

}  // namespace

bool load_terminal_libraries(std::string& why) {
  static LoadOnce load(&load_all);
  return load(why);
}

void require_terminal_libraries() {
  std::string why;
  if (!load_terminal_libraries(why)) throw std::runtime_error(why);
}

}  // namespace platform::terminal
