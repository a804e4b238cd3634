#include "platform/backend/settings.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ostream>

namespace platform {

namespace {

Settings current;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

Settings read_settings(std::ostream& errors) {
  Settings s;
  if (const std::string v = env("ZARVIK_VIDEO"); !v.empty()) {
    if (v == "sdl") s.video = Video::sdl;
    else if (v == "terminal") s.video = Video::terminal;
    else if (v == "headless") s.video = Video::headless;
    else
      errors << "zarvik: ZARVIK_VIDEO=" << v
             << " is not sdl, terminal or headless; choosing as when it is unset\n";
  }
  if (const std::string v = env("ZARVIK_ADAPTER"); !v.empty()) {
    if (v == "vga") s.adapter = Adapter::vga;
    else if (v == "ega") s.adapter = Adapter::ega;
    else errors << "zarvik: ZARVIK_ADAPTER=" << v << " is not vga or ega; using vga\n";
  }
  if (const std::string v = env("ZARVIK_SCALE"); !v.empty()) {
    // A whole number, or one and a half: 1, 1.5, 2 ... 16.
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    const bool half = end != v.c_str() && std::strcmp(end, ".5") == 0;
    const bool whole = end != v.c_str() && (*end == '\0' || std::strcmp(end, ".0") == 0);
    if ((whole || half) && v[0] != '-' && v[0] != '+' && n >= 1 && n + half <= 16)
      s.scale_halves = static_cast<int>(2 * n + half);
    else
      errors << "zarvik: ZARVIK_SCALE=" << v
             << " is not a scale from 1 to 16 in steps of 0.5; fitting the window to the display\n";
  }
  if (const std::string v = env("ZARVIK_TERMINAL"); !v.empty()) {
    if (v == "text") s.terminal = TerminalGraphics::text;
    else if (v == "sixel") s.terminal = TerminalGraphics::sixel;
    else if (v == "kitty") s.terminal = TerminalGraphics::kitty;
    else if (v == "symbols") s.terminal = TerminalGraphics::symbols;
    else
      errors << "zarvik: ZARVIK_TERMINAL=" << v
             << " is not text, sixel, kitty or symbols; the terminal is asked what it can show\n";
  }
  if (const std::string v = env("ZARVIK_TERMINAL_ZOOM"); !v.empty()) {
    if (v == "auto") s.terminal_zoom = true;
    else if (v == "off") s.terminal_zoom = false;
    else errors << "zarvik: ZARVIK_TERMINAL_ZOOM=" << v << " is not auto or off; using auto\n";
  }
  if (const std::string v = env("ZARVIK_COMPOSITION"); !v.empty()) {
    if (v == "seed") s.composition = Composition::seed;
    else if (v == "joined") s.composition = Composition::joined;
    else errors << "zarvik: ZARVIK_COMPOSITION=" << v << " is not seed or joined; using seed\n";
  }
  s.screenshot = env("ZARVIK_SCREENSHOT");
  // A relative path names a file in the directory the run started in, not in whatever
  // directory is current when graphics end.
  if (!s.screenshot.empty() && s.screenshot[0] != '/') {
    if (char* here = ::getcwd(nullptr, 0)) {
      s.screenshot = std::string(here) + "/" + s.screenshot;
      std::free(here);
    }
  }
  return s;
}

const Settings& settings() { return current; }
void set_settings(const Settings& s) { current = s; }

}  // namespace platform
