#include "glyph/key_fit.h"

#include <algorithm>
#include <climits>

namespace glyph {

void KeyFits::start(const RecordIndex& index, float scale, int width, int height) {
  fits_.fill({});
  index_ = &index;
  size_ = std::bit_cast<std::uint32_t>(scale);
  width_ = width;
  height_ = height;
}

void KeyFits::work_out(const RecordIndex& index, std::uint8_t key, float scale, int width,
                       int height, KeyFit& f) {
  f = {};
  f.state = key >= '0' && key <= '9' ? KeyFit::never : KeyFit::fits;  // drawn as text
  f.x_lo = f.y_lo = f.bottom = INT_MIN;
  f.x_hi = f.y_hi = f.top = INT_MAX;
  const Composition& c = compositions()[key];
  for (std::uint8_t j = 0; f.state == KeyFit::fits && j < c.count; ++j) {
    const Part& p = c.parts[j];
    int right = 0, bottom = 0;
    const GlyphRasters::Raster* r = index.rasters().shape(index, p.code, scale, width, height, right, bottom);
    if (!r) {
      f.state = KeyFit::never;
      break;
    }
    // The part's origin (the cursor plus its offset) at least 0 and below the reach, and the
    // glyph inside the screen.
    constexpr int reach = GlyphRasters::reach;
    f.x_lo = std::max(f.x_lo, -p.dx);
    f.y_lo = std::max(f.y_lo, -p.dy);
    f.x_hi = std::min({f.x_hi, reach - 1 - p.dx, width - 1 - right - p.dx});
    f.y_hi = std::min({f.y_hi, reach - 1 - p.dy, height - 1 - bottom - p.dy});
    f.bottom = std::max(f.bottom, p.dy + bottom);
    // Its first pixel, y * width + x from the origin, lies in row y or the one above.
    const int first_row = r->pixels.empty() ? 0 : static_cast<int>(r->pixels[0] / width) - 1;
    f.top = std::min(f.top, p.dy + first_row);
    f.lines += r->lines;
  }
}

}  // namespace glyph
