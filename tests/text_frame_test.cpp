// The screen as text for a terminal that draws it in its own cells: what the text shadow
// holds laid out in the console's cells, and the bytes that bring a terminal (libvterm here)
// from one frame to the next.
#include <gtest/gtest.h>

#include <string>

#include "glyph/glyph.h"
#include "glyph/preedit.h"
#include "platform/backend/typing.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "platform/dos/console.h"
#include "platform/terminal/text_frame.h"
#include "platform/terminal/text_painter.h"
#include "tests/support/shell_fixture.h"
#include "tests/support/vterm_screen.h"

namespace {

using platform::terminal::TextFrame;
using platform::terminal::TextPainter;
using testing_support::TerminalScreen;

// Row `row` of a frame as UTF-8, blanks as spaces, none at its end.
std::string row_text(const TextFrame& f, int row) {
  std::string s;
  for (int x = 0; x < f.columns; ++x) {
    const auto& c = f.at(x, row);
    if (!c.tail) s += c.text.empty() ? " " : c.text;
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void draw_keys(int x, int y, const char* keys) {
  std::int16_t cx = static_cast<std::int16_t>(x), cy = static_cast<std::int16_t>(y);
  drawstr(cx, cy, reinterpret_cast<const unsigned char*>(keys));
}

class TextOfTheScreen : public testing_support::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    draw_real_glyphs();
  }
  TextFrame frame() {
    TextFrame f;
    platform::terminal::make_text_frame(platform::screen(), f);
    return f;
  }
};

TEST_F(TextOfTheScreen, GlyphLinesAtTheirColumnOnTheRowOfTheirHeadline) {
  const struct {
    int x, y;
    const char* keys;
    int row;
    std::string text;  // what the row shows
  } cases[] = {
      {0, 0, "C:\\\\>KaM", 0, "\u091A:\\\\>\u0915\u093E\u092E"},
      // A syllable's signs with its letter, the vowel sign before it in the text order.
      {100, 44, "KiMe", 3, "            \u0915\u093F\u092E\u0947"},
      // Words apart: each at the column its pixels start in.
      {0, 88, "KML KML", 5, "\u0915\u092E\u0932  \u0915\u092E\u0932"},
      // Past the right edge: cut there, never into the next row.
      {600, 132, "KMLKMLKML", 8, std::string(75, ' ') + "\u0915\u092E\u0932\u0915\u092E"},
  };
  for (const auto& c : cases) draw_keys(c.x, c.y, c.keys);
  const TextFrame f = frame();
  ASSERT_EQ(f.columns, 80);
  ASSERT_EQ(f.rows, 30);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(row_text(f, c.row), c.text);
  }
  EXPECT_EQ(row_text(f, 9), "");  // nothing wrapped
}

TEST_F(TextOfTheScreen, ConsoleOutputAsPrintedInItsColoursAndTheCursorAtTheTypingPoint) {
  bgi::setcolor(14);
  draw_keys(0, 0, "KML");
  dos::place_output(22);
  dos::console_write("hello, world\r\n", 14);
  std::int16_t x = 0, y = 66;
  for (const char key : std::string("KM")) drawchar(&x, &y, static_cast<std::uint8_t>(key));
  glyph::typing_at(x, y);
  const TextFrame f = frame();
  EXPECT_EQ(row_text(f, 0), "\u0915\u092E\u0932");
  EXPECT_EQ(f.at(0, 0).ink, 14);
  EXPECT_EQ(f.at(0, 0).paper, 0);
  EXPECT_EQ(row_text(f, 2), "hello, world");
  EXPECT_EQ(f.at(0, 2).ink, platform::console_colour);
  EXPECT_EQ(row_text(f, 4), "\u0915\u092E");
  // Right behind the text of the run it stands against.
  EXPECT_TRUE(f.cursor);
  EXPECT_EQ(f.cursor_row, 4);
  EXPECT_EQ(f.cursor_column, 2);
  // Moved back into the line: on the letter it stands before, behind the text left of it.
  const std::int16_t line_start = 0;
  std::int16_t after_first = line_start, y2 = 110;
  drawchar(&after_first, &y2, 'K');
  std::int16_t x2 = after_first;
  for (const char key : std::string("iML")) drawchar(&x2, &y2, static_cast<std::uint8_t>(key));
  glyph::typing_at(after_first, y2);
  const TextFrame g = frame();
  EXPECT_EQ(row_text(g, 7), "\u0915\u093F\u092E\u0932");
  EXPECT_EQ(g.cursor_row, 7);
  EXPECT_EQ(g.cursor_column, 1);
  platform::clear_typing_point();
}

