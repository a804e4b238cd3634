#include "platform/backends.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend/headless_backend.h"
#include "platform/backend/settings.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/terminal/terminal_backend.h"

namespace platform {

std::unique_ptr<Backend> make_backend() {
  switch (settings().video) {
    case Video::headless: return std::make_unique<HeadlessBackend>(0, true);
    case Video::terminal: return make_terminal_backend();
    case Video::sdl: return make_sdl_backend();
    case Video::automatic: break;
  }
  // The window is tried only where a desktop says it is there: without one SDL would go on
  // to the console's own display (KMSDRM), which over SSH is the screen of a machine far
  // from the user. ZARVIK_VIDEO=sdl still tries it, and SDL_VIDEODRIVER is a choice too.
  std::string why = "DISPLAY is not set";
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER")) {
    auto window = std::make_unique<sdl::SdlBackend>();
    if (window->open_quietly()) return window;
    why = window->open_error();
  }
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) return make_terminal_backend();
  // Neither is of use to a person, and headless would only wait for keys from a pipe: the
  // run ends before the banner, saying what would run.
  std::fprintf(stderr,
               "zarvik: no window can open (%s) and standard input and output are not a "
               "terminal; ZARVIK_VIDEO=terminal draws in one, ZARVIK_VIDEO=headless runs "
               "without either\n",
               why.c_str());
  std::exit(255);
}

}  // namespace platform
