#pragma once
// The PC's screen as one object: the adapter's geometry, the graphics framebuffer, the
// 80x25 text-mode grid, and the teletype that console output goes through in each mode.
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/bgi/font.h"
#include "platform/bgi/framebuffer.h"
#include "platform/backend/settings.h"
#include "platform/bgi/teletype.h"
#include "platform/bgi/scrollback.h"

namespace platform {

struct Geometry {
  int width;        // pixels
  int height;
  int cell_height;  // console row height in graphics mode
  int text_rows;    // console rows in graphics mode
  const Font* font; // the ROM font of the console in graphics mode
};
Geometry geometry(Adapter adapter);

inline constexpr int text_columns = 80;
inline constexpr int text_rows = 25;
inline constexpr std::uint8_t console_colour = 7;  // the teletype's light grey

// The text-mode screen: 80x25 character cells.
class TextGrid final : public CellTarget {
 public:
  TextGrid() { clear(); }
  int columns() const override { return text_columns; }
  int rows() const override { return text_rows; }
  void put(int column, int row, char32_t code) override;
  void scroll_up() override;
  void clear();
  char32_t at(int column, int row) const { return cells_[row * text_columns + column]; }

 private:
  std::vector<char32_t> cells_;
};

// Draws a run of Devanagari with its top-left at pixel (x, y), in a console row
// `height` pixels high, and gives its width in pixels; with `paint` false it only measures.
// The shell sets it, since the glyphs are the shell's; without one Hindi shows as "?".
using DevanagariDrawer = int (*)(int x, int y, int height, std::u32string_view cluster, bool paint);
void set_devanagari_drawer(DevanagariDrawer drawer);

// Console cells drawn into the framebuffer with the adapter's ROM font.
class GraphicsCells final : public CellTarget {
 public:
  explicit GraphicsCells(Framebuffer& fb, TextShadow* shadow = nullptr) : fb_(fb), shadow_(shadow) {}
  void set_geometry(const Geometry& g);
  int columns() const override { return geometry_.width / 8; }
  int rows() const override { return geometry_.text_rows; }
  void put(int column, int row, char32_t code) override;
  void put_ascii(int column, int row, const char* text, std::size_t count) override;
  int put_devanagari(int column, int row, int clear, std::u32string_view cluster) override;
  void scroll_up() override;

  // The cells of a command's terminal, in colours. One cell: `code` in `ink` on `paper`,
  // with a line under it when `underline`. These and fill() take the rows the framebuffer
  // keeps above the screen too, as rows -1, -2, ...
  void put_cell(int column, int row, char32_t code, std::uint8_t ink, std::uint8_t paper,
                bool underline);
  // A run of Devanagari in exactly `cells` cells from `column` (as many as its columns are
  // wide), in `ink` on `paper`: Noto Sans Devanagari where it is installed, else the shell's
  // glyphs, else "?" a cell.
  void put_devanagari_cells(int column, int row, int cells, std::u32string_view text,
                            std::uint8_t ink, std::uint8_t paper, bool underline);
  // `cells` blank cells from `column` in colour `paper`.
  void fill(int column, int row, int cells, std::uint8_t paper) {
    blank(column, row, cells, paper);
    if (shadow_)
      shadow_->erase(column * 8, row * geometry_.cell_height, (column + cells) * 8,
                     (row + 1) * geometry_.cell_height);
  }
  // Moves `columns` x `rows` cells from (from_column, from_row) to (to_column, to_row); the
  // two may overlap. What they leave behind is not touched.
  void move(int to_column, int to_row, int from_column, int from_row, int columns, int rows);
  // The text cursor, an underline of two pixel rows that a second call takes away again.
  void toggle_cursor(int column, int row);
  // Where that cursor shows, for a backend that puts the terminal's own cursor there.
  struct Cursor {
    bool shown = false;
    int column = 0, row = 0;
  };
  const Cursor& cursor() const { return cursor_; }
  int cell_height() const { return geometry_.cell_height; }

 private:
  void blank(int column, int row, int cells, std::uint8_t paper = 0);
  // Pixel row y of the screen; above it (y < 0), the rows it keeps: a command's cells are
  // drawn there too, once they have scrolled off, when something looks back at them.
  std::uint8_t* pixels(int y) { return y >= 0 ? fb_.row(y) : fb_.kept_row(-y); }
  void underline(int column, int row, int cells, std::uint8_t ink);
  Framebuffer& fb_;
  TextShadow* shadow_;  // told what each cell shows, when there is one
  Geometry geometry_ = {};
  GlyphCache glyphs_;  // of geometry_.font
  Cursor cursor_;
};

// Keeps the scrollback, the text shadow and the view in step with the framebuffer.
struct ScreenMemory final : Framebuffer::Watcher {
  Scrollback scrollback;  // the rows scrolled off the top
  TextShadow shadow;      // what was drawn where, as text
  int view_back = 0;      // pixel rows the shown picture stands back in the scrollback
  Selection selection;    // what the mouse has selected, in the shadow's line rows

  // After the selection has changed: what it covers is watched from now on.
  void watch_selection();
  // The selection to show and copy: dropped once what it covered has changed (drawn over,
  // erased, cleared), so it never stands inverted over other text.
  const Selection& live_selection();

  void scrolling(const Framebuffer& fb, int count) override;
  void clearing(const Framebuffer& fb) override;
  int rows_kept(const Framebuffer& fb) const override {
    return fb.width() == scrollback.width() ? scrollback.capacity() : 0;
  }
  // For a new graphics mode of `g`'s size: nothing kept. Without `history` (nothing can look
  // back at what scrolled off) no row is kept at all.
  void reset(int width, int cell_height, bool history = true);
};

struct Screen {
  Screen() : cells(framebuffer, &memory.shadow), text_tty(text), graphics_tty(cells) {
    framebuffer.set_watcher(&memory);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  Adapter adapter = Adapter::vga;
  bool graphics = false;  // between initgraph and closegraph
  ScreenMemory memory;    // before the framebuffer, which tells it of every scroll
  Framebuffer framebuffer;
  TextGrid text;
  GraphicsCells cells;
  Teletype text_tty;
  Teletype graphics_tty;
  std::uint64_t changes = 0;  // grows with every change of what is shown
};

Screen& screen();

// The scrollback view: moves it `rows` pixel rows further back (negative: forward), within
// what is kept; true when the shown picture changed.
bool move_view(int rows);
// Among keys[from..]: the view keys (platform/pc_keys.h) move the view a page and are taken
// out; any other key, one that types, first brings the live picture back. True when the
// shown picture changed.
bool take_view_keys(std::deque<int>& keys, std::size_t from);
// Back to the state at power-on (text mode, empty screen); for start-up and tests.
void reset_screen();

}  // namespace platform
