#include "platform/backend/scaled_picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

int fitting_halves(int width, int height) {
  const long across = 2L * std::max(0, width) / shown_width;
  const long down = 2L * std::max(0, height) / shown_height;
  return static_cast<int>(std::clamp(std::min(across, down), 2L, 32L));
}

Placement fit(int window_width, int window_height) {
  const int halves = fitting_halves(window_width, window_height);
  const int w = shown_width * halves / 2, h = shown_height * halves / 2;
  return {(window_width - w) / 2, (window_height - h) / 2, w, h, halves};
}

void draw_scaled(const std::uint8_t* const* rows, int width, int height,
                 const std::uint32_t (&colours)[16], const Placement& at, const Target& target) {
  if (width <= 0 || height <= 0) return;
  // One source row is widened once and copied to every window row that shows it; how many
  // window columns each source column takes is worked out once per picture size.
  static thread_local std::vector<std::uint32_t> wide;
  static thread_local std::vector<int> repeats;
  static thread_local int repeats_for[2] = {0, 0};
  const int wide_width = at.width;
  wide.resize(static_cast<std::size_t>(wide_width));
  if (repeats_for[0] != width || repeats_for[1] != wide_width) {
    repeats.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
      repeats[x] = static_cast<int>((static_cast<long>(x + 1) * wide_width + width - 1) / width -
                                    (static_cast<long>(x) * wide_width + width - 1) / width);
    repeats_for[0] = width;
    repeats_for[1] = wide_width;
  }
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
        for (int k = 0; k < repeats[x]; ++k) *p++ = c;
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
