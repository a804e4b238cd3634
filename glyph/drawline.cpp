// A line of keys at once: what drawchar and drawsingle would redo for every key (the rewind
// of the glyph file, its index, the look-ups) is done once for the line, and each key whose
// glyphs all have kept pixels where they stand is drawn from them straight away.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>

#include "glyph/composition.h"
#include "glyph/glyph.h"
#include "glyph/glyph_rasters.h"
#include "glyph/kept_lines.h"
#include "glyph/record_index.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"

namespace {

inline std::int16_t at(int base, int offset) { return static_cast<std::int16_t>(base + offset); }

// Looked up once: every glyph drawn needs them.
platform::Framebuffer& the_framebuffer = platform::screen().framebuffer;
platform::TextShadow& the_shadow = platform::screen().memory.shadow;

// The glyph file rewound, as drawsingle rewinds it, and its index; null where no glyph can be
// drawn from kept pixels (no graphics, drawing recorded, a stream without its whole content).
const glyph::RecordIndex* rewound_index() {
  if (!fp || bgi::recording() || !bgi::graphics_initialised()) return nullptr;
  dos::fseek(fp, 0, SEEK_SET);
  glyph::bound_glyph_file();
  const glyph::RecordIndex* index = glyph::record_index(fp);
  return index && fp->data.size() >= sizeof lng ? index : nullptr;
}

// Where key `k`'s glyphs are drawn from kept pixels, as GlyphRasters::find decides for each.
glyph::detail::KeyFit fit_of(const glyph::RecordIndex& index, std::uint8_t k,
                             const glyph::Composition& c, float scale, int w, int h) {
  glyph::detail::KeyFit f;
  f.state = k >= '0' && k <= '9' ? f.never : f.fits;
  f.x_lo = f.y_lo = INT_MIN;
  f.x_hi = f.y_hi = f.bottom = INT_MAX;
  int lowest = INT_MIN;
  for (std::uint8_t j = 0; f.state == f.fits && j < c.count; ++j) {
    const glyph::Part& p = c.parts[j];
    int right = 0, bottom = 0;
    if (!index.rasters().shape(index, p.code, scale, w, h, right, bottom)) {
      f.state = f.never;
      break;
    }
    // The part's origin at the cursor plus its offset: at least 0, below the reach, and the
    // glyph inside the screen.
    const int reach = glyph::GlyphRasters::reach;
    f.x_lo = std::max(f.x_lo, -p.dx);
    f.y_lo = std::max(f.y_lo, -p.dy);
    f.x_hi = std::min({f.x_hi, reach - 1 - p.dx, w - 1 - right - p.dx});
    f.y_hi = std::min({f.y_hi, reach - 1 - p.dy, h - 1 - bottom - p.dy});
    lowest = std::max(lowest, p.dy + bottom);
  }
  f.bottom = lowest;
  return f;
}

// drawline where nothing looks before the run ends (glyph/kept_lines.h): the keys that
// would be drawn from kept pixels are kept, with their line, instead. The line's keys go
// to the kept list whenever something may have what is kept drawn (a rewind can find an
// edited glyph file, whose index goes), so that it is drawn whole and in order.
std::size_t keep_line(std::int16_t* xx, std::int16_t y, const std::uint8_t* keys,
                      const char* latin, std::size_t n, int right_edge) {
  glyph::detail::KeptState& kept = glyph::detail::kept;
  if (kept.runs.size() >= 64) glyph::detail::forget_gone_lines();
  const auto& table = glyph::compositions();
  const platform::Framebuffer& fb = the_framebuffer;
  const int w = fb.width(), h = fb.height();
  const float scale = size;
  const glyph::RecordIndex* index = nullptr;
  bool rewound = false;  // since the last key drawn by drawchar, which rewinds for itself
  bool owed = false;     // a key kept since: the stream's end state is still to be set
  glyph::detail::KeptRun run{};
  std::size_t from = 0;  // keys[from, i) belong to `run`, not yet in the list
  const auto open = [&](std::size_t at, std::int16_t x) {
    run = {index, 0, 0, x, y, fb.scrolled(), the_shadow.offset(), INT_MIN};
    from = at;
  };
  const auto commit = [&](std::size_t to) {
    if (to == from) return;
    run.first = static_cast<std::uint32_t>(kept.keys.size());
    run.count = static_cast<std::uint32_t>(to - from);
    kept.keys.insert(kept.keys.end(), keys + from, keys + to);
    kept.drawn.resize(kept.keys.size(), 0);
    kept.runs.push_back(run);
    from = to;
    run.bottom = INT_MIN;
  };
  open(0, *xx);
  std::size_t i = 0;
  for (; i < n; ++i) {
    const std::uint8_t k = keys[i];
    const bool digit = k >= '0' && k <= '9';
    if (k == '\n' || (latin && latin[i] && !digit)) break;
    const glyph::Composition& c = table[k];
    const std::int16_t kx = *xx;
    if (c.advance > 0 && kx + c.advance > right_edge) break;
    if (!rewound) {
      commit(i);
      index = rewound_index();
      rewound = true;
      open(i, kx);
      if (index && (index != kept.fits_for || kept.fits_size != std::bit_cast<std::uint32_t>(scale) ||
                    kept.fits_screen != w * 4096 + h)) {
        kept.fits.fill({});
        kept.fits_for = index;
        kept.fits_size = std::bit_cast<std::uint32_t>(scale);
        kept.fits_screen = w * 4096 + h;
      }
    }
    bool fits = false;
    if (index) [[likely]] {
      glyph::detail::KeyFit& f = kept.fits[k];
      if (f.state == glyph::detail::KeyFit::unknown) [[unlikely]]
        f = fit_of(*index, k, c, scale, w, h);
      fits = f.state == glyph::detail::KeyFit::fits && kx >= f.x_lo && kx <= f.x_hi &&
             y >= f.y_lo && y <= f.y_hi;
      if (fits) run.bottom = std::max(run.bottom, y + f.bottom);
    }
    if (!fits) {
      // Drawn now, in its place among the kept; only what it tells the shadow waits, to be
      // told in order. Nothing else holds the shadow where keys are kept (no input method
      // draws headless).
      commit(i + 1);
      kept.drawn.back() = 1;
      the_shadow.hold(true);
      drawchar(xx, &y, k);
      the_shadow.hold(false);
      rewound = owed = false;
      open(i + 1, *xx);
      continue;
    }
    *xx = at(kx, c.advance);
    owed = true;
  }
  commit(i);
  if (owed) glyph::leave_as_read_through(*index);
  return i;
}

}  // namespace

