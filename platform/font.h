#pragma once
// Bitmap fonts of the PC: the 8x8 font of outtextxy and the 8x14 / 8x16 console fonts.
// The arrays are generated at build time from Debian's Uni2-VGA console fonts.
#include <cstdint>

namespace platform {

struct FontMapping {
  char32_t code;
  std::uint16_t glyph;
};

struct Font {
  int height;                  // rows of the 8-pixel-wide cell
  int glyph_count;
  const std::uint8_t* bitmap;  // glyph_count * height bytes, one byte a row, bit 7 leftmost
  const FontMapping* map;      // sorted by code
  unsigned long map_size;

  // The rows of the glyph for a Unicode code point, or nullptr when the font lacks it.
  const std::uint8_t* glyph_for(char32_t code) const;
};

extern const Font font_vga8;
extern const Font font_vga14;
extern const Font font_vga16;

}  // namespace platform
