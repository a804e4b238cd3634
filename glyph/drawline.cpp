// A line of keys at once: what drawchar and drawsingle would redo for every key (the rewind
// of the glyph file, its index, the look-ups) is done once for the line, and the keys whose
// glyphs all have kept pixels where they stand go to the framebuffer together, as one run
// it draws when the picture is looked at, if it still shows then.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdio>
#include <vector>

#include "glyph/composition.h"
#include "glyph/glyph.h"
#include "glyph/glyph_rasters.h"
#include "glyph/joined.h"
#include "glyph/key_fit.h"
#include "glyph/kept_lines.h"
#include "glyph/line_runs.h"
#include "glyph/record_index.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"

namespace {

inline std::int16_t at(int base, int offset) { return static_cast<std::int16_t>(base + offset); }

// Looked up once: every glyph drawn needs them.
platform::Framebuffer& the_framebuffer = platform::screen().framebuffer;
platform::TextShadow& the_shadow = platform::screen().memory.shadow;

// Whether a line of keys stops before key `k`: a line feed, Latin text (a digit is drawn as
// its key all the same, its glyph being the font's digit), or a key whose advance would take
// the cursor past the right edge.
inline bool line_ends(std::uint8_t k, bool latin, const glyph::Composition& c, int x,
                      int right_edge) {
  return k == '\n' || (latin && !(k >= '0' && k <= '9')) ||
         (c.advance > 0 && x + c.advance > right_edge);
}

// Where key `k` fits, from the table of the line's index (null without one), worked out at
// its first use.
inline const glyph::KeyFit* fit_in(const std::array<glyph::KeyFit, 256>* fits,
                                   const glyph::RecordIndex* index, std::uint8_t k, float scale,
                                   int w, int h) {
  if (!fits) [[unlikely]]
    return nullptr;
  const glyph::KeyFit* f = &(*fits)[k];
  if (f->state == glyph::KeyFit::unknown) [[unlikely]]
    f = &glyph::key_fits.of(*index, k, scale, w, h);
  return f;
}

// The glyph file rewound, as drawsingle rewinds it, and its index; null where no glyph can be
// drawn from kept pixels (no graphics, drawing recorded, a stream without its whole content).
const glyph::RecordIndex* rewound_index() {
  if (!fp || bgi::recording() || !bgi::graphics_initialised()) return nullptr;
  dos::fseek(fp, 0, SEEK_SET);
  glyph::bound_glyph_file();
  const glyph::RecordIndex* index = glyph::record_index(fp);
  return index && fp->data.size() >= sizeof lng ? index : nullptr;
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
  const std::array<glyph::KeyFit, 256>* fits = nullptr;  // the index's key fits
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
    const glyph::Composition& c = table[k];
    const std::int16_t kx = *xx;
    if (line_ends(k, latin && latin[i], c, kx, right_edge)) break;
    if (!rewound) {
      commit(i);
      index = rewound_index();
      rewound = true;
      open(i, kx);
      fits = index ? &glyph::key_fits.table(*index, scale, w, h) : nullptr;
    }
    const glyph::KeyFit* f = fit_in(fits, index, k, scale, w, h);
    const bool fits_here = f && f->at(kx, y);
    if (fits_here) run.bottom = std::max(run.bottom, y + f->bottom);
    if (!fits_here) {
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
  if (glyph::joined()) return glyph::drawline_joined(xx, y, keys, latin, n, right_edge);
  if (glyph::detail::kept.active) return keep_line(xx, y, keys, latin, n, right_edge);
  const auto& table = glyph::compositions();
  const int height = glyph::T(15.0);
  const platform::Framebuffer& fb = the_framebuffer;
  const int w = fb.width(), h = fb.height();
  const float scale = size;
  const glyph::RecordIndex* index = nullptr;
  bool rewound = false;  // since the last key drawn by drawchar, which rewinds for itself
  bool owed = false;     // a key drawn here since: the stream's end state is still to be set
  // The keys that fit where they stand go to the framebuffer as one run (glyph/line_runs.h),
  // until one that does not, or a rewind that may find another index.
  glyph::LineRuns& runs = glyph::line_runs();
  std::vector<std::uint8_t>& run_keys = runs.keys();
  // What the run's keys tell the shadow, told with it.
  static std::vector<std::int16_t> advances;
  bool open = false;
  std::int16_t run_x = 0;
  std::size_t run_first = 0;
  int top = 0, bottom = 0;
  unsigned long lines = 0;
  const std::array<glyph::KeyFit, 256>* fits = nullptr;
  const auto close = [&] {
    if (!open) return;
    open = false;
    the_shadow.glyphs(run_x, y, height, run_keys.data() + run_first, advances.data(),
                      advances.size());
    const std::uint32_t id = runs.add(index, run_x, y, scale, fb.scrolled() + bottom);
    bgi::run(&runs, id, std::max(top, 0), bottom, lines);
  };
  std::size_t i = 0;
  for (; i < n; ++i) {
    const std::uint8_t k = keys[i];
    const glyph::Composition& c = table[k];
    const std::int16_t kx = *xx;
    if (line_ends(k, latin && latin[i], c, kx, right_edge)) break;
    if (!rewound) {
      close();
      index = rewound_index();
      rewound = true;
      fits = index ? &glyph::key_fits.table(*index, scale, w, h) : nullptr;
    }
    const glyph::KeyFit* f = fit_in(fits, index, k, scale, w, h);
    if (!f || !f->at(kx, y) || !glyph::detail::runs_on) [[unlikely]] {
      // Its end state is the one drawchar leaves, whatever was drawn before it.
      close();
      drawchar(xx, &y, k);
      rewound = owed = false;
      continue;
    }
    if (!open) {
      open = true;
      run_x = kx;
      run_first = run_keys.size();
      advances.clear();
      top = INT_MAX;
      bottom = INT_MIN;
      lines = 0;
    }
    run_keys.push_back(k);
    advances.push_back(static_cast<std::int16_t>(c.advance));
    top = std::min(top, y + f->top);
    bottom = std::max(bottom, y + f->bottom);
    lines += f->lines;
    *xx = at(kx, c.advance);
    owed = true;
  }
  close();
  if (owed) glyph::leave_as_read_through(*index);
  return i;
}
