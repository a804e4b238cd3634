#include "glyph/kept_lines.h"

#include <climits>
#include <vector>

#include "glyph/composition.h"
#include "glyph/glyph_rasters.h"
#include "glyph/record_index.h"
#include "platform/backend/backend.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"

namespace glyph {

namespace {

inline std::int16_t at(int base, int offset) { return static_cast<std::int16_t>(base + offset); }

// The glyph's lines at origin (ox, oy) moved up by `up` rows; clipped to the screen, they
// light the pixels of the old lines still on it.
void lines_moved_up(const RecordIndex& index, std::uint8_t code, std::int16_t ox, std::int16_t oy,
                    std::int64_t up) {
  static std::vector<bgi::Segment> segments;
  segments.clear();
  index_lines(index, code, ox, oy, size, static_cast<int>(up), segments);
  bgi::lines(segments.data(), segments.size());
}

// Whether a run still shows on the screen, and whether the shadow still keeps its row.
struct Fate {
  bool shows, told;
};
Fate fate(const detail::KeptRun& run, std::int64_t scrolled, std::int64_t keep_from, int height) {
  return {run.bottom != INT_MIN && run.bottom - (scrolled - run.scrolled) >= 0,
          run.y + run.offset + height > keep_from};
}

}  // namespace

KeptLines::KeptLines() {
  detail::KeptState& k = detail::kept;
  if (k.active || !k.enabled || !bgi::graphics_initialised() || bgi::recording()) return;
  if (platform::backend().shows_while_running()) return;
  if (platform::screen().memory.scrollback.capacity() != 0) return;
  k.active = true;
  owner_ = true;
}

KeptLines::~KeptLines() {
  if (!owner_) return;
  detail::draw_kept_lines();
  detail::kept.active = false;
}

namespace detail {

void draw_kept_lines() {
  KeptState& k = kept;
  std::vector<KeptRun> runs;
  runs.swap(k.runs);  // what drawing them reaches (a rewind) finds nothing kept
  ++k.generation;
  platform::Screen& s = platform::screen();
  const platform::Framebuffer& fb = s.framebuffer;
  platform::TextShadow& shadow = s.memory.shadow;
  const auto& table = compositions();
  const int height = T(15.0), w = fb.width(), h = fb.height();
  const float scale = size;
  // No scrollback is kept: the shadow keeps only the screen's rows.
  const std::int64_t keep_from = shadow.offset();
  bool told_above = false;
  for (const KeptRun& run : runs) {
    const Fate f = fate(run, fb.scrolled(), keep_from, height);
    if (!f.shows && !f.told) continue;
    const std::int64_t up = fb.scrolled() - run.scrolled;
    const int shadow_y = static_cast<int>(run.y - (shadow.offset() - run.offset));
    std::int16_t x = run.x;
    for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
      const std::uint8_t key = k.keys[i];
      const Composition& c = table[key];
      for (std::uint8_t j = 0; f.shows && !k.drawn[i] && j < c.count; ++j) {
        const Part& p = c.parts[j];
        const std::int16_t ox = at(x, p.dx), oy = at(run.y, p.dy);
        const std::int64_t ny = oy - up;
        const GlyphRasters::Raster* r =
            ny >= 0 ? run.index->rasters().find(*run.index, p.code, ox, static_cast<std::int16_t>(ny),
                                                scale, w, h)
                    : nullptr;
        if (r)
          bgi::pixels(r->pixels.data(), r->pixels.size(), r->furthest,
                      static_cast<std::size_t>(ny) * static_cast<std::size_t>(w) +
                          static_cast<std::size_t>(ox),
                      static_cast<int>(ny) + r->bottom, r->lines);
        else
          lines_moved_up(*run.index, p.code, ox, oy, up);
      }
      if (f.told) shadow.glyph(x, shadow_y, c.advance, height, key);
      x = at(x, c.advance);
    }
    if (f.told && run.y + run.offset < keep_from) told_above = true;
  }
  // What was told of rows above those kept goes, as the scrolls after it would have taken it.
  if (told_above) shadow.scrolled(0, keep_from);
  k.keys.clear();
  k.drawn.clear();
}

void forget_gone_lines() {
  KeptState& k = kept;
  const platform::Screen& s = platform::screen();
  const std::int64_t scrolled = s.framebuffer.scrolled(), keep_from = s.memory.shadow.offset();
  const int height = T(15.0);
  std::size_t gone = 0;
  while (gone < k.runs.size()) {
    const Fate f = fate(k.runs[gone], scrolled, keep_from, height);
    if (f.shows || f.told) break;
    ++gone;
  }
  if (gone == 0) return;
  const std::uint32_t first = gone < k.runs.size() ? k.runs[gone].first
                                                   : static_cast<std::uint32_t>(k.keys.size());
  k.runs.erase(k.runs.begin(), k.runs.begin() + static_cast<std::ptrdiff_t>(gone));
  k.keys.erase(k.keys.begin(), k.keys.begin() + first);
  k.drawn.erase(k.drawn.begin(), k.drawn.begin() + first);
  for (KeptRun& run : k.runs) run.first -= first;
}

}  // namespace detail

}  // namespace glyph
