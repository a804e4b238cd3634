#include "platform/bgi/bgi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend/backend.h"
#include "platform/bgi/cp437.h"
#include "platform/bgi/font.h"
#include "platform/bgi/screen.h"
#include "platform/bgi/screenshot.h"
#include "platform/backend/settings.h"
#include "platform/backend/stop.h"

namespace bgi {

namespace detail {
bool initialised = false;
std::vector<Call>* recorder = nullptr;
}  // namespace detail

namespace {

using detail::initialised;
using detail::recorder;
std::uint8_t colour = 15;

// The library's own stop when a program draws without graphics: the PC's exact text.
void require_graphics() {
  if (initialised) return;
  std::fflush(stdout);
  std::fputs("\r\nBGI Error: Graphics not initialized (use 'initgraph')\r\n\r\n", stdout);
  std::fflush(stdout);
  // A run that a signal was ending still says so in its status.
  std::_Exit(platform::exit_status(255));
}

inline void plot(platform::Framebuffer& fb, int x, int y, std::uint8_t c) {
  if (x >= 0 && y >= 0 && x < fb.width() && y < fb.height()) fb.row(y)[x] = c;
}

// n >= 1 bytes of colour c from p. Glyph strokes are short: a few overlapping word stores
// cost less than the call of memset.
inline void fill_span(std::uint8_t* p, std::size_t n, std::uint8_t c) {
  if (n >= 16) {
    std::memset(p, c, n);
  } else if (n >= 8) {
    const std::uint64_t v = 0x0101010101010101ull * c;
    std::memcpy(p, &v, 8);
    std::memcpy(p + n - 8, &v, 8);
  } else if (n >= 4) {
    const std::uint32_t v = 0x01010101u * c;
    std::memcpy(p, &v, 4);
    std::memcpy(p + n - 4, &v, 4);
  } else {
    p[0] = c;
    p[n / 2] = c;
    p[n - 1] = c;
  }
}

// A line with every pixel on the screen: the same pixels as the steps of line_clipped, by
// pointer and without a bounds check. Whichever axis is nearer the line's direction moves at
// every step (the other now and then), so the line has max(dx, dy) steps. A row step adds a
// row; `Wrap` is for a line whose rows cross the end of the framebuffer's ring, where the
// pointer goes back by the whole picture.
template <bool Wrap>
void line_inside(platform::Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t c) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  if (dy == 0) {  // the head bar of most glyphs
    fill_span(fb.row(y1) + std::min(x1, x2), static_cast<std::size_t>(dx) + 1, c);
    return;
  }
  std::uint8_t* const pixels = fb.ring_begin();
  const std::ptrdiff_t w = fb.width(), whole = fb.ring_end() - pixels;
  const std::ptrdiff_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? w : -w;
  std::ptrdiff_t at = (fb.row(y1) - pixels) + x1;
  // The steps are chosen without branches: in a short slanted stroke they alternate too
  // irregularly to be predicted.
  int err = dx + dy;
  for (int n = std::max(dx, -dy); n > 0; --n) {
    pixels[at] = c;
    const int e2 = 2 * err;
    const bool step_x = e2 >= dy, step_y = e2 <= dx;
    err += (step_x ? dy : 0) + (step_y ? dx : 0);
    at += (step_x ? sx : 0) + (step_y ? sy : 0);
    if constexpr (Wrap) {
      if (at >= whole) at -= whole;
      if (at < 0) at += whole;
    }
  }
  pixels[at] = c;
}

// Any other line, one pixel a step, each pixel drawn only where it is on the screen.
[[gnu::noinline]] void line_clipped(platform::Framebuffer& fb, int x1, int y1, int x2, int y2,
                                    std::uint8_t c) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  for (;;) {
    plot(fb, x, y, c);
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

// Looked up once: every line needs the screen.
platform::Screen& the_screen = platform::screen();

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
  // Where nothing can look back at what scrolls off (headless), nothing of it is kept.
  s.memory.reset(g.width, g.cell_height, platform::backend().shows_while_running());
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

void line(int x1, int y1, int x2, int y2) {
  const Segment one{x1, y1, x2, y2};
  lines(&one, 1);
}

void lines(const Segment* segments, std::size_t count) {
  if (recorder) [[unlikely]] {
    for (std::size_t i = 0; i < count; ++i) {
      const Segment& l = segments[i];
      recorder->push_back({'l', l.x1, l.y1, l.x2, l.y2, colour, {}});
    }
    return;
  }
  require_graphics();
  platform::Screen& s = the_screen;
  platform::Framebuffer& fb = s.framebuffer;
  const int w = fb.width(), h = fb.height();
  unsigned long drawn = 0;
  int bottom = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto [x1, y1, x2, y2] = segments[i];
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= w && x2 >= w) ||
        (y1 >= h && y2 >= h))
      continue;
    ++drawn;
    bottom = std::max(bottom, std::min(std::max(y1, y2), h - 1));
  }
  if (drawn == 0) return;
  // Drawn when the picture is next looked at, if it still shows by then.
  fb.defer_lines(segments, count, bottom, colour);
  s.changes += drawn;
  platform::note_drawings(drawn);
}

