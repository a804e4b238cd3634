// The prompt and key loop, and the line advance that every command shares.
#include <cstdint>
#include <cstring>

#include "commands/commands.h"
#include "glyph/glyph.h"
#include "platform/bgi.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "shell/globals.h"
#include "shell/shell.h"

namespace {

constexpr int line_room = 200;    // txt
constexpr int prompt_room = 150;  // urprompt
constexpr int enter = 13, escape = 27;
constexpr int right_edge = 640;   // fixed, not the screen width the library reports

// Fills urprompt with the current directory and "\>". getcwd refuses a directory too long
// for the prompt; the prompt then keeps the drive and as much of the end of the path as fits.
void makeprompt(char* urprompt) {
  if (!dos::getcwd(urprompt, prompt_room)) {
    char whole[4096];
    if (dos::getcwd(whole, sizeof whole)) {
      const std::size_t len = std::strlen(whole);
      const std::size_t tail = prompt_room - 3 - 6;  // "C:\..." and "\>" and the terminator
      std::memcpy(urprompt, whole, 3);
      std::memcpy(urprompt + 3, "...", 3);
      std::memcpy(urprompt + 6, whole + len - tail, tail + 1);
    } else {
      std::strcpy(urprompt, "?:\\");
    }
  }
  std::strcat(urprompt, "\\>");
}

void drawprompt(std::int16_t* x, std::int16_t* y, char* urprompt) {
  makeprompt(urprompt);
  drawstr(*x, *y, reinterpret_cast<const unsigned char*>(urprompt));
  // The loop's own advance, one full advance a character, whatever drawchar moved.
  const std::size_t count = std::strlen(urprompt);
  for (std::size_t i = 0; i < count; ++i) *x = static_cast<std::int16_t>(*x + glyph::T(7.5));
}

}  // namespace

void promptloop(std::int16_t* x, std::int16_t* y) {
  char txt[line_room];
  char urprompt[prompt_room];
  int n = 0;
  txt[0] = 0;

  drawprompt(x, y, urprompt);
  int i = dos::getch();
  while (i != escape) {
    txt[n] = static_cast<char>(i);
    ++n;
    drawchar(x, y, static_cast<std::uint8_t>(i));
    // A line of keys that move x by nothing could fill txt: it is submitted when only the
    // terminator's place is left, so no key is lost and none is stored past the buffer.
    if (*x >= right_edge || i == enter || n == line_room - 1) {
      if (i == enter) txt[n - 1] = 0;
      else txt[n] = 0;
      n = 0;
      nextline(x, y);
      execommand(x, y, txt);
      nextline(x, y);
      drawprompt(x, y, urprompt);
    }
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
