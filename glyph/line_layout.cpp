#include "glyph/line_layout.h"

#include <algorithm>

#include "glyph/glyph.h"
#include "glyph/joined.h"

namespace glyph {

namespace {

const std::uint8_t* bytes(std::string_view keys) {
  return reinterpret_cast<const std::uint8_t*>(keys.data());
}

// Joined: a syllable's keys stand together, the whole syllable going on to the next row
// where it would cross the edge; each key's spot is the syllable's origin plus the shares
// of the keys before it.
std::vector<KeySpot> lay_out_joined(int start, std::string_view keys, int right_edge) {
  std::vector<KeySpot> spots;
  spots.reserve(keys.size() + 1);
  KeySpot at{start, 0};
  static Syllable s;
  for (std::size_t i = 0; i < keys.size();) {
    const std::size_t len = syllable_length(bytes(keys) + i, keys.size() - i);
    lay_out_syllable(bytes(keys) + i, len, s);
    if (s.width > 0 && at.x > 0 && at.x + s.width > right_edge) at = {0, at.row + 1};
    int x = at.x;
    for (std::size_t k = 0; k < len; ++k) {
      spots.push_back({x, at.row});
      x += s.share[k];
    }
    at.x += s.width;
    i += len;
  }
  if (at.x > 0 && at.x + advance(' ') > right_edge) at = {0, at.row + 1};
  spots.push_back(at);
  return spots;
}

// The start of the syllable that holds key `at` (at < keys.size()).
std::size_t syllable_of(std::string_view keys, std::size_t at) {
  std::size_t i = 0;
  for (;;) {
    const std::size_t len = syllable_length(bytes(keys) + i, keys.size() - i);
    if (i + len > at) return i;
    i += len;
  }
}

}  // namespace

std::vector<KeySpot> lay_out(int start, std::string_view keys, int right_edge) {
  if (joined()) return lay_out_joined(start, keys, right_edge);
  std::vector<KeySpot> spots;
  spots.reserve(keys.size() + 1);
  KeySpot at{start, 0};
  for (const char k : keys) {
    const int step = advance(static_cast<std::uint8_t>(k));
    if (step > 0 && at.x > 0 && at.x + step > right_edge) at = {0, at.row + 1};
    spots.push_back(at);
    at.x += step;
  }
  // The cursor at the end stands where a glyph typed next would be drawn.
  if (at.x > 0 && at.x + advance(' ') > right_edge) at = {0, at.row + 1};
  spots.push_back(at);
  return spots;
}

std::size_t drawn_from(std::string_view keys, std::size_t changed) {
  // Joined, the syllable of the key before the change: the syllables before it are cut
  // where they were, and it may gain or lose keys.
  if (joined()) {
    const std::size_t at = std::min(changed, keys.size());
    return at == 0 ? 0 : syllable_of(keys, at - 1);
  }
  // The glyph before the change may gain or lose a sign; the signs before it are drawn on
  // the glyph they follow.
  std::size_t at = std::min(changed, keys.size());
  if (at == 0) return 0;
  --at;
  while (at > 0 && advance(static_cast<std::uint8_t>(keys[at])) != advance(' ')) --at;
  return at;
}

bool appends_in_place(std::string_view keys, std::size_t at) {
  // Joined, only a key that starts a syllable of its own: any other changes its syllable.
  if (joined()) return at >= keys.size() || syllable_of(keys, at) == at;
  return true;
}

void draw_keys(std::string_view keys, const std::vector<KeySpot>& spots, std::size_t from,
               std::size_t to, const std::vector<std::int16_t>& row_y) {
  if (joined()) {
    // Whole syllables, from the one that holds `from`.
    static Syllable s;
    for (std::size_t i = from < keys.size() ? syllable_of(keys, from) : keys.size();
         i < to && i < keys.size();) {
      const std::size_t len = syllable_length(bytes(keys) + i, keys.size() - i);
      lay_out_syllable(bytes(keys) + i, len, s);
      draw_syllable(spots[i].x, row_y[static_cast<std::size_t>(spots[i].row)], bytes(keys) + i, s);
      i += len;
    }
    return;
  }
  for (std::size_t i = from; i < to && i < keys.size(); ++i) {
    std::int16_t x = static_cast<std::int16_t>(spots[i].x);
    std::int16_t y = row_y[static_cast<std::size_t>(spots[i].row)];
    drawchar(&x, &y, static_cast<std::uint8_t>(keys[i]));
  }
}

}  // namespace glyph
