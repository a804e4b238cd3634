// The libraries the shell opens with dlopen, linked the ordinary way: a program that is never
// installed nor run, built only so that dpkg-shlibdeps, which reads what a binary is linked
// against, finds the package of each and, from the functions the loaders' tables name (every
// one of them referenced here), the oldest release that has them all.
#define ZARVIK_SDL_LOADER
#define ZARVIK_TERMINAL_LOADER
#define ZARVIK_VTERM_LOADER
#define ZARVIK_FONT_LOADER
#include "platform/bgi/font_libraries.h"
#include "platform/dos/vterm_library.h"
#include "platform/sdl/sdl_library.h"
#include "platform/terminal/terminfo_library.h"

#include <cstdio>

namespace {

#define ZARVIK_PROBE_ADDRESS(name) reinterpret_cast<const void*>(&::name),
const void* const volatile functions[] = {
    ZARVIK_SDL_FUNCTIONS(ZARVIK_PROBE_ADDRESS)
    ZARVIK_CHAFA_FUNCTIONS(ZARVIK_PROBE_ADDRESS)
    ZARVIK_TERMKEY_FUNCTIONS(ZARVIK_PROBE_ADDRESS)
    ZARVIK_TERMINFO_FUNCTIONS(ZARVIK_PROBE_ADDRESS)
    ZARVIK_VTERM_FUNCTIONS(ZARVIK_PROBE_ADDRESS)
    ZARVIK_HARFBUZZ_FUNCTIONS(ZARVIK_PROBE_ADDRESS)
    ZARVIK_FREETYPE_FUNCTIONS(ZARVIK_PROBE_ADDRESS)
};
#undef ZARVIK_PROBE_ADDRESS

}  // namespace

int main() {
  int found = 0;
  for (const void* f : functions) found += f != nullptr;
  std::printf("%d functions\n", found);
  return 0;
}
