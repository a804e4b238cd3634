#include "glyph/preedit.h"

#include <string_view>

#include "glyph/glyph.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "platform/backend/typing.h"

namespace glyph {

namespace {

// Yellow, or light cyan when typed text is yellow itself: never the colour of the text.
int preedit_colour() { return static_cast<int>(clr) == 14 ? 11 : 14; }

void draw_preedit(int x, int y, std::string_view keys) {
  // Everything drawing changes is the shell's own state: put back as it was.
  const lang kept_record = lng;
  const int colour = preedit_colour();
  // Drawn for one picture only, over what is there: the text shadow keeps what was typed.
  platform::TextShadow& shadow = platform::screen().memory.shadow;
  shadow.hold(true);
  bgi::setcolor(colour);
  std::int16_t cx = static_cast<std::int16_t>(x);
  std::int16_t cy = static_cast<std::int16_t>(y);
  for (const char k : keys) drawchar(&cx, &cy, static_cast<std::uint8_t>(k));
  // Underlined along the foot of the glyphs, so it reads as not typed yet.
  const int foot = y + T(13.0);
  if (cx > x) bgi::line(x, foot, cx - 1, foot);
  bgi::setcolor(static_cast<int>(clr));
  lng = kept_record;
  shadow.hold(false);
}

}  // namespace

void show_preedit() { platform::set_preedit_drawer(&draw_preedit); }

void typing_at(std::int16_t x, std::int16_t y) { platform::set_typing_point(x, y, T(15.0)); }

}  // namespace glyph
