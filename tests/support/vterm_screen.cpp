/*
 * Plays terminal output into libvterm and reads the resulting cells back as text, colours and
 * cursor position. Bytes enter through feed, and the readers query the emulator afresh on each
 * call, so they show the state after the latest feed.
 */
#include "tests/support/vterm_screen.h"

#include <vterm.h>

#include "unicode/convert.h"

namespace testing_support {

TerminalScreen::TerminalScreen(int columns, int rows)
    : vt_(vterm_new(rows, columns)), columns_(columns), rows_(rows) {
  // UTF-8 decoding must be on before bytes arrive, and libvterm wants the screen reset before use.
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

// The screen belongs to the VTerm and is freed with it.
TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

void TerminalScreen::feed(std::string_view bytes) {
  // libvterm keeps its parser state, so a sequence may be split between calls.
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string TerminalScreen::row(int row) const {
  std::u32string line;
  for (int column = 0; column < columns_;) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, {row, column}, &cell);
    if (cell.chars[0] == 0) line += U' ';
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
      line += static_cast<char32_t>(cell.chars[i]);
    // A double-width character at column 0 moves on to column 2, skipping its second cell; the
    // fallback of 1 guarantees progress.
    column += cell.width > 0 ? cell.width : 1;
  }
  while (!line.empty() && line.back() == U' ') line.pop_back();
  return ztext::utf8_encode(line);
}

std::string TerminalScreen::text() const {
  std::string all;
  // Remains -1 on a blank screen, giving empty text; blank rows between filled ones are kept.
  int last = -1;
  for (int r = 0; r < rows_; ++r)
    if (!row(r).empty()) last = r;
  for (int r = 0; r <= last; ++r) {
    if (r > 0) all += '\n';
    all += row(r);
  }
  return all;
}

namespace {

// Takes the colour by value because the conversion rewrites it, turning palette entries into RGB.
// Red 170 alone gives 0xAA0000.
unsigned rgb(VTermScreen* screen, VTermColor c) {
  vterm_screen_convert_color_to_rgb(screen, &c);
  return static_cast<unsigned>(c.rgb.red) << 16 | static_cast<unsigned>(c.rgb.green) << 8 | c.rgb.blue;
}

}  // namespace

unsigned TerminalScreen::ink(int column, int row) const {
  VTermScreenCell cell{};
  // VTermPos puts the row first, the reverse of these parameters.
  vterm_screen_get_cell(screen_, {row, column}, &cell);
  return rgb(screen_, cell.fg);
}

unsigned TerminalScreen::paper(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, {row, column}, &cell);
  return rgb(screen_, cell.bg);
}

// Counted from 0, and read from the state layer.
int TerminalScreen::cursor_column() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

int TerminalScreen::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

}  // namespace testing_support
