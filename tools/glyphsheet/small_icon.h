#pragma once
// The icon at the small sizes of a menu or a panel (16 and 24 pixels), drawn for its size
// rather than scaled down from the SVG, where the strokes blur into grey: the glyph's
// strokes on the pixel grid, each a whole number of pixels thick, in the shell's yellow
// inside an edge one pixel wide, on a transparent ground.
#include <string>
#include <vector>

#include "glyph/lang.h"

namespace glyphsheet {

// `size` x `size` RGBA pixels of the glyph of `code`; empty when it has no strokes.
std::vector<unsigned char> small_icon(const std::vector<lang>& records, unsigned char code, int size);

// The pixels as a PNG; false when it cannot be written.
bool write_rgba_png(const std::string& path, const std::vector<unsigned char>& rgba, int size);

}  // namespace glyphsheet
