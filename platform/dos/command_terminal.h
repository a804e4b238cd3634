#pragma once
// The terminal that a command run by `system` prints to, in graphics mode: libvterm emulates
// an xterm (TERM=xterm-256color) of 80 columns by the console's rows, and its cells are drawn
// onto the graphics screen, row for row on the console's text rows.
//
// Plain output goes on from the console's text cursor and scrolls the whole picture (the
// shell's glyph lines with it) as the teletype's line feeds do. A full-screen program takes
// the screen on the alternate screen and, when it leaves it, the picture comes back as it
// was. Colours: the 16 of the palette; 256-colour and direct colour become the nearest of
// them; bold is the bright half, reverse swaps, underline is the cell's last pixel row.
// Devanagari is drawn a run of cells at a time, as wide as its columns (wcwidth) are.
// libvterm's state layer writes the terminal's own cells (terminal_cells.h); its screen
// layer, which moved all of its cells on every line feed, is not used.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/program_input.h"

namespace platform {
class GraphicsCells;
}

namespace dos {

class CommandTerminal {
 public:
  // A terminal over the graphics screen, its cursor where the console's text cursor is.
  CommandTerminal();
  ~CommandTerminal();
  CommandTerminal(const CommandTerminal&) = delete;
  CommandTerminal& operator=(const CommandTerminal&) = delete;

  int columns() const;
  int rows() const;

  // What the command printed. It is drawn when something looks at the picture or its text
  // (the framebuffer and the text shadow ask for it): a present, the screenshot, the
  // scrollback, a copy; what scrolls away before then is never drawn.
  void write(const char* data, std::size_t size);
  // A key as getch gives it, an extended key as 0 and then its scan code: what the terminal
  // sends for it (arrows and function keys as xterm's sequences, Backspace as DEL) joins
  // the reply.
  void key(int code);
  // What was typed, clicked or pasted, with its modifiers, as xterm sends it (typed_input.h);
  // joins the reply like a key.
  void input(const platform::ProgramInput& in);
  // The command asked for mouse reports (xterm's 1000, 1002 or 1003).
  bool wants_mouse() const;
  // Bytes for the command's side: typed keys and answers to its queries. Empties it.
  std::string take_reply();
  // Whether the queries in what the command prints get an answer (at first they do). One
  // the command does not read would wait in its input and be read later as typed.
  void answer_queries(bool answer);
  // Shows or hides the text cursor (in a window, while the command runs).
  void show_cursor(bool shown);

  // The command has ended: an alternate screen it left up is taken down, the cursor hidden,
  // and the console's text cursor goes where the terminal's is. Gives the lowest text row
  // the output used (its last row that holds text, or the row above the cursor when it
  // stands at column 1), or `nothing` when the command printed nothing at all.
  static constexpr int nothing = -1000000;
  int finish();

  // Times the whole picture scrolled up one text row.
  std::uint64_t scrolls() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// What the command was typed and did not read, back as getch gives it for the prompt: text
// (Devanagari as its keys), Enter (CR, or the line feed the line discipline made of it) and
// Backspace (DEL or BS). Nothing else comes back: an Escape or any other key typed during
// a command never ends or changes the shell.
std::vector<int> keys_from_terminal(const std::string& bytes);

}  // namespace dos
