// The console in graphics mode: cells at the text cursor, and the scroll on the last row.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"
#include "platform/bgi/screen.h"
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

// The shell's line feeds reach the console as CR LF: what is printed after the scroll
// starts at column 1, not at the column 78 it came from.
TEST_P(TeletypeScroll, OutputAfterTheScrollStartsAtColumnOne) {
  testing_support::start_graphics(GetParam().adapter);
  dos::gotoxy(78, 25);
  dos::printf("\n\n\n\n\n\n\n\n");
  dos::console_write("hello\r\n", 7);
  const int last = platform::geometry(GetParam().adapter).text_rows - 1;
  const int cell = platform::geometry(GetParam().adapter).cell_height;
  std::pair<int, int> from{640, 0}, to{-1, 0};
  for (auto [x, y] : testing_support::lit_pixels()) {
    from.first = std::min(from.first, x);
    to.first = std::max(to.first, x);
    EXPECT_GE(y, (last - 1) * cell);  // on the row above the last, moved up by the CR LF
    EXPECT_LT(y, last * cell);
  }
  EXPECT_LT(from.first, 8);   // "h" in the first cell
  EXPECT_LT(to.first, 5 * 8);  // "o" in the fifth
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
      {"ab", 2, 0},      {"ab\r", 0, 0},    {"ab\n", 0, 1},      {"ab\b", 1, 0},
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

TEST_F(TeletypeCells, ACommandsBareLineFeedKeepsTheColumn) {
  dos::console_write("ab\n", 3);
  EXPECT_EQ(cursor_column(), 2);
  EXPECT_EQ(cursor_row(), 1);
}

TEST_F(TeletypeCells, ABelRingsTheBellOncePerWrite) {
  dos::printf("\a");
  for (const std::string bytes : {"x\a\ay", "\x1b]0;title\a"})  // a sequence's end is no bell
    dos::console_write(bytes.data(), bytes.size());
  EXPECT_EQ(testing_support::bells(), 2);
}

// The rows output uses, for the shell to put its next line below them.
TEST_F(TeletypeCells, OutputBottomIsBelowTheLowestRowUsed) {
  const struct {
    const char* what;
    int start_row;
    std::string bytes;
    int bottom;  // pixels, VGA rows of 16
  } cases[] = {
      {"nothing", 3, "", -1},
      {"only a bell and a sequence", 3, "\a\x1b[1m", -1},
      {"a line", 3, "one\r\n", 64},
      {"text with no line end", 3, "one", 64},
      {"Devanagari with no line end", 3, "\xe0\xa4\xa8\xe0\xa4\xae", 64},
      {"an empty line", 3, "\r\n", 64},
      {"two lines", 3, "one\r\ntwo\r\n", 80},
      {"a line longer than the row", 3, std::string(81, 'x'), 80},
      {"lines that scroll", 28, "a\r\nb\r\nc\r\nd\r\n", 480 - 16},
  };
  for (const auto& c : cases) {
    dos::place_output(c.start_row * 16);
    dos::watch_output();
    dos::console_write(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(dos::output_bottom(), c.bottom) << c.what;
  }
}

TEST_F(TeletypeCells, PlacingOutputPastTheLastRowScrolls) {
  bgi::setcolor(2);
  bgi::line(0, 100, 639, 100);
  const long scrolled = dos::console_scrolled();
  dos::place_output(479 + 2 * 16);  // two rows past the last
  EXPECT_EQ(cursor_row(), 29);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(platform::screen().framebuffer.get(5, 100 - 48), 2);
  EXPECT_EQ(dos::console_scrolled() - scrolled, 48);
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

// Runs of plain text take a shorter way through the teletype and the cells than single
// bytes do. The reference here writes byte by byte and draws every cell with put alone.
class CellByCell final : public platform::CellTarget {
 public:
  explicit CellByCell(platform::CellTarget& to) : to_(to) {}
  int columns() const override { return to_.columns(); }
  int rows() const override { return to_.rows(); }
  void put(int column, int row, char32_t code) override { to_.put(column, row, code); }
  void scroll_up() override { to_.scroll_up(); }

 private:
  platform::CellTarget& to_;
};

TEST(TeletypeRuns, AStreamWrittenWholeDrawsWhatItDrawsCellByCell) {
  const std::string long_line(200, 'x');
  const std::string streams[] = {
      "plain text\r\nsecond line\n",
      long_line + "\n" + long_line,                  // wraps twice, mid-run
      std::string(79, 'a') + "bc\tdef",              // the wrap falls inside the run
      "ab\x1b[1;31mred\x1b[0m\x1b]0;title\x07tail",  // sequences between runs
      "caf\xc3\xa9 \xe2\x82\xac \xff\xfe end\x7f!",  // UTF-8, stray bytes, DEL
      "x\x08\x08y\tz\rq" + std::string(30 * 81, 'w'),  // a scroll past the bottom
  };
  for (platform::Adapter adapter : {platform::Adapter::vga, platform::Adapter::ega}) {
    const platform::Geometry g = platform::geometry(adapter);
    for (const std::string& stream : streams) {
      platform::Framebuffer whole_fb, reference_fb;
      whole_fb.reset(g.width, g.height);
      reference_fb.reset(g.width, g.height);
      platform::GraphicsCells whole_cells(whole_fb), reference_cells(reference_fb);
      whole_cells.set_geometry(g);
      reference_cells.set_geometry(g);
      CellByCell cell_by_cell(reference_cells);
      platform::Teletype whole(whole_cells), reference(cell_by_cell);
      whole.write(stream.data(), stream.size());
      for (char c : stream) reference.write(&c, 1);
      SCOPED_TRACE(stream);
      EXPECT_EQ(whole_fb.linear(), reference_fb.linear());
      EXPECT_EQ(whole.column(), reference.column());
      EXPECT_EQ(whole.row(), reference.row());
    }
  }
}

}  // namespace
