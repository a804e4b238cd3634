#pragma once
// The 16-colour default palette of EGA and VGA; index 0 is the background.
#include <cstdint>

namespace platform {

struct Rgb {
  std::uint8_t r, g, b;
};

inline constexpr Rgb palette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The colour an anti-aliased edge of text in `ink` is drawn in: the same hue one step darker
// (dark grey for light grey, light grey for white, the dark colour for each bright one), so
// that edges stay within the 16 colours. `ink` itself when it has no darker step.
constexpr std::uint8_t darker_step(std::uint8_t ink) {
  if (ink == 7) return 8;
  if (ink == 15) return 7;
  if (ink >= 9 && ink <= 14) return static_cast<std::uint8_t>(ink - 8);
  return ink;
}

}  // namespace platform
