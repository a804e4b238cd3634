#pragma once
// The picture in the window: every mode is shown in the shape of a 640x480 screen (as a
// 4:3 monitor showed 640x400 text and 640x350 EGA graphics), scaled by a whole number and
// centred, with black bars where the window is larger.
#include <cstdint>

namespace platform {

inline constexpr int shown_width = 640;
inline constexpr int shown_height = 480;

struct Placement {
  int x, y;           // top left corner of the picture in the window
  int width, height;  // shown_width * scale, shown_height * scale
  int scale;
};

// The largest whole-number scale that fits the window (at least 1), centred.
Placement fit(int window_width, int window_height);

// 32-bit window pixels: `pitch` bytes a row, `width` x `height`.
struct Target {
  std::uint32_t* pixels;
  int pitch;
  int width, height;
};

// Draws the palette-indexed picture (`rows[y]` is source row y, `width` bytes) into the
// placement: each pixel `scale` wide, rows repeated to fill the placement's height (nearest
// row), colours through `colours`. Parts outside the target are cut off; nothing outside
// the placement is touched.
void draw_scaled(const std::uint8_t* const* rows, int width, int height,
                 const std::uint32_t (&colours)[16], const Placement& at, const Target& target);

}  // namespace platform
