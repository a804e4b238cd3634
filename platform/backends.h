#pragma once
// The one place that knows every backend: it picks the one the settings ask for.
#include <memory>

#include "platform/backend/backend.h"

namespace platform {

// The backend that ZARVIK_VIDEO asks for. Unset, the window where a desktop is, else the
// terminal when standard input and output are one; with neither, one line on standard error
// and exit status 255.
std::unique_ptr<Backend> make_backend();

}  // namespace platform
