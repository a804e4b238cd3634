#pragma once
// The lines of keys drawline hands to the framebuffer to be drawn when the picture is looked
// at (Framebuffer::Runs): a run's keys, where it began, the index whose pixels it draws and
// the size it was laid out at. Nearly every line of a file shown scrolls off, past what the
// scrollback keeps, before any picture shows it: its glyphs are never worked out into
// pixels to draw. Each run's keys all fit where they stand (glyph/key_fit.h); the
// framebuffer asks for its pieces in order, with its ring's top as it was, so what it draws
// is what drawing each glyph at once would have drawn.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bgi/framebuffer.h"

namespace glyph {

class RecordIndex;

class LineRuns final : public platform::Framebuffer::Runs {
 public:
  struct Run {
    const RecordIndex* index;
    std::uint32_t first, count;  // its keys in keys()
    std::int16_t x, y;           // the cursor where it began
    float size;
    std::int64_t last;           // the framebuffer's line row of its lowest pixel
  };
  // A new run's keys are appended here; add() takes them.
  std::vector<std::uint8_t>& keys() { return keys_; }
  // The run of the keys appended since the last add(); its id.
  std::uint32_t add(const RecordIndex* index, std::int16_t x, std::int16_t y, float size,
                    std::int64_t last);
  void expand(std::uint32_t id, std::vector<platform::Framebuffer::Piece>& out) const override;
  // The framebuffer has drawn or dropped every run: all go.
  void clear();

 private:
  // Runs the framebuffer will never ask for again, lying past what it keeps, go.
  void forget_gone();
  std::vector<Run> runs_;
  std::vector<std::uint8_t> keys_;
  std::uint32_t first_id_ = 0;     // the id of runs_[0]
  std::uint32_t taken_ = 0;        // keys_ up to here belong to runs
  std::size_t prune_at_ = 1024;    // runs_'s length that has the gone ones looked for
  std::int64_t scrolled_ = 0;      // the framebuffer's scrolled() at the last add
};
LineRuns& line_runs();

namespace detail {
inline bool runs_on = true;
}
// Tests: false has drawline draw every key through drawchar, the reference runs are held to.
inline void use_line_runs(bool on) { detail::runs_on = on; }

// Before an index's pixels go (an edited glyph file, another size or screen): whatever still
// draws from them (kept lines, runs) is drawn first, and what was worked out for them goes.
void pixels_going();

}  // namespace glyph
