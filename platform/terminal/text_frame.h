#pragma once
// The screen as text in cells, for a terminal that draws it with its own font: what the text
// shadow says each part of the picture shows, laid out in the screen's console cells (8
// pixels wide, a console row high). Made on the shell's thread, which owns the screen; the
// drawing thread only sends it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
struct Screen;
}

namespace platform::terminal {

// One cell: a character with the marks that go on it (empty: a blank), in two of the
// screen's 16 colours. The right half of a wide character holds nothing and `tail`.
struct TextCell {
  std::string text;
  std::uint8_t ink = 7, paper = 0;
  bool tail = false;
  bool operator==(const TextCell&) const = default;
};

struct TextFrame {
  int columns = 0, rows = 0;
  std::vector<TextCell> cells;  // row by row
  bool cursor = false;          // the shell's cursor shows, at (cursor_column, cursor_row)
  int cursor_column = 0, cursor_row = 0;

  void reset(int columns, int rows);
  TextCell& at(int column, int row) { return cells[static_cast<std::size_t>(row) * columns + column]; }
  const TextCell& at(int column, int row) const {
    return cells[static_cast<std::size_t>(row) * columns + column];
  }
  // Writes `utf8` from `column` of `row`, one cell for each character the terminal gives a
  // cell (two for a wide one), the marks that take none with the character before; what
  // passes the right edge is cut off. Gives the column after the last cell written.
  int write(int column, int row, std::string_view utf8, std::uint8_t ink, std::uint8_t paper);
};

// How many cells a terminal gives the character `c`: 0 for a mark drawn on the one before
// (Devanagari's vowel signs below and above, the virama, joiners), 2 for a wide one, else 1.
int cell_width(char32_t c);

// The screen `s` as it shows now (the scrollback view when it is scrolled back): in
// graphics, the shell's glyph lines as Unicode (through the key chart's converter), each run
// of touching glyphs at the column its pixels start in, on the row of its headline, and the
// console's cells as they were printed; in text mode the 80x25 text screen. The colours are
// those of the pixels under each; the cursor is where the shell types next, or the console's.
void make_text_frame(const Screen& s, TextFrame& out);

}  // namespace platform::terminal
