#include "glyph/console_hindi.h"

#include <string>
#include <string_view>

#include "glyph/glyph.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "unicode/convert.h"

namespace glyph {

namespace {

// At this scale a letter's full advance (7 pixels) fits a console cell of 8 and the 19 rows
// of a letter with its signs (13 pixels) a console row of 14 (EGA) or 16 (VGA).
constexpr float cell_scale = 1.0f;
constexpr int glyph_height = 13;

int draw_cluster(int x, int y, int height, std::u32string_view cluster, bool paint) {
  const std::string keys = ztext::builtin_converter().from_unicode(ztext::utf8_encode(cluster)).keys;
  const float kept = size;
  size = cell_scale;
  std::int16_t cx = static_cast<std::int16_t>(x);
  std::int16_t cy = static_cast<std::int16_t>(y + (height - glyph_height) / 2);
  if (paint) bgi::setcolor(platform::console_colour);
  for (const char k : keys) {
    const auto code = static_cast<std::uint8_t>(k);
    if (paint) drawchar(&cx, &cy, code);
    else cx = static_cast<std::int16_t>(cx + advance(code));
  }
  size = kept;
  if (paint) bgi::setcolor(static_cast<int>(clr));
  return cx - x;
}

}  // namespace

void show_devanagari_output() { platform::set_devanagari_drawer(&draw_cluster); }

}  // namespace glyph
