#include "platform/backend.h"

#include "platform/headless/headless_backend.h"
#include "platform/settings.h"

namespace platform {

std::unique_ptr<Backend> make_sdl_backend();       // platform/sdl/
std::unique_ptr<Backend> make_terminal_backend();  // platform/terminal/

namespace {
std::unique_ptr<Backend>& active() {
  static std::unique_ptr<Backend> b;
  return b;
}
}  // namespace

Backend& backend() {
  if (!active()) active() = std::make_unique<HeadlessBackend>();
  return *active();
}

void set_backend(std::unique_ptr<Backend> b) { active() = std::move(b); }

std::unique_ptr<Backend> make_backend() {
  switch (settings().video) {
    case Video::headless: return std::make_unique<HeadlessBackend>();
    case Video::terminal: return make_terminal_backend();
    case Video::sdl: break;
  }
  return make_sdl_backend();
}

}  // namespace platform
