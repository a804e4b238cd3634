#pragma once
// Where a key is drawn from kept pixels: the cursor positions at which every glyph it is
// made of lies wholly on the screen (GlyphRasters::find gives its pixels there), worked out
// once per key for an index, a size and a screen.
#include <array>
#include <bit>
#include <cstdint>

#include "glyph/composition.h"
#include "glyph/glyph_rasters.h"
#include "glyph/record_index.h"

namespace glyph {

struct KeyFit {
  enum State : std::uint8_t { unknown, fits, never };
  State state = unknown;
  int x_lo = 0, x_hi = -1, y_lo = 0, y_hi = -1;  // the cursor's range, both ends in
  int top = 0, bottom = 0;  // rows from the cursor's: at most its highest pixel's, its lowest
  unsigned long lines = 0;  // the line calls its glyphs stand for
  bool at(int x, int y) const {
    return state == fits && x >= x_lo && x <= x_hi && y >= y_lo && y <= y_hi;
  }
};

class KeyFits {
 public:
  const KeyFit& of(const RecordIndex& index, std::uint8_t key, float scale, int width,
                   int height) {
    if (&index != index_ || std::bit_cast<std::uint32_t>(scale) != size_ || width != width_ ||
        height != height_) [[unlikely]]
      start(index, scale, width, height);
    KeyFit& f = fits_[key];
    if (f.state == KeyFit::unknown) [[unlikely]]
      work_out(index, key, scale, width, height, f);
    return f;
  }
  // The table of every key for this index, size and screen; an entry still `unknown` is
  // worked out by of().
  const std::array<KeyFit, 256>& table(const RecordIndex& index, float scale, int width,
                                       int height) {
    if (&index != index_ || std::bit_cast<std::uint32_t>(scale) != size_ || width != width_ ||
        height != height_) [[unlikely]]
      start(index, scale, width, height);
    return fits_;
  }
  // The index's pixels are going: nothing worked out for it holds any more.
  void forget() { index_ = nullptr; }

 private:
  void start(const RecordIndex& index, float scale, int width, int height);
  static void work_out(const RecordIndex& index, std::uint8_t key, float scale, int width,
                       int height, KeyFit& f);
  std::array<KeyFit, 256> fits_{};
  const RecordIndex* index_ = nullptr;
  std::uint32_t size_ = 0;
  int width_ = 0, height_ = 0;
};
inline KeyFits key_fits;

}  // namespace glyph
