#pragma once
// The picture as a PNG: 8-bit palette-indexed with the 16 default colours, so each pixel's
// index is the screen's colour number.
#include <string>

#include "platform/bgi/framebuffer.h"

namespace platform {

bool write_screenshot(const std::string& path, const Framebuffer& fb, std::string& why);

}  // namespace platform
