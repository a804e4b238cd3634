#include "platform/bgi/screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/backend/pc_keys.h"
#include "platform/bgi/hindi_font.h"
#include "unicode/convert.h"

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

// The same with a 1 for each set bit, so that a row of any two colours is two products.
constexpr std::array<std::uint64_t, 256> ones = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits)
    for (unsigned c = 0; c < 8; ++c)
      if (bits & (0x80u >> c)) table[bits] |= std::uint64_t{1} << (8 * c);
  return table;
}();

}  // namespace

void GraphicsCells::set_geometry(const Geometry& g) {
  geometry_ = g;
  glyphs_ = g.font ? GlyphCache(*g.font) : GlyphCache();
  cursor_ = {};
}

void GraphicsCells::put(int column, int row, char32_t code) {
  const std::uint8_t* glyph = glyphs_[code];
  const int x0 = column * 8;
  const int y0 = row * geometry_.cell_height;
  if (x0 < 0 || x0 + 8 > fb_.width() || y0 < 0) return;
  const int last = std::min(geometry_.cell_height, fb_.height() - y0);
  for (int r = 0; r < last; ++r) std::memcpy(fb_.row(y0 + r) + x0, &spread[glyph[r]], 8);
  if (shadow_) {
    char utf8[4];
    shadow_->cells(x0, y0, 8, geometry_.cell_height, std::string_view(utf8, ztext::utf8_encode(code, utf8)));
  }
}