std::size_t drawline(std::int16_t* xx, std::int16_t y, const std::uint8_t* keys,
                     const char* latin, std::size_t n, int right_edge) {
  if (glyph::detail::kept.active) return keep_line(xx, y, keys, latin, n, right_edge);
  const auto& table = glyph::compositions();
  const int height = glyph::T(15.0);
  const platform::Framebuffer& fb = the_framebuffer;
  const int w = fb.width(), h = fb.height();
  const float scale = size;
  const glyph::RecordIndex* index = nullptr;
  bool rewound = false;  // since the last key drawn by drawchar, which rewinds for itself
  bool owed = false;     // a key drawn here since: the stream's end state is still to be set
  std::size_t i = 0;
  for (; i < n; ++i) {
    const std::uint8_t k = keys[i];
    const bool digit = k >= '0' && k <= '9';
    if (k == '\n' || (latin && latin[i] && !digit)) break;
    const glyph::Composition& c = table[k];
    const std::int16_t kx = *xx;
    if (c.advance > 0 && kx + c.advance > right_edge) break;
    if (!rewound) {
      index = rewound_index();
      rewound = true;
    }
    const glyph::GlyphRasters::Raster* raster[2] = {nullptr, nullptr};
    std::int16_t ox[2] = {0, 0}, oy[2] = {0, 0};
    bool kept = index && !digit;
    for (std::uint8_t j = 0; kept && j < c.count; ++j) {
      const glyph::Part& p = c.parts[j];
      ox[j] = at(kx, p.dx);
      oy[j] = at(y, p.dy);
      raster[j] = index->rasters().find(*index, p.code, ox[j], oy[j], scale, w, h);
      kept = raster[j] != nullptr;
    }
    if (!kept) {
      // Its end state is the one drawchar leaves, whatever was drawn before it.
      drawchar(xx, &y, k);
      rewound = owed = false;
      continue;
    }
    for (std::uint8_t j = 0; j < c.count; ++j) {
      const glyph::GlyphRasters::Raster& r = *raster[j];
      bgi::pixels(r.pixels.data(), r.pixels.size(), r.furthest,
                  static_cast<std::size_t>(oy[j]) * static_cast<std::size_t>(w) +
                      static_cast<std::size_t>(ox[j]),
                  oy[j] + r.bottom, r.lines);
    }
    the_shadow.glyph(kx, y, c.advance, height, k);
    *xx = at(kx, c.advance);
    owed = true;
  }
  if (owed) glyph::leave_as_read_through(*index);
  return i;
}
