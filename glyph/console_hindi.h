#pragma once
// Devanagari in a command's output, drawn with the shell's own glyphs in console cells.

namespace glyph {

// From now on the console in graphics mode draws Devanagari with the glyphs of `fp`.
void show_devanagari_output();

}  // namespace glyph
