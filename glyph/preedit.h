#pragma once
// An input method's pending syllable, shown by the window at the typing point in the
// shell's glyphs, and the typing point itself, set by the loops that read typed keys.
#include <cstdint>

namespace glyph {

// From now on the window draws an input method's pre-edit with the glyphs of `fp`.
void show_preedit();
// The next typed glyph goes at (x, y): the pre-edit shows there while a key is awaited.
void typing_at(std::int16_t x, std::int16_t y);

}  // namespace glyph
