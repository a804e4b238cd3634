#include "platform/bgi/text_picture.h"

namespace platform {

void draw_text_picture(const Screen& s, bool cursor, std::vector<std::uint8_t>& pixels) {
  constexpr int width = text_picture_width;
  pixels.assign(static_cast<std::size_t>(width) * text_picture_height, 0);
  // The same glyph-or-"?" choice as the console's cells in graphics mode.
  static const GlyphCache glyphs(font_vga16);
  for (int row = 0; row < text_rows; ++row) {
    for (int column = 0; column < text_columns; ++column) {
      const char32_t code = s.text.at(column, row);
      if (code == U' ') continue;
      const std::uint8_t* glyph = glyphs[code];
      for (int r = 0; r < 16; ++r) {
        std::uint8_t* p = &pixels[static_cast<std::size_t>(row * 16 + r) * width + column * 8];
        for (int c = 0; c < 8; ++c)
          if (glyph[r] & (0x80 >> c)) p[c] = console_colour;
      }
    }
  }
  // The PC's underline cursor, the two bottom rows of the cell.
  const int column = s.text_tty.column(), row = s.text_tty.row();
  if (cursor && column >= 0 && column < text_columns && row >= 0 && row < text_rows) {
    for (int r = 14; r < 16; ++r)
      for (int c = 0; c < 8; ++c)
        pixels[static_cast<std::size_t>(row * 16 + r) * width + column * 8 + c] = console_colour;
  }
}

}  // namespace platform
