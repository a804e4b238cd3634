#include "platform/backends.h"

#include "platform/backend/headless_backend.h"
#include "platform/backend/settings.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/terminal/terminal_backend.h"

namespace platform {

std::unique_ptr<Backend> make_backend() {
  switch (settings().video) {
    case Video::headless: return std::make_unique<HeadlessBackend>();
    case Video::terminal: return make_terminal_backend();
    case Video::sdl: break;
  }
  return make_sdl_backend();
}

}  // namespace platform
