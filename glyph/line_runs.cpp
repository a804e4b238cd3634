#include "glyph/line_runs.h"

#include <algorithm>

#include "glyph/composition.h"
#include "glyph/key_fit.h"
#include "glyph/kept_lines.h"
#include "glyph/glyph_rasters.h"
#include "glyph/record_index.h"
#include "platform/bgi/screen.h"

namespace glyph {

namespace {
inline std::int16_t at(int base, int offset) { return static_cast<std::int16_t>(base + offset); }
}  // namespace

LineRuns& line_runs() {
  static LineRuns runs;
  return runs;
}

std::uint32_t LineRuns::add(const RecordIndex* index, std::int16_t x, std::int16_t y, float size,
                            std::int64_t last) {
  const std::int64_t scrolled = platform::screen().framebuffer.scrolled();
  if (scrolled < scrolled_) clear();  // the framebuffer was reset: it asks for none of them
  scrolled_ = scrolled;
  if (runs_.size() >= prune_at_) {
    forget_gone();
    prune_at_ = std::max<std::size_t>(1024, 2 * runs_.size());
  }
  const auto count = static_cast<std::uint32_t>(keys_.size()) - taken_;
  runs_.push_back({index, taken_, count, x, y, size, last});
  taken_ = static_cast<std::uint32_t>(keys_.size());
  return first_id_ + static_cast<std::uint32_t>(runs_.size() - 1);
}

void LineRuns::expand(std::uint32_t id, std::vector<platform::Framebuffer::Piece>& out) const {
  const Run& run = runs_[id - first_id_];
  const platform::Framebuffer& fb = platform::screen().framebuffer;
  const int w = fb.width(), h = fb.height();
  // The table of the size it was laid out at: the size changes only after what is kept of
  // it is done (work_out_compositions settles the framebuffer first).
  const auto& table = compositions_now.keys;
  std::int16_t x = run.x;
  for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
    const Composition& c = table[keys_[i]];
    for (std::uint8_t j = 0; j < c.count; ++j) {
      const Part& p = c.parts[j];
      const std::int16_t ox = at(x, p.dx), oy = at(run.y, p.dy);
      const GlyphRasters::Raster* r = run.index->rasters().find(*run.index, p.code, ox, oy, run.size, w, h);
      if (!r) [[unlikely]]
        continue;  // it fitted when laid out, with this index, size and screen: never so
      out.push_back({r->pixels.data(), static_cast<std::uint32_t>(r->pixels.size()), r->furthest,
                     static_cast<std::size_t>(oy) * static_cast<std::size_t>(w) +
                         static_cast<std::size_t>(ox),
                     oy + r->bottom});
    }
    x = at(x, c.advance);
  }
}

void LineRuns::forget_gone() {
  const std::int64_t keep = platform::screen().framebuffer.keep_from();
  std::size_t gone = 0;
  while (gone < runs_.size() && runs_[gone].last < keep) ++gone;
  if (gone == 0) return;
  const std::uint32_t keys_gone = gone < runs_.size() ? runs_[gone].first : taken_;
  runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(gone));
  keys_.erase(keys_.begin(), keys_.begin() + keys_gone);
  for (Run& run : runs_) run.first -= keys_gone;
  taken_ -= keys_gone;
  first_id_ += static_cast<std::uint32_t>(gone);
}

void LineRuns::clear() {
  first_id_ += static_cast<std::uint32_t>(runs_.size());
  runs_.clear();
  keys_.erase(keys_.begin(), keys_.begin() + taken_);
  taken_ = 0;
}

void pixels_going() {
  if (!detail::kept.runs.empty()) detail::draw_kept_lines();
  platform::screen().framebuffer.settle();
  line_runs().clear();
  key_fits.forget();
}

}  // namespace glyph
