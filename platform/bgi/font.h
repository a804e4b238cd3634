#pragma once
// Bitmap fonts of the PC: the 8x8 font of outtextxy and the 8x14 / 8x16 console fonts.
// The arrays are generated at build time from Debian's Uni2-VGA console fonts.
#include <array>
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

// What a console cell shows for each code point: the font's glyph, else its "?", else a
// blank cell; never nullptr. The code points below 256 (ASCII, and most of what command
// output holds) are looked up once when the cache is made, the rest in the font's map.
class GlyphCache {
 public:
  GlyphCache() = default;
  explicit GlyphCache(const Font& font);

  const std::uint8_t* operator[](char32_t code) const {
    return code < low_.size() ? low_[code] : lookup(code);
  }

 private:
  const std::uint8_t* lookup(char32_t code) const;

  const Font* font_ = nullptr;
  const std::uint8_t* unknown_ = nullptr;  // "?" or a blank cell
  std::array<const std::uint8_t*, 256> low_{};
};

}  // namespace platform
