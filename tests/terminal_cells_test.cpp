// The cells a command's terminal keeps: the ring of rows, deeper than the screen where the
// scrollback keeps what scrolls off, moves and erases.
#include <gtest/gtest.h>

#include "platform/dos/terminal_cells.h"

namespace {

using dos::TerminalCell;
using dos::TerminalCells;

// Row r's first cell shows the character `code`.
void mark_row(TerminalCells& cells, int r, std::uint32_t code) { cells.row(r)[0].chars[0] = code; }
std::uint32_t row_mark(const TerminalCells& cells, int r) { return cells.row(r)[0].chars[0]; }

TEST(TerminalCells, RowsThatScrollOffStayAboveTheScreenUntilTheRingComesRound) {
  TerminalCells cells;
  cells.reset(3, 4, TerminalCell{});
  for (int r = 0; r < 3; ++r) mark_row(cells, r, 'a' + r);
  cells.keep_above(2);  // the screen's rows stay; nothing is kept above yet
  for (int r = 0; r < 3; ++r) EXPECT_EQ(row_mark(cells, r), std::uint32_t('a' + r));
  EXPECT_EQ(row_mark(cells, -1), 0u);
  // Each line feed on the last row: one up, the row coming in written anew.
  for (std::uint32_t next = 'd'; next <= 'g'; ++next) {
    cells.rotate_up(1);
    mark_row(cells, 2, next);
  }
  // The screen shows e f g; above it the latest two that left, d and c; b and a are gone.
  const std::uint32_t want[] = {'c', 'd', 'e', 'f', 'g'};
  for (int r = -2; r < 3; ++r) EXPECT_EQ(row_mark(cells, r), want[r + 2]) << "row " << r;
}

TEST(TerminalCells, MovesReadEachRowBeforeItIsWrittenOverAndErasesKeepProtectedCells) {
  TerminalCells cells;
  cells.reset(4, 3, TerminalCell{});
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) cells.row(r)[c].chars[0] = static_cast<std::uint32_t>('a' + 3 * r + c);
  // Rows 0..2 down by one (as an insert of a line at the top), then columns 1..2 left by one.
  cells.move({1, 4, 0, 3}, {0, 3, 0, 3});
  EXPECT_EQ(row_mark(cells, 1), std::uint32_t('a'));
  EXPECT_EQ(row_mark(cells, 3), std::uint32_t('g'));
  cells.move({0, 1, 0, 2}, {0, 1, 1, 3});
  EXPECT_EQ(cells.row(0)[0].chars[0], std::uint32_t('b'));
  EXPECT_EQ(cells.row(0)[1].chars[0], std::uint32_t('c'));

  cells.at(2, 1)->protect = true;
  TerminalCell blank;
  blank.paper = 4;
  cells.erase({2, 3, 0, 3}, true, blank);
  EXPECT_EQ(cells.row(2)[0].chars[0], 0u);
  EXPECT_EQ(cells.row(2)[0].paper, 4);
  EXPECT_NE(cells.row(2)[1].chars[0], 0u);  // protected: a selective erase passes it by
  cells.erase({2, 3, 0, 3}, false, blank);
  EXPECT_EQ(cells.row(2)[1].chars[0], 0u);
  EXPECT_EQ(cells.at(4, 0), nullptr);
  EXPECT_EQ(cells.width(0, 0), 1);
  cells.row(0)[1].chars[0] = TerminalCell::wide_tail;
  EXPECT_EQ(cells.width(0, 0), 2);
}

}  // namespace
