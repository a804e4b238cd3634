#pragma once
// How a key is drawn: the glyphs it is made of, each at an offset from the cursor, and the
// advance. The vowel keys draw the stem of aa and a sign on it, or a sign alone, placed
// against the glyph before; every other key is its own glyph. Worked out once per `size`.
#include <array>
#include <bit>
#include <cstdint>

#include "glyph/glyph.h"

namespace glyph {

struct Part {
  int dx, dy;          // from the cursor; the sum is taken modulo 2^16, as the PC's was
  std::uint8_t code;    // the glyph drawn
};

struct Composition {
  std::uint8_t count;  // parts used, 1 or 2
  std::array<Part, 2> parts;
  int advance;  // as glyph::advance
};

struct Compositions {
  std::uint32_t for_size = 0;  // size's bits; 0 (size 0.0) is worked out like any other
  bool valid = false;
  std::array<Composition, 256> keys{};
};
inline Compositions compositions_now;

void work_out_compositions(Compositions& table);

// The table for the current `size`.
inline const std::array<Composition, 256>& compositions() {
  Compositions& table = compositions_now;
  if (!table.valid || table.for_size != std::bit_cast<std::uint32_t>(size)) [[unlikely]]
    work_out_compositions(table);
  return table.keys;
}

}  // namespace glyph
