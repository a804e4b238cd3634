#include "glyph/line_layout.h"

#include <algorithm>

#include "glyph/glyph.h"

namespace glyph {

std::vector<KeySpot> lay_out(int start, std::string_view keys, int right_edge) {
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
  // The glyph before the change may gain or lose a sign; the signs before it are drawn on
  // the glyph they follow.
  std::size_t at = std::min(changed, keys.size());
  if (at == 0) return 0;
  --at;
  while (at > 0 && advance(static_cast<std::uint8_t>(keys[at])) != advance(' ')) --at;
  return at;
}

bool appends_in_place(std::string_view keys, std::size_t at) {
  (void)keys;
  (void)at;
  return true;
}

void draw_keys(std::string_view keys, const std::vector<KeySpot>& spots, std::size_t from,
               std::size_t to, const std::vector<std::int16_t>& row_y) {
  for (std::size_t i = from; i < to && i < keys.size(); ++i) {
    std::int16_t x = static_cast<std::int16_t>(spots[i].x);
    std::int16_t y = row_y[static_cast<std::size_t>(spots[i].row)];
    drawchar(&x, &y, static_cast<std::uint8_t>(keys[i]));
  }
}

}  // namespace glyph
