#pragma once
// Devanagari in console cells drawn with the shell's own glyphs: the console's own output, and
// a command's output where Noto Sans Devanagari is not installed.

namespace glyph {

// From now on the console in graphics mode draws Devanagari with the glyphs of `fp`.
void show_devanagari_output();

}  // namespace glyph
