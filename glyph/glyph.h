#pragma once
// The glyph renderer: every character the shell shows in graphics mode is drawn here, as
// strokes read from the glyph file `fp`, scaled by `size`.
#include <cstddef>
#include <cstdint>

#include "glyph/globals.h"

// Draws the glyph of `lchr` with its origin (grid point 30,30) at screen pixel (kx, ky).
// Rewinds `fp` and scans every record of it; digits are drawn as 8x8 text instead.
void drawsingle(std::int16_t kx, std::int16_t ky, std::uint8_t lchr);
// Draws `lchr` at the cursor, vowel keys as signs against the glyph before, and adds the
// advance (full, half or none) to *xx. *yy is never written.
void drawchar(std::int16_t* xx, std::int16_t* yy, std::uint8_t lchr);
// Draws keys[0..n) from the cursor as drawchar does, one after another on one screen line,
// and returns how many it drew: it stops before a line feed, before a byte that `latin`
// (when given) marks as Latin text (a digit is drawn as its key all the same, its glyph
// being the font's digit), and before a key whose advance would take *xx past right_edge.
// What drawchar redoes for every glyph (the rewind, the index, the rasters) is done once.
std::size_t drawline(std::int16_t* xx, std::int16_t y, const std::uint8_t* keys,
                     const char* latin, std::size_t n, int right_edge);
// Draws a NUL-terminated string from (x, y) through drawchar; the caller's cursor stays.
void drawstr(std::int16_t x, std::int16_t y, const unsigned char* buf);

namespace glyph {

// Scaled integers: size x c (x f), multiplied left to right in double from the float
// `size`, truncated toward zero once at the end (T(7.5, 0.25) is 2 at size 1.5, not 2.75).
inline int T(double c) { return static_cast<int>(static_cast<double>(size) * c); }
inline int T(double c, double f) { return static_cast<int>(static_cast<double>(size) * c * f); }

// The two advances, worked out again only when `size` changes.
struct Advances {
  float for_size = 0;
  int full = 0, half = 0;
};
inline Advances advances;

// What drawchar adds to x for `lchr`: half an advance for the keys that draw the stem of aa,
// nothing for the signs placed on the glyph before, a full advance for everything else.
// Inline: it is asked twice for every key ZHAP shows.
inline int advance(std::uint8_t lchr) {
  if (size != advances.for_size) [[unlikely]]
    advances = {size, T(7.5), T(7.5, 0.5)};
  switch (lchr) {
    case 'a': case 'I': case 'i': case 'O': case 'o':
      return advances.half;
    case 'E': case 'e': case 'u': case 'U':
      return 0;
    default:
      return advances.full;
  }
}

}  // namespace glyph
