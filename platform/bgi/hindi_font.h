#pragma once
// Devanagari from outside (a command's output) drawn as a terminal draws it: Noto Sans
// Devanagari (Debian's fonts-noto-core), shaped by HarfBuzz so that conjuncts and signs sit
// as the font places them, rasterised by FreeType into console cells.
//
// What a run of cells shows is worked out once and kept: a command prints the same words
// over and over, and shaping is most of what a word costs.
#include <cstdint>
#include <string_view>

namespace platform {

// Where the font is looked for.
inline constexpr const char* hindi_font_file =
    "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";

class HindiFont {
 public:
  // The font for console rows `cell_height` pixels high (16 on VGA, 14 on EGA), loaded at the
  // first call; nullptr when the font file cannot be read, and then for the rest of the run.
  static HindiFont* for_rows(int cell_height);

  // How much of each pixel `text` covers when it is laid into `cells` console cells: centred
  // when it is narrower than they are, squeezed sideways when it is wider, clipped to them.
  // `cells * 8` bytes a row, a row for each pixel row of the console row, top first; 0 is
  // none of it, 255 all. The colours are the caller's, so a run is kept once whatever its
  // colours; the answer holds until the next call.
  const std::uint8_t* coverage(std::u32string_view text, int cells);

  // The width in pixels that `text` takes at the font's own spacing.
  int measure(std::u32string_view text);

  HindiFont(const HindiFont&) = delete;
  HindiFont& operator=(const HindiFont&) = delete;
  ~HindiFont();

 private:
  struct Impl;
  explicit HindiFont(Impl* impl) : impl_(impl) {}
  Impl* impl_;
};

}  // namespace platform
