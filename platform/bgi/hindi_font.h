#pragma once
// Devanagari from outside (a command's output) drawn as a terminal draws it: Noto Sans
// Devanagari (Debian's fonts-noto-core), shaped by HarfBuzz so that conjuncts and signs sit
// as the font places them, rasterised by FreeType anti-aliased into console cells, the
// edges in a darker step of the text's colour.
#include <cstdint>
#include <string_view>

#include "platform/bgi/framebuffer.h"

namespace platform {

// Where the font is looked for.
inline constexpr const char* hindi_font_file =
    "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";

class HindiFont {
 public:
  // The font for console rows `cell_height` pixels high (16 on VGA, 14 on EGA), loaded at the
  // first call; nullptr when the font file cannot be read, and then for the rest of the run.
  static HindiFont* for_rows(int cell_height);

  // Where `text` drawn at the font's own spacing reaches: its advance in pixels, and the box
  // of its ink (any pixel that draws) from its left edge and its console row's top, before
  // any clipping; an empty box (left == right) when nothing draws.
  struct Extent {
    int advance = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
  };
  Extent extent(std::u32string_view text);
  // The width in pixels that `text` takes at the font's own spacing.
  int measure(std::u32string_view text) { return extent(text).advance; }
  // Draws `text` with its left edge at x and the top of its console row at y, in `ink` with
  // its edges in a darker step where there is one between it and `paper` (the colour the
  // cells were blanked in), squeezed sideways when it is wider than `width` pixels, clipped
  // to the row and to [x, x + width).
  void draw(Framebuffer& fb, int x, int y, int width, std::u32string_view text,
            std::uint8_t ink, std::uint8_t paper);

  // How much of each pixel `text` covers when it is laid into `cells` console cells as a
  // command's output is: from its first cell, moved right only as far as its ink needs to
  // stay inside them, squeezed sideways when it is wider, clipped to them. `cells * 8` bytes
  // a row, a row for each pixel row of the console row, top first; 0 is none of it, 255 all,
  // where glyphs overlap the stronger. What a run of cells shows is worked out once and
  // kept, whatever its colours (a command prints the same words over and over, and shaping
  // is most of what a word costs); the answer holds until the next call.
  const std::uint8_t* coverage(std::u32string_view text, int cells);
  // `width` pixels of such coverage in `ink` on `paper`, as draw() colours them.
  static void colour(const std::uint8_t* coverage, int width, std::uint8_t ink,
                     std::uint8_t paper, std::uint8_t* out);

  HindiFont(const HindiFont&) = delete;
  HindiFont& operator=(const HindiFont&) = delete;
  ~HindiFont();

 private:
  struct Impl;
  explicit HindiFont(Impl* impl) : impl_(impl) {}
  Impl* impl_;
};

}  // namespace platform