void GraphicsCells::put_ascii(int column, int row, const char* text, std::size_t count) {
  const int x0 = column * 8;
  const int y0 = row * geometry_.cell_height;
  if (x0 < 0 || y0 < 0) return;
  count = std::min(count, static_cast<std::size_t>(std::max(0, (fb_.width() - x0) / 8)));
  if (shadow_)
    for (std::size_t i = 0; i < count; ++i)
      shadow_->cells(x0 + 8 * static_cast<int>(i), y0, 8, geometry_.cell_height, std::string_view(text + i, 1));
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

void GraphicsCells::blank(int column, int row, int cells, std::uint8_t paper) {
  const int x0 = std::max(0, column * 8), x1 = std::min(fb_.width(), (column + cells) * 8);
  const int y0 = row * geometry_.cell_height;
  if (x0 >= x1 || y0 < -fb_.rows_kept()) return;
  const int last = std::min(geometry_.cell_height, fb_.height() - y0);
  for (int r = 0; r < last; ++r) std::memset(pixels(y0 + r) + x0, paper, static_cast<std::size_t>(x1 - x0));
}

void GraphicsCells::underline(int column, int row, int cells, std::uint8_t ink) {
  const int x0 = std::max(0, column * 8), x1 = std::min(fb_.width(), (column + cells) * 8);
  const int y = row * geometry_.cell_height + geometry_.cell_height - 1;
  if (x0 >= x1 || y < -fb_.rows_kept() || y >= fb_.height()) return;
  std::memset(pixels(y) + x0, ink, static_cast<std::size_t>(x1 - x0));
}

void GraphicsCells::put_cell(int column, int row, char32_t code, std::uint8_t ink,
                             std::uint8_t paper, bool underlined) {
  const std::uint8_t* glyph = glyphs_[code];
  const int x0 = column * 8;
  const int y0 = row * geometry_.cell_height;
  if (x0 < 0 || x0 + 8 > fb_.width() || y0 < -fb_.rows_kept()) return;
  const int last = std::min(geometry_.cell_height, fb_.height() - y0);
  for (int r = 0; r < last; ++r) {
    const std::uint64_t two_colours = ones[glyph[r]] * ink + ones[glyph[r] ^ 0xFFu] * paper;
    std::memcpy(pixels(y0 + r) + x0, &two_colours, 8);
  }
  if (underlined) underline(column, row, 1, ink);
  if (shadow_) {
    char utf8[4];
    shadow_->cells(x0, y0, 8, geometry_.cell_height, std::string_view(utf8, ztext::utf8_encode(code, utf8)));
  }
}

void GraphicsCells::put_devanagari_cells(int column, int row, int cells, std::u32string_view text,
                                         std::uint8_t ink, std::uint8_t paper, bool underlined) {
  const int x = column * 8, y = row * geometry_.cell_height;
  if (HindiFont* font = HindiFont::for_rows(geometry_.cell_height)) {
    // The run's coverage, kept by the font whatever its colours, in ink on paper.
    const int room = 8 * cells, width = std::min(room, fb_.width() - x);
    const std::uint8_t* cover =
        cells > 0 && x >= 0 && y >= -fb_.rows_kept() ? font->coverage(text, cells) : nullptr;
    const int last = cover ? std::min(geometry_.cell_height, fb_.height() - y) : 0;
    for (int r = 0; r < last; ++r)
      HindiFont::colour(cover + static_cast<std::size_t>(r) * room, width, ink, paper, pixels(y + r) + x);
  } else if (devanagari_drawer) {
    blank(column, row, cells, paper);
    devanagari_drawer(x, y, geometry_.cell_height, text, true);
  } else {
    blank(column, row, cells, paper);
    for (int i = 0; i < cells; ++i) put_cell(column + i, row, U'?', ink, paper, false);
  }
  if (underlined) underline(column, row, cells, ink);
  if (shadow_) {
    shadow_->erase(x, y, x + 8 * cells, y + geometry_.cell_height);
    shadow_->cells(x, y, 8 * cells, geometry_.cell_height, ztext::utf8_encode(text));
  }
}

void GraphicsCells::move(int to_column, int to_row, int from_column, int from_row, int columns,
                         int rows) {
  const int h = geometry_.cell_height, width = columns * 8;
  if (columns <= 0 || rows <= 0) return;
  auto line = [&](int r) {
    const int to_y = (to_row + r / h) * h + r % h, from_y = (from_row + r / h) * h + r % h;
    if (to_y < 0 || to_y >= fb_.height() || from_y < 0 || from_y >= fb_.height()) return;
    std::memmove(fb_.row(to_y) + to_column * 8, fb_.row(from_y) + from_column * 8,
                 static_cast<std::size_t>(width));
  };
  // Upwards from the top, downwards from the bottom, so no row is overwritten before it moved.
  if (to_row <= from_row)
    for (int r = 0; r < rows * h; ++r) line(r);
  else
    for (int r = rows * h - 1; r >= 0; --r) line(r);
  if (shadow_) shadow_->move(to_column * 8, to_row * h, from_column * 8, from_row * h, width, rows * h);
}

void GraphicsCells::toggle_cursor(int column, int row) {
  const int x0 = column * 8, y0 = row * geometry_.cell_height;
  if (x0 < 0 || x0 + 8 > fb_.width() || y0 < 0) return;
  const bool same = cursor_.column == column && cursor_.row == row;
  cursor_ = {!(cursor_.shown && same), column, row};
  for (int r = geometry_.cell_height - 2; r < geometry_.cell_height; ++r) {
    if (y0 + r >= fb_.height()) break;
    std::uint8_t* p = fb_.row(y0 + r) + x0;
    for (int c = 0; c < 8; ++c) p[c] ^= console_colour;
  }
}

int GraphicsCells::put_devanagari(int column, int row, int clear, std::u32string_view cluster) {
  if (!devanagari_drawer) return CellTarget::put_devanagari(column, row, clear, cluster);
  const int x = column * 8, y = row * geometry_.cell_height;
  const int width = devanagari_drawer(x, y, geometry_.cell_height, cluster, false);
  const int cells = std::max(1, (width + 7) / 8);
  // Whole cells, as the console's own characters: the cluster's, and those it took before.
  blank(column, row, std::max(cells, clear));
  if (shadow_) {
    shadow_->erase(x, y, x + 8 * std::max(cells, clear), y + geometry_.cell_height);
    shadow_->cells(x, y, 8 * cells, geometry_.cell_height, ztext::utf8_encode(cluster));
  }
  devanagari_drawer(x, y, geometry_.cell_height, cluster, true);
  return cells;
}

void GraphicsCells::scroll_up() { fb_.scroll_up(geometry_.cell_height, 0); }

namespace {
constexpr int scrollback_text_rows = 1000;  // text rows of the picture kept once scrolled off
}  // namespace

void ScreenMemory::scrolling(const Framebuffer& fb, int count) {
  scrollback.scrolled(fb, count);
  // Whatever lies above the oldest kept row is gone from the shadow too.
  shadow.scrolled(count, shadow.offset() + count - scrollback.rows());
  // A view into the scrollback stays on what it shows, while the shell goes on below.
  if (view_back > 0) view_back = std::min(view_back + count, scrollback.rows());
}

void ScreenMemory::clearing(const Framebuffer& fb) { shadow.clear_screen(fb.height()); }

void ScreenMemory::watch_selection() {
  const std::vector<Span> spans = selected_spans(shadow, selection);
  if (spans.empty()) {
    shadow.watch(0, 0);
    return;
  }
  std::int64_t top = spans.front().top, bottom = top;
  for (const Span& span : spans) {
    top = std::min(top, span.top);
    bottom = std::max(bottom, span.top + span.height);
  }
  shadow.watch(top, bottom);
}

const Selection& ScreenMemory::live_selection() {
  if (selection.active && shadow.touched()) {
    selection = {};
    shadow.watch(0, 0);
  }
  return selection;
}

void ScreenMemory::reset(int width, int cell_height, bool history) {
  scrollback.reset(width, cell_height, history ? scrollback_text_rows : 0);
  shadow.reset();
  view_back = 0;
  selection = {};
}

Screen& screen() {
  static Screen s;
  return s;
}

bool move_view(int rows) {
  ScreenMemory& m = screen().memory;
  const int before = m.view_back;
  m.view_back = std::clamp(m.view_back + rows, 0, m.scrollback.rows());
  return m.view_back != before;
}

bool take_view_keys(std::deque<int>& keys, std::size_t from) {
  Screen& s = screen();
  const int cell = s.memory.scrollback.cell_height();
  const int page = std::max(cell, s.framebuffer.height() - cell);
  bool changed = false;
  for (std::size_t i = from; i < keys.size();) {
    if (keys[i] == view_back_key || keys[i] == view_forward_key) {
      changed = move_view(keys[i] == view_back_key ? page : -page) || changed;
      keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      changed = move_view(-s.memory.view_back) || changed;
      ++i;
    }
  }
  return changed;
}

void reset_screen() {
  Screen& s = screen();
  s.graphics = false;
  s.text.clear();
  s.text_tty.reset();
  s.graphics_tty.reset();
  s.framebuffer.reset(0, 0);
  s.memory.reset(0, 16);
  s.changes = 0;
}

}  // namespace platform
