#pragma once
// A terminal emulator for tests: what a program wrote to its terminal, played into libvterm
// at a given size, read back as the text and colours of its cells.
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace testing_support {

class TerminalScreen {
 public:
  TerminalScreen(int columns, int rows);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void feed(std::string_view bytes);
  // Row `row` as UTF-8, each cell's characters in turn, a blank cell a space, with the
  // blanks at its end left off.
  std::string row(int row) const;
  // Every row, a line feed after each but the last; blank rows at the end left off.
  std::string text() const;
  // The colour of a cell's characters and its background, as 0xRRGGBB.
  unsigned ink(int column, int row) const;
  unsigned paper(int column, int row) const;
  int cursor_column() const;
  int cursor_row() const;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int columns_, rows_;
};

}  // namespace testing_support
