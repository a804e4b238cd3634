#pragma once
// The cells of a command's terminal, as libvterm's state layer writes them: what each shows
// and in which colours, already the palette's. The rows are a ring, so that the whole screen
// scrolling up (every line feed on the last row) moves no cell: the top row's storage
// becomes the bottom row, which the scroll then erases. The ring may be deeper than the
// screen: then the rows that scrolled off stay in it above row 0, the latest as row -1,
// until the ring comes round to them.
#include <vterm.h>

#include <cstdint>
#include <vector>

namespace dos {

struct TerminalCell {
  // The character and its combining marks, ended by a 0 unless all are used; chars[0] is 0
  // in an erased cell and `wide_tail` in the right half of a wide character.
  std::uint32_t chars[VTERM_MAX_CHARS_PER_CELL] = {};
  std::uint8_t ink = 7, paper = 0;  // palette colours; bold has brightened the ink
  bool underline = false;
  bool reverse = false;  // ink and paper swap when shown
  bool protect = false;  // kept by a selective erase
  static constexpr std::uint32_t wide_tail = 0xFFFFFFFFu;
};

class TerminalCells {
 public:
  // `rows` x `columns` erased cells in the colours of `blank`.
  void reset(int rows, int columns, const TerminalCell& blank);
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Keeps `rows` rows above the screen from now on (the screen's cells stay as they are).
  void keep_above(int rows);
  int kept_above() const { return kept_; }

  // Row `r`'s cells, `columns()` of them one after another; -kept_above() <= r < rows().
  TerminalCell* row(int r) { return &cells_[static_cast<std::size_t>(ring(r)) * columns_]; }
  const TerminalCell* row(int r) const { return &cells_[static_cast<std::size_t>(ring(r)) * columns_]; }
  // The cell at (r, c), or nullptr outside.
  TerminalCell* at(int r, int c) {
    return r >= 0 && r < rows_ && c >= 0 && c < columns_ ? row(r) + c : nullptr;
  }
  // How many columns the character at (r, c) takes: 2 when the next cell is its right half.
  int width(int r, int c) const {
    return c + 1 < columns_ && row(r)[c + 1].chars[0] == TerminalCell::wide_tail ? 2 : 1;
  }

  // Rows [count, rows) move up to [0, rows - count), the rows above with them; what comes
  // in at the bottom (the oldest rows kept above, or those that left the top) is as it was,
  // for the caller to erase.
  void rotate_up(int count);
  // The cells of `src` to `dest` (the same size; they may overlap).
  void move(VTermRect dest, VTermRect src);
  // The cells of `rect` erased in the colours of `blank`; with `selective`, protected cells
  // stay.
  void erase(VTermRect rect, bool selective, const TerminalCell& blank);

 private:
  int ring(int r) const {
    int i = top_ + r;
    if (i < 0) i += depth_;
    return i >= depth_ ? i - depth_ : i;
  }
  std::vector<TerminalCell> cells_;
  int rows_ = 0, columns_ = 0;
  int kept_ = 0;      // rows kept above the screen
  int depth_ = 0;     // rows_ + kept_
  int top_ = 0;       // the ring row of row 0
};

}  // namespace dos
