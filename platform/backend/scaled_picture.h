#pragma once
// The picture in the window: every mode is shown in the shape of a 640x480 screen (as a
// 4:3 monitor showed 640x400 text and 640x350 EGA graphics), scaled by a whole number or
// one and a half (1.5, 2.5 ...) and centred, with black bars where the window is larger.
#include <cstdint>

namespace platform {

inline constexpr int shown_width = 640;
inline constexpr int shown_height = 480;

struct Placement {
  int x, y;           // top left corner of the picture in the window
  int width, height;  // shown_width * halves / 2, shown_height * halves / 2
  int halves;         // the scale in halves: 2 is 1x, 3 is 1.5x
};

// The largest scale in halves (at least 2, 1x; at most 32) at which the picture fits into
// width x height: the window's first size on a display, and the picture in a window.
int fitting_halves(int width, int height);

// The largest whole or half scale that fits the window (at least 1), centred.
Placement fit(int window_width, int window_height);

// 32-bit window pixels: `pitch` bytes a row, `width` x `height`.
struct Target {
  std::uint32_t* pixels;
  int pitch;
  int width, height;
};

// Draws the palette-indexed picture (`rows[y]` is source row y, `width` bytes) into the
// placement: columns and rows repeated to fill its width and height (the nearest source
// column and row, so at 1.5 every other one is two pixels), colours through `colours`. Parts outside the target are cut off; nothing outside
// the placement is touched.
void draw_scaled(const std::uint8_t* const* rows, int width, int height,
                 const std::uint32_t (&colours)[16], const Placement& at, const Target& target);

}  // namespace platform
