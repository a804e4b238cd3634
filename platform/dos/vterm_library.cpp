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
#define ZARVIK_VTERM_FIND(name)                                                      \
  zarvik_##name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));      \
  if (!zarvik_##name && missing.empty()) missing = platform::lacks(vterm, #name);
  ZARVIK_VTERM_FUNCTIONS(ZARVIK_VTERM_FIND)
#undef ZARVIK_VTERM_FIND
  if (missing.empty()) return true;
  why = missing;
  ::dlclose(handle);
  return false;
}

}  // namespace

bool load_vterm(std::string& why) {
  enum class State { untried, loaded, failed };
  static State state = State::untried;
  static std::string failure;  // a second try would fail the same way
  if (state == State::untried) state = load(failure) ? State::loaded : State::failed;
  if (state == State::failed) why = failure;
  return state == State::loaded;
}

}  // namespace dos
