#pragma once
// Keys kept instead of drawn while nothing can see the picture until the run ends.
//
// A headless run shows only its last screen, in the screenshot, and keeps no scrollback. A
// file shown there scrolls nearly all of its lines off the top before then, so while it is
// shown the keys drawline would draw from kept pixels are kept instead, a line at a time,
// with where the line stood and how far the picture had scrolled; they are drawn, and told
// to the text shadow, only when the showing ends (or the glyph file's index they come from
// goes), and only where they still show. That draws what drawing at once would have left:
// - every pixel drawn meanwhile has the one colour (nothing sets another while a file is
//   shown) and drawing only sets pixels, so pixels drawn later in another order come out
//   the same; the only clearing, the blanking of the rows a scroll brings in, touches rows
//   that were not on the screen when any kept key was laid out;
// - a kept glyph still wholly on the screen is the same pixels at its new origin (kept
//   pixels are exact at every origin where they apply), and one partly off the top is drawn
//   as its lines at their old ends moved up, clipped, which lights exactly the pixels of the
//   old lines that are still on the screen;
// - what is told to the shadow is told in its first order, after the scrolls; what would
//   have scrolled out of it is not told, and one last scroll of nothing drops what lies
//   above the rows it keeps, as the scrolls it came before would have.
// Keys drawn by drawchar meanwhile (digits, glyphs drawn as lines) are drawn at once, and
// only what they tell the shadow waits, so that the shadow is told everything in order.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace glyph {

class RecordIndex;

class KeptLines {
 public:
  // Keeps keys from now on where nothing shows the picture before the run ends and no
  // scrollback is kept; otherwise keeps nothing.
  KeptLines();
  // Draws what is kept.
  ~KeptLines();
  KeptLines(const KeptLines&) = delete;
  KeptLines& operator=(const KeptLines&) = delete;

 private:
  bool owner_ = false;  // false where keeping was on already, or could not be
};

namespace detail {

// A line of keys laid out by one drawline.
struct KeptRun {
  const RecordIndex* index;  // whose pixels the kept keys are
  std::uint32_t first, count;  // its keys in KeptState::keys
  std::int16_t x, y;           // the cursor where it began
  std::int64_t scrolled;       // the framebuffer's scrolled() then
  std::int64_t offset;         // the shadow's offset() then
  int bottom;                  // the lowest screen row of a kept key's pixel then, or INT_MIN
};

struct KeptState {
  std::vector<KeptRun> runs;
  std::vector<std::uint8_t> keys;   // the runs' key codes
  std::vector<std::uint8_t> drawn;  // 1 where the key was drawn at once, by drawchar
  std::uint64_t generation = 0;  // how often what was kept has been drawn
  bool active = false;
  // Drawing them turned off, for tests: every key then goes through drawchar as usual.
  bool enabled = true;
};
inline KeptState kept;

// Draws and tells what is kept, oldest first, and forgets it.
void draw_kept_lines();
// Drops the runs that neither show nor reach the shadow any more.
void forget_gone_lines();

}  // namespace detail

// Tests: false draws every key at once, as the reference the kept lines are held to.
inline void keep_lines(bool on) { detail::kept.enabled = on; }

}  // namespace glyph
