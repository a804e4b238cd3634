#include "platform/bgi/screen.h"

#include <algorithm>
#include <array>
#include <bit>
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

namespace {

// A byte of font bits as 8 pixels of the console colour, so a row of a cell is one store.
constexpr std::array<std::uint64_t, 256> spread = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    std::uint64_t pixels = 0;
    for (unsigned c = 0; c < 8; ++c)
      if (bits & (0x80u >> c)) pixels |= std::uint64_t{console_colour} << (8 * c);
    table[bits] = pixels;
  }
  return table;
}();
static_assert(std::endian::native == std::endian::little, "pixel c of a row is byte c");

}  // namespace

void GraphicsCells::set_geometry(const Geometry& g) {
  geometry_ = g;
  glyphs_ = g.font ? GlyphCache(*g.font) : GlyphCache();
}

void GraphicsCells::put(int column, int row, char32_t code) {
  const std::uint8_t* glyph = glyphs_[code];
  const int x0 = column * 8;
  const int y0 = row * geometry_.cell_height;
  if (x0 < 0 || x0 + 8 > fb_.width() || y0 < 0) return;
  const int last = std::min(geometry_.cell_height, fb_.height() - y0);
  for (int r = 0; r < last; ++r) std::memcpy(fb_.row(y0 + r) + x0, &spread[glyph[r]], 8);
}

void GraphicsCells::put_ascii(int column, int row, const char* text, std::size_t count) {
  const int x0 = column * 8;
  const int y0 = row * geometry_.cell_height;
  if (x0 < 0 || y0 < 0) return;
  count = std::min(count, static_cast<std::size_t>(std::max(0, (fb_.width() - x0) / 8)));
  // A pixel row at a time across the whole run: the stores go along one row of the picture.
  constexpr std::size_t chunk = 128;
  const std::uint8_t* glyph[chunk];
  const int last = std::min(geometry_.cell_height, fb_.height() - y0);
  for (std::size_t from = 0; from < count; from += chunk) {
    const std::size_t n = std::min(chunk, count - from);
    for (std::size_t i = 0; i < n; ++i) glyph[i] = glyphs_[static_cast<unsigned char>(text[from + i])];
    for (int r = 0; r < last; ++r) {
      std::uint8_t* p = fb_.row(y0 + r) + x0 + 8 * from;
      for (std::size_t i = 0; i < n; ++i) std::memcpy(p + 8 * i, &spread[glyph[i][r]], 8);
    }
  }
}

namespace {
DevanagariDrawer devanagari_drawer = nullptr;
}  // namespace

void set_devanagari_drawer(DevanagariDrawer drawer) { devanagari_drawer = drawer; }

void GraphicsCells::blank(int column, int row, int cells) {
  const int x0 = std::max(0, column * 8), x1 = std::min(fb_.width(), (column + cells) * 8);
  const int y0 = row * geometry_.cell_height;
  if (x0 >= x1 || y0 < 0) return;
  const int last = std::min(geometry_.cell_height, fb_.height() - y0);
  for (int r = 0; r < last; ++r) std::memset(fb_.row(y0 + r) + x0, 0, static_cast<std::size_t>(x1 - x0));
}

int GraphicsCells::put_devanagari(int column, int row, int clear, std::u32string_view cluster) {
  if (!devanagari_drawer) return CellTarget::put_devanagari(column, row, clear, cluster);
  const int x = column * 8, y = row * geometry_.cell_height;
  const int width = devanagari_drawer(x, y, geometry_.cell_height, cluster, false);
  const int cells = std::max(1, (width + 7) / 8);
  // Whole cells, as the console's own characters: the cluster's, and those it took before.
  blank(column, row, std::max(cells, clear));
  devanagari_drawer(x, y, geometry_.cell_height, cluster, true);
  return cells;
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
