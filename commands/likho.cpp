// LIKHO: writes a new text file from typed keys, one file line per screen line.
#include "commands/commands.h"
#include "glyph/glyph.h"
#include "glyph/joined.h"
#include "glyph/preedit.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"
#include "platform/dos/textfile.h"
#include "glyph/globals.h"
#include "platform/bgi/screen.h"
#include "shell/shell.h"

namespace cmd {

namespace {

constexpr int escape = 27, backspace = 8, enter = 13, extended = 0;
constexpr int line_end_x = 620;
constexpr int buf_room = 100;

constexpr int right_edge = 640;

// Unlike the PC, which stepped back one full advance whatever the glyph's own advance was
// (after vowel signs x went left of the line, and the text off the screen), Backspace clears
// the line's band and draws its first `count` keys again from the line's start, as the
// prompt's Backspace does.
void redraw_line(Context& c, std::int16_t start, const unsigned char* buf, unsigned count) {
  bgi::setcolor(0);
  for (int k = 0; static_cast<double>(k) <= 12.0 * size; ++k)
    bgi::line(start, *c.y + k, right_edge - 1, *c.y + k);
  platform::screen().memory.shadow.erase(start, *c.y, right_edge, *c.y + glyph::T(12.0) + 1);
  bgi::setcolor(static_cast<int>(clr));
  *c.x = start;
  drawkeys(c.x, c.y, buf, count);
}

}  // namespace

void likho(Context& c) {
  unsigned char buf[buf_room];
  fp1 = dos::fopen(c.arg(), "w+");
  if (!fp1) {
    drawfail(*c.x, *c.y);
    return;
  }
  bool lost = false;  // some text did not reach the disk
  unsigned cp = 0;
  std::int16_t start = *c.x;  // where the screen line begins
  // Ends the screen line: the codes typed on it become one line of the file.
  const auto end_line = [&] {
    if (cp > 0 && buf[cp - 1] == enter) buf[cp - 1] = 0;
    else buf[cp] = 0;
    cp = 0;
    nextline(c.x, c.y);
    start = *c.x;
    // Each finished line goes to the system at once: a crash loses at most the line typed.
    if (dos::fputs(reinterpret_cast<const char*>(buf), fp1) == EOF ||
        dos::fputc(10, fp1) == EOF || dos::fflush(fp1) == EOF)
      lost = true;
  };
  glyph::typing_at(*c.x, *c.y);
  int i = dos::getch();
  while (i != escape) {
    if (i == extended) {
      // Unlike the PC, an extended key is read whole and does nothing: its 0 would cut the
      // file line short.
      dos::getch();
    } else if (i == backspace) {
      if (cp > 0) redraw_line(c, start, buf, --cp);
    } else {
      // 99 codes fill buf: a 100th starts the next line (an Enter takes the terminator's
      // place and ends this one as always), so no key is lost.
      if (cp == buf_room - 1 && i != enter) end_line();
      buf[cp++] = static_cast<unsigned char>(i);
      drawtyped(c.x, c.y, buf, cp);
      if (*c.x >= line_end_x || i == enter) end_line();
    }
    glyph::typing_at(*c.x, *c.y);
    i = dos::getch();
  }
  buf[cp] = 0;
  if (dos::fputs(reinterpret_cast<const char*>(buf), fp1) == EOF) lost = true;
  if (dos::fclose(fp1) == EOF) lost = true;
  fp1 = nullptr;
  // Unlike the PC, a disk that did not take the text is reported.
  if (lost) drawfail(*c.x, *c.y);
}

}  // namespace cmd
