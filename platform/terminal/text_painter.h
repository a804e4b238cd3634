#pragma once
// The screen's text sent to a terminal that draws it in its own cells: after the first frame
// only the cells that changed, in the colours the terminal has, and the terminal's own
// cursor where the shell's stands. A terminal smaller than the screen shows the part round
// the cursor, which moves only when the cursor leaves it; nothing is ever written past the
// terminal's last column, so nothing wraps or scrolls.
#include <string>
#include <vector>

#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_layout.h"
#include "platform/terminal/text_frame.h"

namespace platform::terminal {

class TextPainter {
 public:
  explicit TextPainter(Capabilities caps = {}) : caps_(caps) {}

  // A new terminal size: the next frame is drawn whole, on a cleared screen.
  void resize(const TermSize& size);
  // The next frame is drawn whole (the terminal's screen was disturbed).
  void invalidate() { cleared_ = false; }

  // Appends to `out` the bytes that bring the terminal from the frame painted last to this
  // one; nothing when nothing changed.
  void paint(const TextFrame& frame, std::string& out);

  // The first column and row of the frame that the terminal shows.
  int left() const { return left_; }
  int top() const { return top_; }

 private:
  void set_pen(const TextCell& cell, std::string& out);

  Capabilities caps_;
  TermSize size_;
  bool cleared_ = false;
  std::vector<TextCell> shown_;  // what the terminal's cells show, shown_columns_ a row
  int shown_columns_ = 0, shown_rows_ = 0;
  int frame_columns_ = 0, frame_rows_ = 0;
  int left_ = 0, top_ = 0;
  bool pen_known_ = false;
  int ink_ = -1, paper_ = -1;
  bool cursor_shown_ = false;  // hidden as the terminal is taken over
  bool cursor_known_ = true;
  int cursor_x_ = -1, cursor_y_ = -1;  // in the terminal's cells
};

}  // namespace platform::terminal
