#pragma once
// The one place that knows every backend: it picks the one the settings ask for.
#include <memory>

#include "platform/backend/backend.h"

namespace platform {

// The backend that ZARVIK_VIDEO asks for.
std::unique_ptr<Backend> make_backend();

}  // namespace platform
