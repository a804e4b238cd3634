// Composition of typed characters: the vowel keys become signs placed against the glyph
// before them; everything else is its own glyph with a full advance.
#include "glyph/glyph.h"
#include "platform/bgi/screen.h"

using glyph::T;

namespace {

inline std::int16_t at(int base, int offset) { return static_cast<std::int16_t>(base + offset); }

// Looked up once: every glyph drawn is told to it.
platform::TextShadow& the_shadow = platform::screen().memory.shadow;

}  // namespace

void drawchar(std::int16_t* xx, std::int16_t* yy, std::uint8_t lchr) {
  const std::int16_t kx = *xx, ky = *yy;
  switch (lchr) {
    case 'a':
      drawsingle(kx, ky, 'a');
      break;
    case 'I':
      drawsingle(kx, ky, 'a');
      drawsingle(at(kx, -T(7.5, 0.25)), at(ky, -T(8.0)), 'I');
      break;
    case 'i':
      drawsingle(kx, ky, 'a');
      drawsingle(at(kx, -T(7.5, 0.75)), at(ky, -T(8.0)), 'I');
      break;
    case 'O':
    case 'o':  // the sign of "O" is glyph "E", that of "o" glyph "e": the key's code minus 10
      drawsingle(kx, ky, 'a');
      drawsingle(at(kx, -T(6.0)), at(ky, -T(8.0)), static_cast<std::uint8_t>(lchr - 10));
      break;
    case 'E':
    case 'e':
      drawsingle(at(kx, -T(9.9)), at(ky, -T(8.0)), lchr);
      break;
    case 'u':
      drawsingle(at(kx, -T(7.8)), at(ky, T(3.8)), 'u');
      break;
    case 'U':
      drawsingle(at(kx, -T(5.0)), at(ky, T(3.8)), 'U');
      break;
    default:
      drawsingle(kx, ky, lchr);
      break;
  }
  const int advance = glyph::advance(lchr);
  // What is drawn where, for copying it out as text.
  the_shadow.glyph(kx, ky, advance, T(15.0), lchr);
  *xx = at(*xx, advance);
}

void drawstr(std::int16_t x, std::int16_t y, const unsigned char* buf) {
  for (; *buf; ++buf) drawchar(&x, &y, *buf);
}
