/*
 * Looks glyphs up by binary search in the font's code-sorted map.
 */
#include "platform/font.h"

#include <algorithm>

namespace platform {

const std::uint8_t* Font::glyph_for(char32_t code) const {
  const FontMapping* end = map + map_size;
  const FontMapping* it = std::lower_bound(
      map, end, code, [](const FontMapping& m, char32_t c) { return m.code < c; });
  if (it == end || it->code != code) return nullptr;
  // Glyph 3 of a 16-row font starts at byte 48.
  return bitmap + static_cast<long>(it->glyph) * height;
}

}  // namespace platform
