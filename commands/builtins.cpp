// BDLFEH, SAF, RNGBDL, FEH and ZHAP.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "glyph/glyph.h"
#include "glyph/joined.h"
#include "glyph/kept_lines.h"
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
constexpr std::size_t look_ahead = 4096;  // bytes of a file read before deciding it is UTF-8

// Draws keys with glyphs; where `latin` marks a byte, that byte is Latin text, drawn as
// itself in the font of the digits, with a glyph's full advance.
//
// Unlike the PC, whose lines went on past the right edge unseen (and, past 5,960 characters,
// wrapped round to the left over the start of the line), a key whose advance would cross the
// edge starts the next line, so no text of a file is hidden. A sign without advance stays on
// the letter it was typed after.
void show(Context& c, const std::string& keys, const std::string& latin) {
  const auto* key_bytes = reinterpret_cast<const std::uint8_t*>(keys.data());
  const bool joined = glyph::joined();
  for (std::size_t i = 0; i < keys.size();) {
    // The glyphs up to the end of the line, a Latin byte or the edge, at once.
    i += drawline(c.x, *c.y, key_bytes + i, latin.data() + i, keys.size() - i, right_edge);
    if (i == keys.size()) break;
    const char k = keys[i];
    const bool as_latin = latin[i] && !(k >= '0' && k <= '9');
    if (k != 10 && !as_latin && joined) {
      // Joined, drawline stops before a key only at the edge: its syllable starts the next line.
      nextline(c.x, c.y);
      continue;
    }
    ++i;
    if (k == 10) {
      nextline(c.x, c.y);
      continue;
    }
    if (as_latin && joined && std::ispunct(static_cast<unsigned char>(k))) {
      // The punctuation of Hindi text in the glyphs, standing on the line as the letters do
      // (the font's full stop would float at mid-height).
      const auto mark = static_cast<std::uint8_t>(k);
      if (*c.x + glyph::joined_width(&mark, 1) > right_edge) nextline(c.x, c.y);
      drawkeys(c.x, c.y, &mark, 1);
      continue;
    }
    const int advance = as_latin ? glyph::T(7.5) : glyph::advance(static_cast<std::uint8_t>(k));
    if (advance > 0 && *c.x + advance > right_edge) nextline(c.x, c.y);
    if (as_latin) {
      const char text[2] = {k, 0};
      bgi::outtextxy(*c.x, *c.y + 2, text);
      *c.x = static_cast<std::int16_t>(*c.x + advance);
    } else {
      drawchar(c.x, c.y, static_cast<std::uint8_t>(k));
    }
  }
}

// Joined, the keys of a syllable are laid out together: what a batch of a file ends with
// may still be joined by the next batch's first keys, so it waits for them.
void show_final(Context& c, std::string& keys, std::string& latin) {
  if (!glyph::joined()) {
    show(c, keys, latin);
    keys.clear();
    latin.clear();
    return;
  }
  const std::size_t ready = glyph::last_syllable_start(
      reinterpret_cast<const std::uint8_t*>(keys.data()), keys.size());
  show(c, keys.substr(0, ready), latin.substr(0, ready));
  keys.erase(0, ready);
  latin.erase(0, ready);
}

// Shows a text file with glyphs: a line feed advances the line, everything else is drawn.
// A file of UTF-8 Devanagari is shown as the keys that draw it and its Latin as Latin,
// decided on its first 4 KiB; any other file byte by byte. A break (Ctrl+Break) or the
// shell's stop ends the display within a few hundred bytes.
void filedisplay(Context& c, const char* name) {
  fp1 = dos::fopen(name, "r");
  if (!fp1) {
    drawfail(*c.x, *c.y);
    return;
  }
  // Drawn at the end where nothing can see it before then: most of a file scrolls off first.
  const glyph::KeptLines keeping;
  std::string head;
  int ch = 0;
  while (head.size() < look_ahead && (ch = dos::fgetc(fp1)) != -1)
    head.push_back(static_cast<char>(ch));
  platform::Utf8Keys decoder;
  decoder.look_ahead(head, ch == -1);
  // A few hundred bytes at a time are read, turned into keys and shown together.
  constexpr std::size_t batch = 512;
  std::string keys, latin;
  auto show_bytes = [&](std::string_view bytes) {
    decoder.put(bytes, keys, &latin);
    show_final(c, keys, latin);
  };
  auto stopping = [] { return platform::stop_requested() || platform::break_requested(); };
  bool stopped = false;
  for (std::size_t i = 0; i < head.size() && !stopped; i += batch)
    if (!(stopped = stopping())) show_bytes(std::string_view(head).substr(i, batch));
  if (!stopped && head.size() == look_ahead) {
    char bytes[batch];
    std::size_t got = 0;
    while (!stopping() && (got = dos::fread(bytes, 1, batch, fp1)) != 0)
      show_bytes(std::string_view(bytes, got));
  }
  decoder.finish(keys, &latin);
  show(c, keys, latin);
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