TEST(TextFrame, CharactersTakeTheCellsTerminalsGiveThem) {
  TextFrame f;
  f.reset(6, 1);
  // क ि (a cell each), े on the म before it, a wide character, cut at the edge.
  EXPECT_EQ(f.write(0, 0, "\u0915\u093F\u092E\u0947\u4E2D\u4E2D", 7, 0), 5);
  EXPECT_EQ(f.at(0, 0).text, "\u0915");
  EXPECT_EQ(f.at(1, 0).text, "\u093F");
  EXPECT_EQ(f.at(2, 0).text, "\u092E\u0947");
  EXPECT_EQ(f.at(3, 0).text, "\u4E2D");
  EXPECT_TRUE(f.at(4, 0).tail);
  EXPECT_EQ(f.at(5, 0).text, "");
  // Half of the wide one written over: the other half goes.
  f.write(4, 0, "a", 7, 0);
  EXPECT_EQ(f.at(3, 0).text, "");
  // Controls show as "?"; the chart's variation selectors as nothing.
  f.write(0, 0, "\x1b\u0926\uFE01", 7, 0);
  EXPECT_EQ(f.at(0, 0).text, "?");
  EXPECT_EQ(f.at(1, 0).text, "\u0926");
}

TextFrame filled(int columns, int rows) {
  TextFrame f;
  f.reset(columns, rows);
  for (int r = 0; r < rows; ++r) f.write(0, r, "row " + std::to_string(r), 7, 0);
  return f;
}

TEST(TextPainter, ATerminalShowsTheFrameAndGetsOnlyTheCellsThatChanged) {
  TextPainter painter;
  painter.resize({80, 30});
  TerminalScreen term(80, 30);
  TextFrame f = filled(80, 30);
  f.write(10, 5, "\u0915\u092E\u0932", 2, 0);
  std::string out;
  painter.paint(f, out);
  term.feed(out);
  EXPECT_EQ(term.row(5), "row 5     \u0915\u092E\u0932");
  EXPECT_EQ(term.ink(10, 5), 0x00AA00u);
  EXPECT_EQ(term.paper(10, 5), 0x000000u);
  out.clear();
  painter.paint(f, out);
  EXPECT_EQ(out, "");  // nothing changed
  f.write(13, 5, "a", 14, 1);
  painter.paint(f, out);
  term.feed(out);
  EXPECT_LT(out.size(), 60u);
  EXPECT_EQ(term.row(5), "row 5     \u0915\u092E\u0932a");
  EXPECT_EQ(term.ink(13, 5), 0xFFFF55u);
  EXPECT_EQ(term.paper(13, 5), 0x0000AAu);
  EXPECT_EQ(term.row(6), "row 6");
}

TEST(TextPainter, ASmallTerminalShowsTheRowsAroundTheCursorMovingOnlyWhenItLeavesThem) {
  TextPainter painter;
  painter.resize({80, 24});
  TerminalScreen term(80, 24);
  TextFrame f = filled(80, 30);
  const struct {
    int cursor_row;
    int top;  // the frame's row at the terminal's top
  } steps[] = {{0, 0}, {23, 0}, {24, 1}, {29, 6}, {10, 6}, {3, 3}, {25, 3}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.cursor_row);
    f.cursor = true;
    f.cursor_row = s.cursor_row;
    f.cursor_column = 4;
    std::string out;
    painter.paint(f, out);
    term.feed(out);
    EXPECT_EQ(painter.top(), s.top);
    EXPECT_EQ(term.row(0), "row " + std::to_string(s.top));
    EXPECT_EQ(term.row(23), "row " + std::to_string(s.top + 23));
    EXPECT_EQ(term.cursor_row(), s.cursor_row - s.top);
    EXPECT_EQ(term.cursor_column(), 4);
  }
}

TEST(TextPainter, AnySizeOfTerminalGetsNothingBeyondItsCells) {
  const struct {
    int columns, rows;
  } sizes[] = {{80, 24}, {100, 30}, {1, 1}, {10000, 10000}, {40, 10}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    TextPainter painter;
    painter.resize({size.columns, size.rows});
    TextFrame f = filled(80, 30);
    // A wide character cut by the terminal's edge, and text to the screen's last column.
    f.write(0, 0, std::string(39, 'x') + "\u4E2D", 7, 0);
    f.write(70, 29, "0123456789", 7, 0);
    f.cursor = true;
    f.cursor_row = 29;
    f.cursor_column = 79;
    std::string out;
    painter.paint(f, out);
    const int columns = std::min(size.columns, 300), rows = std::min(size.rows, 100);
    TerminalScreen term(columns, rows);
    term.feed(out);
    const int shown = std::min(rows, 30);
    // The last row shown is the cursor's, whole, and nothing scrolled it away.
    const std::string last = term.row(shown - 1);
    if (size.columns >= 80) EXPECT_EQ(last, "row 29" + std::string(64, ' ') + "0123456789");
    if (size.rows < 30) EXPECT_EQ(painter.top(), 30 - size.rows);
    if (size.columns == 40 && size.rows > 1) EXPECT_EQ(term.row(0), "");  // the cut wide one
    EXPECT_EQ(term.cursor_row(), shown - 1);
    EXPECT_EQ(term.cursor_column(), std::min(columns, 80) - 1);
  }
}

}  // namespace
