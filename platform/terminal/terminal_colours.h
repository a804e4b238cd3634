#pragma once
// The screen's 16 colours as a terminal takes them, in each of the ways it can.
#include <string>

#include "platform/bgi/palette.h"
#include "platform/terminal/terminal_caps.h"

namespace platform::terminal {

// The ANSI colour slot (black, red, green, yellow, blue, magenta, cyan, white, then the
// bright ones) of each EGA/VGA colour.
inline constexpr int ansi_slot[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// With 8 colours the bright ones are their dim ones, and dark grey the grey (not black, on
// which it would vanish).
inline constexpr int ansi8_slot[16] = {0, 4, 2, 6, 1, 5, 3, 7, 7, 4, 2, 6, 1, 5, 3, 7};

// The pen of xterm's 256 colours nearest to `c`, among the 6x6x6 cube and the greys (16 to
// 255): the first 16 are the user's theme, which may be anything.
int xterm240_pen(const Rgb& c);

// The SGR sequence that sets screen colour `ink` on `paper` (0 to 15) as `colours` can show
// them, appended to `out`. Without colours, paper other than black is reverse video.
void append_colours(Colours colours, int ink, int paper, std::string& out);

}  // namespace platform::terminal
