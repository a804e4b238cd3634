// Composition of typed characters: the vowel keys become signs placed against the glyph
// before them; everything else is its own glyph with a full advance.
#include <cstring>

#include "glyph/composition.h"
#include "glyph/glyph.h"
#include "glyph/joined.h"
#include "platform/bgi/screen.h"

using glyph::T;

namespace {

inline std::int16_t at(int base, int offset) { return static_cast<std::int16_t>(base + offset); }

// Looked up once: every glyph drawn is told to it.
platform::TextShadow& the_shadow = platform::screen().memory.shadow;

}  // namespace

namespace glyph {

void work_out_compositions(Compositions& table) {
  // Runs kept to draw use the table of their size: they are drawn before it changes.
  if (table.valid) platform::screen().framebuffer.settle();
  for (int code = 0; code < 256; ++code) {
    const auto k = static_cast<std::uint8_t>(code);
    Composition& c = table.keys[code];
    const Part stem{0, 0, 'a'};
    switch (k) {
      case 'a':
        c = {1, {stem}, 0};
        break;
      case 'I':
        c = {2, {stem, Part{-T(7.5, 0.25), -T(8.0), 'I'}}, 0};
        break;
      case 'i':
        c = {2, {stem, Part{-T(7.5, 0.75), -T(8.0), 'I'}}, 0};
        break;
      case 'O':
      case 'o':  // the sign of "O" is glyph "E", that of "o" glyph "e": the key's code minus 10
        c = {2, {stem, Part{-T(6.0), -T(8.0), static_cast<std::uint8_t>(k - 10)}}, 0};
        break;
      case 'E':
      case 'e':
        c = {1, {Part{-T(9.9), -T(8.0), k}}, 0};
        break;
      case 'u':
        c = {1, {Part{-T(7.8), T(3.8), 'u'}}, 0};
        break;
      case 'U':
        c = {1, {Part{-T(5.0), T(3.8), 'U'}}, 0};
        break;
      default:
        // The glyphs of the joined composition are drawn by no key of their own: such a
        // byte in a file draws nothing, as it did before they were there (code 13 is a glyph
        // no glyph file can hold).
        c = {1, {Part{0, 0, is_joined_glyph(k) ? std::uint8_t{13} : k}}, 0};
        break;
    }
    c.advance = advance(k);
  }
  table.for_size = std::bit_cast<std::uint32_t>(size);
  table.valid = true;
}

}  // namespace glyph

void drawchar(std::int16_t* xx, std::int16_t* yy, std::uint8_t lchr) {
  const std::int16_t kx = *xx, ky = *yy;
  const glyph::Composition& c = glyph::compositions()[lchr];
  for (std::uint8_t i = 0; i < c.count; ++i) {
    const glyph::Part& p = c.parts[i];
    drawsingle(at(kx, p.dx), at(ky, p.dy), p.code);
  }
  // What is drawn where, for copying it out as text.
  the_shadow.glyph(kx, ky, c.advance, T(15.0), lchr);
  *xx = at(*xx, c.advance);
}

void drawstr(std::int16_t x, std::int16_t y, const unsigned char* buf) {
  if (glyph::joined()) {
    drawkeys(&x, &y, buf, std::strlen(reinterpret_cast<const char*>(buf)));
    return;
  }
  for (; *buf; ++buf) drawchar(&x, &y, *buf);
}
