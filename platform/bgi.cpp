#include "platform/bgi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/font.h"
#include "platform/screen.h"
#include "platform/screenshot.h"
#include "platform/settings.h"
#include "platform/stop.h"

namespace bgi {

namespace {

bool initialised = false;
std::uint8_t colour = 15;
std::vector<Call>* recorder = nullptr;

// The library's own stop when a program draws without graphics: the PC's exact text.
void require_graphics() {
  if (initialised) return;
  std::fflush(stdout);
  std::fputs("\r\nBGI Error: Graphics not initialized (use 'initgraph')\r\n\r\n", stdout);
  std::fflush(stdout);
  // A run that a signal was ending still says so in its status.
  std::_Exit(platform::exit_status(255));
}

inline void plot(platform::Framebuffer& fb, int x, int y) {
  if (x >= 0 && y >= 0 && x < fb.width() && y < fb.height()) fb.row(y)[x] = colour;
}

}  // namespace

void initgraph(std::int16_t* driver, std::int16_t* mode, const char* /*path*/) {
  platform::Screen& s = platform::screen();
  const platform::Adapter adapter = platform::settings().adapter;
  if (*driver == detect) {
    *driver = adapter == platform::Adapter::ega ? ega : vga;
    *mode = adapter == platform::Adapter::ega ? egahi : vgahi;
  }
  const platform::Geometry g = platform::geometry(adapter);
  s.adapter = adapter;
  s.framebuffer.reset(g.width, g.height);
  s.cells.set_geometry(g);
  s.graphics_tty.reset();
  s.graphics = true;
  colour = 15;
  std::string why;
  if (!platform::backend().start_graphics(why)) {
    s.graphics = false;
    std::fprintf(stderr,
                 "zarvik: graphics could not start: %s; ZARVIK_VIDEO=headless draws off-screen\n",
                 why.c_str());
    return;
  }
  initialised = true;
  ++s.changes;
}

void cleardevice() {
  require_graphics();
  platform::screen().framebuffer.clear(0);
  ++platform::screen().changes;
  platform::note_drawing();
}

void setcolor(int c) {
  require_graphics();
  colour = static_cast<std::uint8_t>(c & 15);
}

int getcolor() { return colour; }
void set_recorder(std::vector<Call>* calls) { recorder = calls; }
bool graphics_initialised() { return initialised; }

void line(int x1, int y1, int x2, int y2) {
  if (recorder) {
    recorder->push_back({'l', x1, y1, x2, y2, colour, {}});
    return;
  }
  require_graphics();
  platform::Screen& s = platform::screen();
  platform::Framebuffer& fb = s.framebuffer;
  const int w = fb.width(), h = fb.height();
  // Both ends on one side off the screen: nothing of the line can show.
  if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= w && x2 >= w) || (y1 >= h && y2 >= h))
    return;
  ++s.changes;
  platform::note_drawing();
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  // Both ends on the screen, as for nearly every stroke of a glyph: so is every pixel
  // between them, and the same steps run without a bounds check per pixel.
  if (x1 >= 0 && x1 < w && x2 >= 0 && x2 < w && y1 >= 0 && y1 < h && y2 >= 0 && y2 < h) {
    const std::uint8_t c = colour;
    if (y1 == y2) {  // the head bar of most glyphs
      std::memset(fb.row(y1) + std::min(x1, x2), c, static_cast<std::size_t>(dx) + 1);
      return;
    }
    // The steps are chosen without branches: in a short slanted stroke they alternate
    // too irregularly to be predicted.
    for (;;) {
      fb.row(y)[x] = c;
      if (x == x2 && y == y2) return;
      const int e2 = 2 * err;
      const bool step_x = e2 >= dy, step_y = e2 <= dx;
      err += (step_x ? dy : 0) + (step_y ? dx : 0);
      x += step_x ? sx : 0;
      y += step_y ? sy : 0;
    }
  }
  for (;;) {
    plot(fb, x, y);
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void outtextxy(int x, int y, const char* text) {
  if (recorder) {
    recorder->push_back({'t', x, y, 0, 0, colour, text});
    return;
  }
  require_graphics();
  platform::Framebuffer& fb = platform::screen().framebuffer;
  for (const char* p = text; *p; ++p, x += 8) {
    const std::uint8_t code = static_cast<std::uint8_t>(*p);
    const std::uint8_t* glyph = platform::font_vga8.glyph_for(platform::cp437_to_unicode[code]);
    if (!glyph) continue;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (glyph[r] & (0x80 >> c)) plot(fb, x + c, y + r);
  }
  ++platform::screen().changes;
  platform::note_drawing();
}

int getmaxy() {
  require_graphics();
  return platform::screen().framebuffer.height() - 1;
}

void closegraph() {
  platform::Screen& s = platform::screen();
  if (!initialised) return;
  const std::string& path = platform::settings().screenshot;
  if (!path.empty()) {
    std::string why;
    if (!platform::write_screenshot(path, s.framebuffer, why))
      std::fprintf(stderr, "zarvik: screenshot %s not written: %s\n", path.c_str(), why.c_str());
  }
  initialised = false;
  s.graphics = false;
  // A mode set clears the text screen and homes its cursor.
  s.text.clear();
  s.text_tty.reset();
  ++s.changes;
  platform::backend().end_graphics();
}

}  // namespace bgi
