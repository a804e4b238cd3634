#include "platform/dos/terminal_cells.h"

#include <algorithm>
#include <cstring>

namespace dos {

void TerminalCells::reset(int rows, int columns, const TerminalCell& blank) {
  rows_ = std::max(rows, 1);
  columns_ = std::max(columns, 1);
  kept_ = 0;
  depth_ = rows_;
  top_ = 0;
  TerminalCell erased = blank;
  std::fill(std::begin(erased.chars), std::end(erased.chars), 0u);
  erased.protect = false;
  cells_.assign(static_cast<std::size_t>(rows_) * columns_, erased);
}

void TerminalCells::keep_above(int rows) {
  rows = std::max(rows, 0);
  if (rows == kept_) return;
  TerminalCell erased = cells_.front();
  erased.chars[0] = 0;
  std::vector<TerminalCell> cells(static_cast<std::size_t>(rows_ + rows) * columns_, erased);
  // The screen's rows at ring rows `rows` and on; what was kept above is not carried over.
  for (int r = 0; r < rows_; ++r)
    std::copy_n(row(r), columns_, &cells[static_cast<std::size_t>(rows + r) * columns_]);
  cells_.swap(cells);
  kept_ = rows;
  depth_ = rows_ + rows;
  top_ = rows;
}

void TerminalCells::rotate_up(int count) {
  if (count <= 0) return;
  top_ = (top_ + count % depth_) % depth_;
}

void TerminalCells::move(VTermRect dest, VTermRect src) {
  const int columns = std::min(src.end_col - src.start_col, dest.end_col - dest.start_col);
  const int rows = std::min(src.end_row - src.start_row, dest.end_row - dest.start_row);
  if (columns <= 0 || rows <= 0) return;
  if (dest.start_col < 0 || src.start_col < 0 || dest.start_col + columns > columns_ ||
      src.start_col + columns > columns_)
    return;
  const int shift = src.start_row - dest.start_row;
  auto copy = [&](int r) {
    const int from = r + shift;
    if (r < 0 || r >= rows_ || from < 0 || from >= rows_) return;
    std::memmove(row(r) + dest.start_col, row(from) + src.start_col,
                 static_cast<std::size_t>(columns) * sizeof(TerminalCell));
  };
  // In the order that reads each row before it is written over.
  if (shift >= 0)
    for (int r = dest.start_row; r < dest.start_row + rows; ++r) copy(r);
  else
    for (int r = dest.start_row + rows - 1; r >= dest.start_row; --r) copy(r);
}

void TerminalCells::erase(VTermRect rect, bool selective, const TerminalCell& blank) {
  const int c0 = std::max(rect.start_col, 0), c1 = std::min(rect.end_col, columns_);
  if (c0 >= c1) return;
  // Field by field (an erased cell's characters end at the first): a whole cell copied from
  // one built on the stack cost a stall a cell.
  const std::uint8_t ink = blank.ink, paper = blank.paper;
  const bool underline = blank.underline, reverse = blank.reverse;
  for (int r = std::max(rect.start_row, 0); r < std::min(rect.end_row, rows_); ++r) {
    TerminalCell* cell = row(r);
    for (int c = c0; c < c1; ++c) {
      if (selective && cell[c].protect) continue;
      cell[c].chars[0] = 0;
      cell[c].ink = ink;
      cell[c].paper = paper;
      cell[c].underline = underline;
      cell[c].reverse = reverse;
      cell[c].protect = false;
    }
  }
}

}  // namespace dos
