#include "platform/terminal/text_painter.h"

#include <algorithm>
#include <cstdio>

#include "platform/terminal/terminal_colours.h"

namespace platform::terminal {

namespace {

void move_to(int column, int row, std::string& out) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "\033[%d;%dH", row + 1, column + 1);
  out += buffer;
}

bool ascii(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// `position` moved only as far as brings `at` into a part `window` long, within [0, size).
int around(int position, int window, int size, int at) {
  if (at < position) position = at;
  else if (at >= position + window) position = at - window + 1;
  return std::clamp(position, 0, std::max(0, size - window));
}

}  // namespace

void TextPainter::resize(const TermSize& size) {
  size_ = size;
  cleared_ = false;
  // Taken again after a stop, the terminal's cursor is hidden; after a new size it is as it
  // was: said again either way.
  cursor_known_ = false;
}

void TextPainter::set_pen(const TextCell& cell, std::string& out) {
  // A blank shows only its paper.
  if (pen_known_ && cell.paper == paper_ && (cell.ink == ink_ || cell.text.empty())) return;
  append_colours(caps_.colours, cell.ink, cell.paper, out);
  pen_known_ = true;
  ink_ = cell.ink;
  paper_ = cell.paper;
}

void TextPainter::paint(const TextFrame& frame, std::string& out) {
  const int columns = std::min(std::max(1, size_.columns), frame.columns);
  const int rows = std::min(std::max(1, size_.rows), frame.rows);
  if (columns <= 0 || rows <= 0) return;
  if (frame.columns != frame_columns_ || frame.rows != frame_rows_) {
    // Another screen (text mode and graphics): from its top left again, on a cleared
    // terminal, which is fewer bytes than writing blanks over the old one.
    frame_columns_ = frame.columns;
    frame_rows_ = frame.rows;
    left_ = top_ = 0;
    cleared_ = false;
  }
  if (frame.cursor) {
    left_ = around(left_, columns, frame.columns, frame.cursor_column);
    top_ = around(top_, rows, frame.rows, frame.cursor_row);
  }
  left_ = std::clamp(left_, 0, frame.columns - columns);
  top_ = std::clamp(top_, 0, frame.rows - rows);

  if (!cleared_ || columns != shown_columns_ || rows != shown_rows_) {
    // A screen cleared in black holds blank cells, which need not be sent.
    pen_known_ = false;
    set_pen(TextCell{}, out);
    out += "\033[2J";
    shown_.assign(static_cast<std::size_t>(columns) * rows, TextCell{});
    shown_columns_ = columns;
    shown_rows_ = rows;
    cleared_ = true;
    cursor_x_ = cursor_y_ = -1;
  }

  // The cell the terminal's cell (x, y) should show: half a wide character that the edge
  // cuts is a blank.
  const auto wanted = [&](int x, int y) -> TextCell {
    const TextCell& c = frame.at(left_ + x, top_ + y);
    const TextCell blank{{}, TextCell{}.ink, c.paper, false};  // whose ink shows nowhere
    if (c.tail && x == 0) return blank;
    if (!c.tail && x + 1 == columns && left_ + x + 1 < frame.columns && frame.at(left_ + x + 1, top_ + y).tail)
      return blank;
    if (c.text.empty() && !c.tail) return blank;
    return c;
  };
  bool wrote = false;
  for (int y = 0; y < rows; ++y) {
    TextCell* shown = &shown_[static_cast<std::size_t>(y) * columns];
    int x = 0;
    while (x < columns) {
      TextCell want = wanted(x, y);
      if (want == shown[x]) {
        ++x;
        continue;
      }
      // A changed run, from the first half of a wide character it starts inside.
      if (want.tail && x > 0) {
        --x;
        want = wanted(x, y);
      }
      move_to(x, y, out);
      wrote = true;
      bool placed = true;  // the terminal's cursor stands on x
      for (bool first = true; x < columns; first = false) {
        want = wanted(x, y);
        if (!first && want == shown[x] && !want.tail) break;
        shown[x] = want;
        if (want.tail) {
          ++x;
          continue;
        }
        // After a character beyond ASCII the terminal's idea of its width may not be this
        // one's: the next cell is placed by its column.
        if (!placed) {
          char buffer[16];
          std::snprintf(buffer, sizeof buffer, "\033[%dG", x + 1);
          out += buffer;
        }
        set_pen(want, out);
        if (want.text.empty()) out += ' ';
        else out += want.text;
        placed = want.text.empty() || ascii(want.text);
        ++x;
      }
    }
  }

  const bool cursor = frame.cursor && frame.cursor_column >= left_ && frame.cursor_column < left_ + columns &&
                      frame.cursor_row >= top_ && frame.cursor_row < top_ + rows;
  if (cursor) {
    const int cx = frame.cursor_column - left_, cy = frame.cursor_row - top_;
    if (wrote || cx != cursor_x_ || cy != cursor_y_) move_to(cx, cy, out);
    cursor_x_ = cx;
    cursor_y_ = cy;
    if (!cursor_shown_ || !cursor_known_) out += "\033[?25h";
    cursor_shown_ = true;
  } else if (cursor_shown_ || !cursor_known_) {
    out += "\033[?25l";
    cursor_shown_ = false;
  }
  cursor_known_ = true;
  if (wrote && !cursor) cursor_x_ = cursor_y_ = -1;
}

}  // namespace platform::terminal
