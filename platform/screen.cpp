/*
 * Holds the two surfaces that characters are put on, a grid of code points and cells drawn as
 * pixels into a framebuffer, and the one Screen the program shares. Both surfaces take column and
 * row positions and scroll up by one text row. Resetting returns the shared Screen to text mode
 * with a zero-sized framebuffer.
 */
#include "platform/screen.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {

Geometry geometry(Adapter adapter) {
  if (adapter == Adapter::ega) return {640, 350, 14, 25, &font_vga14};
  return {640, 480, 16, 30, &font_vga16};
}

void TextGrid::put(int column, int row, char32_t code) {
  if (column < 0 || column >= text_columns || row < 0 || row >= text_rows) return;
  cells_[row * text_columns + column] = code;
}

void TextGrid::scroll_up() {
  std::move(cells_.begin() + text_columns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - text_columns, cells_.end(), U' ');
}

void TextGrid::clear() { cells_.assign(text_columns * text_rows, U' '); }

void GraphicsCells::put(int column, int row, char32_t code) {
  const Font& font = *geometry_.font;
  const std::uint8_t* glyph = font.glyph_for(code);
  if (!glyph) glyph = font.glyph_for(U'?');
  const int x0 = column * 8;
  const int y0 = row * geometry_.cell_height;
  // At width 640 column 79 just fits (632 + 8); column 80 is dropped whole, as its 8-byte store
  // would run past the row.
  if (x0 < 0 || x0 + 8 > fb_.width() || y0 < 0) return;
  // Each row of the cell is one 8-byte store: a byte of font bits maps to 8 pixels at once.
  static const auto spread = [] {
    // Filled byte by byte, so the host's byte order doesn't matter: 0x81 colours pixels 0 and 7
    // and sets the six between to 0.
    std::array<std::uint64_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits)
      for (int c = 0; c < 8; ++c)
        if (bits & (0x80 >> c))
          reinterpret_cast<std::uint8_t*>(&table[static_cast<std::size_t>(bits)])[c] = console_colour;
    return table;
  }();
  for (int r = 0; r < geometry_.cell_height && y0 + r < fb_.height(); ++r) {
    const std::uint8_t bits = glyph ? glyph[r] : 0;
    std::memcpy(fb_.row(y0 + r) + x0, &spread[bits], 8);
  }
}

void GraphicsCells::scroll_up() { fb_.scroll_up(geometry_.cell_height, 0); }

Screen& screen() {
  static Screen s;
  return s;
}

void reset_screen() {
  Screen& s = screen();
  s.graphics = false;
  s.text.clear();
  s.text_tty.reset();
  s.graphics_tty.reset();
  s.framebuffer.reset(0, 0);
  s.changes = 0;
}

}  // namespace platform
