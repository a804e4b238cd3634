#include "platform/terminal/terminal_layout.h"

#include <algorithm>

#include "platform/backend/scaled_picture.h"

namespace platform::terminal {

namespace {

int ceil_div(long a, long b) { return static_cast<int>((a + b - 1) / b); }

}  // namespace

const char* mode_name(Mode m) {
  switch (m) {
    case Mode::sixel: return "sixel";
    case Mode::kitty: return "kitty";
    case Mode::symbols: return "symbols";
  }
  return "?";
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
    int w = columns;
    int h = static_cast<int>(w * aspect * 3.0 / 4.0 + 0.5);
    if (h > rows) {
      h = rows;
      w = std::min(columns, static_cast<int>(h * 4.0 / 3.0 / aspect + 0.5));
    }
    l.columns = std::max(1, w);
    l.rows = std::max(1, h);
    l.column = (columns - l.columns) / 2;
    l.row = (rows - l.rows) / 2;
    return l;
  }
  if (pixels_known) {
    l.cell_width = size.pixel_width / columns;
    l.cell_height = size.pixel_height / rows;
  }
  // A sixel image may reach up to 5 pixels into the row below its cells (see paint_image),
  // so it keeps off the last two rows.
  const int usable_rows = std::max(1, rows - (mode == Mode::sixel ? 2 : 1));
  const int width = columns * l.cell_width, height = usable_rows * l.cell_height;
  l.scale = std::max(1, std::min(width / shown_width, height / shown_height));
  l.columns = std::min(columns, ceil_div(static_cast<long>(shown_width) * l.scale, l.cell_width));
  l.rows = std::min(usable_rows,
                    ceil_div(static_cast<long>(shown_height) * l.scale, l.cell_height));
  l.column = (columns - l.columns) / 2;
  l.row = (usable_rows - l.rows) / 2;
  return l;
}

}  // namespace platform::terminal
