// The console in graphics mode: cells at the text cursor, and the scroll on the last row.
#include <gtest/gtest.h>

#include <string>

#include "platform/bgi.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "tests/support/graphics_fixture.h"

namespace {

using platform::Adapter;

struct ScrollCase {
  Adapter adapter;
  int moved;  // pixels the picture moves for eight line feeds written from row 25
};

class TeletypeScroll : public ::testing::TestWithParam<ScrollCase> {
 protected:
  void TearDown() override { testing_support::stop_graphics(); }
};

TEST_P(TeletypeScroll, EightLineFeedsFromRow25MoveThePicture) {
  testing_support::start_graphics(GetParam().adapter);
  bgi::setcolor(2);
  const int y0 = 300;
  bgi::line(0, y0, 639, y0);
  dos::gotoxy(78, 25);
  dos::printf("\n\n\n\n\n\n\n\n");
  const platform::Framebuffer& fb = platform::screen().framebuffer;
  const int y1 = y0 - GetParam().moved;
  for (int x : {0, 320, 639}) {
    EXPECT_EQ(fb.get(x, y1), 2) << "x=" << x;
    EXPECT_EQ(fb.get(x, y0), 0) << "x=" << x;
  }
  // Line feeds move the cursor only: nothing else is drawn.
  EXPECT_EQ(testing_support::lit_pixels().size(), 640u);
}

INSTANTIATE_TEST_SUITE_P(Adapters, TeletypeScroll,
                         ::testing::Values(ScrollCase{Adapter::vga, 48},
                                           ScrollCase{Adapter::ega, 112}),
                         [](const ::testing::TestParamInfo<ScrollCase>& p) {
                           return p.param.adapter == Adapter::ega ? "ega" : "vga";
                         });

class TeletypeCells : public testing_support::GraphicsTest {
 protected:
  // The cell at 0-based column and row, as a string of '#' and '.' for its 16 rows.
  static bool cell_blank(int column, int row) {
    const platform::Framebuffer& fb = platform::screen().framebuffer;
    for (int y = row * 16; y < row * 16 + 16; ++y)
      for (int x = column * 8; x < column * 8 + 8; ++x)
        if (fb.get(x, y) != 0) return false;
    return true;
  }
  static int cursor_column() { return platform::screen().graphics_tty.column(); }
  static int cursor_row() { return platform::screen().graphics_tty.row(); }
};

TEST_F(TeletypeCells, ControlBytesMoveTheCursor) {
  struct Case {
    const char* bytes;
    int column, row;
  } cases[] = {
      {"ab", 2, 0},      {"ab\r", 0, 0},    {"ab\n", 2, 1},      {"ab\b", 1, 0},
      {"\b", 0, 0},      {"a\t", 8, 0},     {"\a", 0, 0},        {"\x1b[31mx", 1, 0},
      {"\x1b]0;title\ax", 1, 0},            {"\x1b]0;t\x1b\\x", 1, 0},
      {"\x1b(Bx", 1, 0}, {"\xe0\xa4\x95", 1, 0},                 {"\xff", 1, 0},
  };
  for (const Case& c : cases) {
    platform::screen().graphics_tty.reset();
    dos::printf("%s", c.bytes);
    EXPECT_EQ(cursor_column(), c.column) << c.bytes;
    EXPECT_EQ(cursor_row(), c.row) << c.bytes;
  }
}

TEST_F(TeletypeCells, CharactersAreDrawnInLightGreyAtTheCursor) {
  dos::gotoxy(3, 2);
  dos::printf("A");
  EXPECT_FALSE(cell_blank(2, 1));
  EXPECT_TRUE(cell_blank(3, 1));
  for (auto [x, y] : testing_support::lit_pixels()) EXPECT_EQ(platform::screen().framebuffer.get(x, y), 7);
}

TEST_F(TeletypeCells, EscapeSequencesAndBellDrawNothing) {
  dos::printf("%s", "\x1b[2J\x1b[1;1H\a\x1b]2;x\a");
  EXPECT_TRUE(testing_support::lit_pixels().empty());
}

TEST_F(TeletypeCells, GotoxyOutsideTheWindowDoesNothing) {
  dos::gotoxy(5, 5);
  dos::gotoxy(81, 1);
  dos::gotoxy(1, 26);
  dos::gotoxy(0, 3);
  EXPECT_EQ(cursor_column(), 4);
  EXPECT_EQ(cursor_row(), 4);
}

TEST_F(TeletypeCells, TheEightiethColumnWrapsToTheNextRow) {
  dos::printf("%s", std::string(81, 'x').c_str());
  EXPECT_EQ(cursor_row(), 1);
  EXPECT_EQ(cursor_column(), 1);
}

}  // namespace
