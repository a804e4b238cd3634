// The prompt and key loop, and the line advance that every command shares.
#include <cstdint>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "glyph/glyph.h"
#include "glyph/preedit.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"
#include "platform/dos/drives.h"
#include "unicode/utf8_keys.h"
#include "glyph/globals.h"
#include "shell/shell.h"

namespace {

constexpr int line_room = 200;    // txt
constexpr int prompt_room = 150;  // urprompt
constexpr int enter = 13, escape = 27, backspace = 8, extended = 0;
constexpr int right_edge = 640;   // fixed, not the screen width the library reports
constexpr int typing_room = 30;   // typed characters a prompt always leaves room for

// The longest prompt that still leaves typing_room full advances before the right edge:
// 58 advances of 11 pixels fit in 640, so 28 characters.
int longest_prompt() { return right_edge / glyph::T(7.5) - typing_room; }

}  // namespace

// Unlike the PC, a prompt that would leave less than typing_room characters of the line
// shows the drive, "..." and the tail of the path, from a backslash where one falls in it,
// so that a deep directory can still be left.
void makeprompt(char* urprompt) {
  std::string cwd = dos::current_directory();
  if (cwd.empty()) cwd = "?:\\";
  // A directory named in UTF-8 Devanagari is shown as the keys that draw it (never more
  // bytes than the name), so its prompt looks like that of a folder named in keys.
  cwd = platform::display_keys(cwd);
  const std::size_t len = cwd.size();
  const std::size_t longest = static_cast<std::size_t>(longest_prompt());  // < prompt_room
  if (len + 2 <= longest) {
    std::memcpy(urprompt, cwd.c_str(), len + 1);
  } else {
    const std::size_t tail_room = longest - 3 - 3 - 2;  // "C:\", "...", "\>"
    const char* tail = cwd.c_str() + len - tail_room;
    if (const char* part = std::strchr(tail, '\\')) tail = part;
    std::memcpy(urprompt, cwd.c_str(), 3);
    std::memcpy(urprompt + 3, "...", 3);
    std::strcpy(urprompt + 6, tail);
  }
  std::strcat(urprompt, "\\>");
}

namespace {

// Draws urprompt at the cursor and moves x by the loop's own advance, one full advance a
// character, whatever drawchar moved.
void showprompt(std::int16_t* x, std::int16_t* y, const char* urprompt) {
  drawstr(*x, *y, reinterpret_cast<const unsigned char*>(urprompt));
  const std::size_t count = std::strlen(urprompt);
  for (std::size_t i = 0; i < count; ++i) *x = static_cast<std::int16_t>(*x + glyph::T(7.5));
}

// Clears the band of the line (every row a glyph of it may use) and draws the prompt and
// the first n keys again, from the prompt's own start.
void redrawline(std::int16_t* x, std::int16_t* y, std::int16_t start, const char* urprompt,
                const char* txt, int n) {
  bgi::setcolor(0);
  for (int k = 0; static_cast<double>(k) <= 12.0 * size; ++k)
    bgi::line(start, *y + k, right_edge - 1, *y + k);
  bgi::setcolor(static_cast<int>(clr));
  *x = start;
  showprompt(x, y, urprompt);
  for (int j = 0; j < n; ++j) drawchar(x, y, static_cast<std::uint8_t>(txt[j]));
}

// Runs the submitted line between its two line advances. Console output of the command
// starts on the first text row below the line it was typed on, wherever the first advance
// has scrolled that line to.
void submit(std::int16_t* x, std::int16_t* y, char* txt) {
  const int typed_bottom = *y + glyph::T(12.0) + 1;
  const long scrolled = dos::console_scrolled();
  nextline(x, y);
  dos::place_output(typed_bottom - static_cast<int>(dos::console_scrolled() - scrolled));
  execommand(x, y, txt);
  nextline(x, y);
}

}  // namespace

void promptloop(std::int16_t* x, std::int16_t* y) {
  char txt[line_room];
  char urprompt[prompt_room];
  int n = 0;
  txt[0] = 0;

  std::int16_t start = *x;  // where the prompt begins
  makeprompt(urprompt);
  showprompt(x, y, urprompt);
  glyph::typing_at(*x, *y);
  int i = dos::getch();
  while (i != escape) {
    // Unlike the PC: a full line waits for Enter and is never submitted by itself (x at the
    // right edge, or only the terminator's place left in txt).
    const bool full = *x >= right_edge || n == line_room - 1;
    if (i == extended) {
      dos::getch();  // the scan code: the key is read whole and does nothing
    } else if (i == backspace) {
      if (n > 0) redrawline(x, y, start, urprompt, txt, --n);
    } else if (full && i != enter) {
      dos::printf("\a");  // refused, stored nowhere
    } else {
      txt[n] = static_cast<char>(i);
      ++n;
      drawchar(x, y, static_cast<std::uint8_t>(i));
      if (i == enter) {
        txt[n - 1] = 0;
        n = 0;
        submit(x, y, txt);
        start = *x;
        makeprompt(urprompt);
        showprompt(x, y, urprompt);
      }
    }
    glyph::typing_at(*x, *y);
    i = dos::getch();
  }
}

void nextline(std::int16_t* x, std::int16_t* y) {
  *x = 0;
  *y = static_cast<std::int16_t>(*y + glyph::T(15.0));
  if (*y > bgi::getmaxy() - 20) {
    *y = static_cast<std::int16_t>(*y - glyph::T(24.0));
    // The console scrolls the picture: its line feeds on the last text row move everything.
    dos::gotoxy(78, 25);
    dos::printf("\n\n\n\n\n\n\n\n");
  }
}
