#pragma once
// The stand-in PC's settings, read from the environment once at start.
// The shell itself reads none of them; only the platform layer does.
#include <iosfwd>
#include <string>

namespace platform {

// automatic (ZARVIK_VIDEO unset): the window when one opens, else the terminal when standard
// input and output are one.
enum class Video { automatic, sdl, terminal, headless };
// How the terminal backend draws: chafa's detection of the terminal (an image where it
// shows one, else text), or one forced.
enum class TerminalGraphics { detect, text, sixel, kitty, symbols };
enum class Adapter { vga, ega };
// How a line of keys is drawn: one glyph a key as typed (seed), or as print sets it, the
// letters of a syllable joined (glyph/joined.h).
enum class Composition { seed, joined };

struct Settings {
  Video video = Video::automatic;
  Adapter adapter = Adapter::vga;
  // The window's first scale in halves (3 is 1.5 times), from ZARVIK_SCALE; 0, unset: the
  // largest whole or half scale whose window fits the display.
  int scale_halves = 0;
  TerminalGraphics terminal = TerminalGraphics::detect;
  bool terminal_zoom = true;  // symbols too small to read show a part of the screen, enlarged
  std::string screenshot;  // empty: no screenshot at closegraph
  Composition composition = Composition::seed;
};

// Reads ZARVIK_VIDEO, ZARVIK_ADAPTER, ZARVIK_SCALE, ZARVIK_TERMINAL, ZARVIK_TERMINAL_ZOOM,
// ZARVIK_COMPOSITION and ZARVIK_SCREENSHOT. A bad value gets one line on `errors` and the default.
Settings read_settings(std::ostream& errors);

// The settings in force; `set_settings` is for start-up and tests.
const Settings& settings();
void set_settings(const Settings& s);

}  // namespace platform
