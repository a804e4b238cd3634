// BDLFEH, SAF, RNGBDL, FEH and ZHAP.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "glyph/glyph.h"
#include "platform/bgi/bgi.h"
#include "platform/backend/stop.h"
#include "platform/dos/textfile.h"
#include "unicode/utf8_keys.h"
#include "glyph/globals.h"
#include "shell/shell.h"

namespace cmd {

namespace {

// A decimal number as atol reads it: blanks, an optional sign, digits up to the first
// non-digit; no digits read as 0. Out-of-range numbers saturate instead of wrapping, so a
// huge number can never come out as a valid colour.
long read_number(const char* s) {
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  long long n = 0;
  for (; std::isdigit(static_cast<unsigned char>(*s)); ++s)
    if (n <= INT_MAX) n = n * 10 + (*s - '0');
  if (negative) n = -n;
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<long>(n);
}

constexpr int right_edge = 640;

// Unlike the PC, whose lines went on past the right edge unseen (and, past 5,960 characters,
// wrapped round to the left over the start of the line), a key whose advance would cross the
// edge starts the next line, so no text of a file is hidden. A sign without advance stays on
// the letter it was typed after.
void show(Context& c, const std::string& keys) {
  for (const char k : keys) {
    const auto key = static_cast<std::uint8_t>(k);
    if (k == 10) {
      nextline(c.x, c.y);
      continue;
    }
    if (const int advance = glyph::advance(key); advance > 0 && *c.x + advance > right_edge)
      nextline(c.x, c.y);
    drawchar(c.x, c.y, key);
  }
}

// Shows a text file with glyphs: a line feed advances the line, everything else is drawn.
// A file of UTF-8 Devanagari is shown as the keys that draw it; any other file byte by byte.
// A break (Ctrl+Break) or the shell's stop ends the display at the next byte.
void filedisplay(Context& c, const char* name) {
  fp1 = dos::fopen(name, "r");
  if (!fp1) {
    drawfail(*c.x, *c.y);
    return;
  }
  platform::Utf8Keys decoder;
  std::string keys;
  for (int ch; !platform::stop_requested() && !platform::break_requested() &&
               (ch = dos::fgetc(fp1)) != -1;) {
    keys.clear();
    decoder.put(static_cast<unsigned char>(ch), keys);
    show(c, keys);
  }
  keys.clear();
  decoder.finish(keys);
  show(c, keys);
  dos::fclose(fp1);
  fp1 = nullptr;
}

}  // namespace

void bdlfeh(Context& c) { dos::chdir(c.arg()); }

void saf(Context& c) {
  *c.y = 0;
  bgi::cleardevice();
}

void rngbdl(Context& c) {
  if (!c.has_arg()) return;  // no number: nothing changes
  const long n = read_number(c.arg());
  if (n >= 1 && n <= 15) {
    bgi::setcolor(static_cast<int>(n));
    clr = static_cast<float>(n);
  }
}

void feh(Context& c) {
  const platform::DisplayScope showing;
  const char* arg = c.has_arg() ? c.arg() : nullptr;
  // The line buffer keeps the listing command, as DOS would have run it.
  if (!listing_command(arg, c.txt, line_room) || !write_listing(arg)) {
    drawfail(*c.x, *c.y);
    return;
  }
  filedisplay(c, "urdir");
}

void zhap(Context& c) {
  const platform::DisplayScope showing;
  if (!c.has_arg()) {
    drawfail(*c.x, *c.y);  // no file named: reported like a file that cannot be opened
    return;
  }
  filedisplay(c, c.arg());
}

}  // namespace cmd
