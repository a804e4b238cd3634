#include "platform/bgi/font.h"

#include <algorithm>

namespace platform {

namespace {
// Rows of a blank cell, taller than any console font.
constexpr std::uint8_t blank_glyph[64] = {};
}  // namespace

const std::uint8_t* Font::glyph_for(char32_t code) const {
  const FontMapping* end = map + map_size;
  const FontMapping* it = std::lower_bound(
      map, end, code, [](const FontMapping& m, char32_t c) { return m.code < c; });
  if (it == end || it->code != code) return nullptr;
  return bitmap + static_cast<long>(it->glyph) * height;
}

GlyphCache::GlyphCache(const Font& font) : font_(&font) {
  unknown_ = font.glyph_for(U'?');
  if (!unknown_) unknown_ = blank_glyph;
  for (std::size_t code = 0; code < low_.size(); ++code)
    low_[code] = lookup(static_cast<char32_t>(code));
}

const std::uint8_t* GlyphCache::lookup(char32_t code) const {
  if (!font_) return blank_glyph;
  const std::uint8_t* glyph = font_->glyph_for(code);
  return glyph ? glyph : unknown_;
}

}  // namespace platform
