// Put first, so that this file sees libvterm's own names, not the pointers standing for them.
#define ZARVIK_VTERM_LOADER
#include "platform/dos/vterm_library.h"

#include <dlfcn.h>

#include "platform/backend/loaded_library.h"

#define ZARVIK_VTERM_DEFINE(name) decltype(&::name) zarvik_##name = nullptr;
ZARVIK_VTERM_FUNCTIONS(ZARVIK_VTERM_DEFINE)
#undef ZARVIK_VTERM_DEFINE

namespace dos {

namespace {

constexpr platform::LoadedLibrary vterm{"libvterm.so.0", "a command's terminal needs libvterm",
                                        "libvterm0", "0.1"};

bool load(std::string& why) {
  void* const handle = platform::open_library(vterm, why);
  if (!handle) return false;
  std::string missing;
#define ZARVIK_VTERM_FIND(name)                 \
  zarvik_##name = reinterpret_cast<decltype(&::name)>( \
      platform::find_function(vterm, handle, #name, missing));
  ZARVIK_VTERM_FUNCTIONS(ZARVIK_VTERM_FIND)
#undef ZARVIK_VTERM_FIND
  if (missing.empty()) return true;
  why = missing;
  ::dlclose(handle);
  return false;
}

}  // namespace

bool load_vterm(std::string& why) {
  static platform::LoadOnce once(&load);
  return once(why);
}

}  // namespace dos
