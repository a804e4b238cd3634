// Placeholder until the SDL window backend lands: runs headless and says so.
#include <cstdio>
#include <memory>

#include "platform/headless/headless_backend.h"

namespace platform {

std::unique_ptr<Backend> make_sdl_backend() {
  std::fprintf(stderr, "zarvik: the window backend is not built yet; running headless\n");
  return std::make_unique<HeadlessBackend>();
}

}  // namespace platform