void line_pixels(const Segment& l, int width, std::vector<std::uint32_t>& out) {
  // The steps of line_inside, on plain rows.
  const int dx = std::abs(l.x2 - l.x1), dy = -std::abs(l.y2 - l.y1);
  const std::ptrdiff_t sx = l.x1 < l.x2 ? 1 : -1, sy = l.y1 < l.y2 ? width : -width;
  std::ptrdiff_t at = static_cast<std::ptrdiff_t>(l.y1) * width + l.x1;
  int err = dx + dy;
  for (int n = std::max(dx, -dy); n > 0; --n) {
    out.push_back(static_cast<std::uint32_t>(at));
    const int e2 = 2 * err;
    const bool step_x = e2 >= dy, step_y = e2 <= dx;
    err += (step_x ? dy : 0) + (step_y ? dx : 0);
    at += (step_x ? sx : 0) + (step_y ? sy : 0);
  }
  out.push_back(static_cast<std::uint32_t>(at));
}

void pixels(const std::uint32_t* at, std::size_t count, std::uint32_t furthest, std::size_t from,
            int bottom, unsigned long lines) {
  require_graphics();
  platform::Screen& s = the_screen;
  platform::Framebuffer& fb = s.framebuffer;
  // Drawn when the picture is next looked at, if it still shows by then.
  fb.defer_pixels(at, static_cast<std::uint32_t>(count), furthest, from, bottom, colour);
  if (lines == 0) return;
  s.changes += lines;
  platform::note_drawings(lines);
}

void run(const platform::Framebuffer::Runs* runs, std::uint32_t id, int top, int bottom,
         unsigned long lines) {
  require_graphics();
  platform::Screen& s = the_screen;
  s.framebuffer.defer_run(runs, id, top, bottom, colour);
  s.changes += lines;
  platform::note_drawings(lines);
}

void outtextxy(int x, int y, const char* text) {
  if (recorder) {
    recorder->push_back({'t', x, y, 0, 0, colour, text});
    return;
  }
  require_graphics();
  platform::screen().framebuffer.defer_text(x, y, text, colour);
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

namespace platform {

void draw_lines(Framebuffer& fb, const Line* lines, std::size_t count, std::uint8_t c) {
  const int w = fb.width(), h = fb.height();
  for (std::size_t i = 0; i < count; ++i) {
    const auto [x1, y1, x2, y2] = lines[i];
    // Both ends on one side off the screen: nothing of the line can show.
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= w && x2 >= w) ||
        (y1 >= h && y2 >= h))
      continue;
    // Both ends on the screen, as for nearly every stroke of a glyph: so is every pixel
    // between them.
    if (x1 >= 0 && x1 < w && x2 >= 0 && x2 < w && y1 >= 0 && y1 < h && y2 >= 0 && y2 < h) {
      if (fb.rows_in_order(std::min(y1, y2), std::max(y1, y2))) [[likely]]
        bgi::line_inside<false>(fb, x1, y1, x2, y2, c);
      else
        bgi::line_inside<true>(fb, x1, y1, x2, y2, c);
    } else {
      bgi::line_clipped(fb, x1, y1, x2, y2, c);
    }
  }
}

void draw_text(Framebuffer& fb, int x, int y, std::string_view text, std::uint8_t c) {
  for (std::size_t i = 0; i < text.size(); ++i, x += 8) {
    const std::uint8_t code = static_cast<std::uint8_t>(text[i]);
    const std::uint8_t* glyph = font_vga8.glyph_for(cp437_to_unicode[code]);
    if (!glyph) continue;
    for (int r = 0; r < 8; ++r)
      for (int k = 0; k < 8; ++k)
        if (glyph[r] & (0x80 >> k)) bgi::plot(fb, x + k, y + r, c);
  }
}

}  // namespace platform
