#include "platform/backend/scaled_picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

Placement fit(int window_width, int window_height) {
  const int scale = std::max(1, std::min(window_width / shown_width, window_height / shown_height));
  const int w = shown_width * scale, h = shown_height * scale;
  return {(window_width - w) / 2, (window_height - h) / 2, w, h, scale};
}

void draw_scaled(const std::uint8_t* const* rows, int width, int height,
                 const std::uint32_t (&colours)[16], const Placement& at, const Target& target) {
  if (width <= 0 || height <= 0) return;
  // One source row is widened once and copied to every window row that shows it.
  static thread_local std::vector<std::uint32_t> wide;
  const int wide_width = width * at.scale;
  wide.resize(static_cast<std::size_t>(wide_width));
  // The visible columns of the widened row.
  const int from = std::max(0, -at.x);
  const int to = std::min(wide_width, target.width - at.x);
  if (to <= from) return;
  int widened = -1;
  for (int dy = std::max(0, -at.y); dy < at.height && at.y + dy < target.height; ++dy) {
    const int sy = static_cast<int>(static_cast<long>(dy) * height / at.height);
    if (sy != widened) {
      const std::uint8_t* src = rows[sy];
      std::uint32_t* p = wide.data();
      for (int x = 0; x < width; ++x) {
        const std::uint32_t c = colours[src[x] & 15];
        for (int k = 0; k < at.scale; ++k) *p++ = c;
      }
      widened = sy;
    }
    auto* line = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(target.pixels) +
                                                  static_cast<long>(at.y + dy) * target.pitch);
    std::memcpy(line + at.x + from, wide.data() + from,
                static_cast<std::size_t>(to - from) * sizeof(std::uint32_t));
  }
}

}  // namespace platform
