#include "platform/backend/backend.h"

#include "platform/backend/headless_backend.h"

namespace platform {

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

}  // namespace platform
