/*
 * Turns an ink and paper pair into one escape sequence, appended whole to the caller's string. The
 * 256-colour form searches for the nearest pen afresh for both colours on every call; nothing is
 * cached.
 */
#include "platform/terminal/terminal_colours.h"

#include <cstdio>

namespace platform::terminal {

int xterm240_pen(const Rgb& c) {
  static constexpr int level[6] = {0, 95, 135, 175, 215, 255};
  auto distance = [&](int r, int g, int b) {
    return (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b);
  };
  int best = 16, best_distance = 1 << 30;
  for (int i = 0; i < 216; ++i) {
    const int d = distance(level[i / 36], level[i / 6 % 6], level[i % 6]);
    // Strictly less, so a tie keeps the earlier pen: pure black stays 16.
    if (d < best_distance) best = 16 + i, best_distance = d;
  }
  for (int i = 0; i < 24; ++i) {
    // Greys run from 8 to 238. For 170,170,170 the cube's best is 175 (distance 75), but grey 168
    // (distance 12) wins, giving pen 248.
    const int v = 8 + 10 * i;
    const int d = distance(v, v, v);
    if (d < best_distance) best = 232 + i, best_distance = d;
  }
  return best;
}

void append_colours(Colours colours, int ink, int paper, std::string& out) {
  // Keeps the table lookups in range: 17 becomes 1.
  ink &= 15;
  paper &= 15;
  char buffer[64];
  switch (colours) {
    case Colours::direct: {
      const Rgb& f = palette[ink];
      const Rgb& b = palette[paper];
      // The leading 0 clears earlier attributes, such as reverse video.
      std::snprintf(buffer, sizeof buffer, "\033[0;38;2;%d;%d;%d;48;2;%d;%d;%dm", f.r, f.g, f.b,
                    b.r, b.g, b.b);
      break;
    }
    case Colours::xterm256:
      std::snprintf(buffer, sizeof buffer, "\033[0;38;5;%d;48;5;%dm", xterm240_pen(palette[ink]),
                    xterm240_pen(palette[paper]));
      break;
    case Colours::ansi16: {
      const int f = ansi_slot[ink], b = ansi_slot[paper];
      // Ink 9 is slot 12, so 94; paper 1 is slot 4, so 44.
      std::snprintf(buffer, sizeof buffer, "\033[0;%d;%dm", f < 8 ? 30 + f : 90 + f - 8,
                    b < 8 ? 40 + b : 100 + b - 8);
      break;
    }
    case Colours::ansi8:
      std::snprintf(buffer, sizeof buffer, "\033[0;%d;%dm", 30 + ansi8_slot[ink], 40 + ansi8_slot[paper]);
      break;
    case Colours::none:
      // Ink is ignored here.
      std::snprintf(buffer, sizeof buffer, paper != 0 ? "\033[0;7m" : "\033[0m");
      break;
  }
  out += buffer;
}

}  // namespace platform::terminal
