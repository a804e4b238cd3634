#include "platform/terminal/terminal_layout.h"

#include <algorithm>
#include <numeric>

namespace platform::terminal {

namespace {

constexpr int shown_width = 640;  // every mode in the shape of 640x480
constexpr int shown_height = 480;
constexpr int largest_cell = 1024;  // pixels of a cell, however few the cells

long ceil_div(long a, long b) { return (a + b - 1) / b; }
int round_up(int a, int step) { return static_cast<int>(ceil_div(a, step) * step); }

}  // namespace

int sixel_row_step(int cell_height) { return 6 / std::gcd(cell_height, 6); }

const char* mode_name(Mode m) {
  switch (m) {
    case Mode::text: return "text";
    case Mode::sixel: return "sixel";
    case Mode::kitty: return "kitty";
    case Mode::symbols: return "symbols";
  }
  return "?";
}

int symbol_zoom(const Layout& layout) {
  if (layout.columns >= zoom_below_columns || layout.columns <= 0) return 1;
  return static_cast<int>(
      std::min<long>(largest_zoom, ceil_div(zoomed_columns, layout.columns)));
}

int follow(int position, int window, int size, int changed, int changed_end) {
  const int last = std::max(0, size - window);
  position = std::clamp(position, 0, last);
  if (changed_end <= changed) return position;
  const bool overlaps = changed < position + window && changed_end > position;
  if (changed_end - changed <= window) {
    if (changed >= position && changed_end <= position + window) return position;
  } else if (overlaps) {
    return position;
  }
  const long centre = (static_cast<long>(changed) + changed_end) / 2;
  return static_cast<int>(std::clamp<long>(centre - window / 2, 0, last));
}

Layout layout_for(Mode mode, const TermSize& size) {
  Layout l;
  const int columns = std::max(1, size.columns), rows = std::max(1, size.rows);
  const bool pixels_known = size.pixel_width >= columns && size.pixel_height >= rows;
  if (mode == Mode::symbols) {
    // The cell's width against its height; block symbols halve it again vertically, which
    // chafa takes care of.
    const double aspect =
        pixels_known ? (static_cast<double>(size.pixel_width) / columns) /
                           (static_cast<double>(size.pixel_height) / rows)
                     : 0.5;
    double w = std::min(columns, most_symbol_columns);
    double h = w * aspect * 3.0 / 4.0;
    const double most_rows = std::min(rows, most_symbol_rows);
    if (h > most_rows) {
      h = most_rows;
      w = std::min(w, h * 4.0 / 3.0 / aspect);
    }
    l.columns = std::clamp(static_cast<int>(w + 0.5), 1, std::min(columns, most_symbol_columns));
    l.rows = std::clamp(static_cast<int>(h + 0.5), 1, std::min(rows, most_symbol_rows));
    l.column = (columns - l.columns) / 2;
    l.row = (rows - l.rows) / 2;
    return l;
  }
  if (pixels_known) {
    l.cell_width = std::min(largest_cell, size.pixel_width / columns);
    l.cell_height = std::min(largest_cell, size.pixel_height / rows);
  }
  const int cw = l.cell_width, ch = l.cell_height;
  // A sixel image that reaches the last row would scroll the screen, as the cursor goes
  // below it; a kitty image leaves the cursor where it is (C=1), so it may take every row.
  const int usable_rows = mode == Mode::kitty ? rows : std::max(1, rows - 1);
  // Sixel: changes go in whole bands over whole cells (so that each image covers every
  // cell it touches), counted from the picture's top; its last band may be cut short at
  // its bottom edge, so that it takes every usable row (xterm's 80x24 of 6x13 pixels gives
  // the picture 23 rows, not the 18 whose pixels are whole bands).
  const int step = mode == Mode::sixel ? sixel_row_step(ch) : 1;
  const int picture_rows = usable_rows;
  const long room_width = static_cast<long>(columns) * cw;
  const long room_height = static_cast<long>(picture_rows) * ch;
  const long scale = std::min(room_width / shown_width, room_height / shown_height);
  if (scale >= 1) {
    l.width = shown_width * static_cast<int>(std::min<long>(scale, largest_scale));
    l.height = l.width / 4 * 3;
  } else if (room_width * shown_height <= room_height * shown_width) {
    l.width = static_cast<int>(room_width);  // as wide as the terminal, 4:3
    l.height = static_cast<int>(std::max(1L, room_width * shown_height / shown_width));
  } else {
    l.height = static_cast<int>(room_height);  // as high as the terminal, 4:3
    l.width = static_cast<int>(std::max(1L, room_height * shown_width / shown_height));
  }
  l.columns = static_cast<int>(std::min<long>(columns, ceil_div(l.width, cw)));
  l.rows = static_cast<int>(std::min<long>(picture_rows, ceil_div(l.height, ch)));
  if (round_up(l.rows, step) <= picture_rows) l.rows = round_up(l.rows, step);
  l.column = (columns - l.columns) / 2;
  l.row = (usable_rows - l.rows) / 2;
  return l;
}

}  // namespace platform::terminal
