#pragma once
// The graphics library as the shell uses it: seven calls on the 16-colour screen.
// Coordinates are signed 16-bit pixels, origin top-left, y downward.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bgi/framebuffer.h"

namespace bgi {

inline constexpr std::int16_t detect = 0;  // driver request: autodetect
inline constexpr std::int16_t ega = 3, vga = 9;
inline constexpr std::int16_t egahi = 1, vgahi = 2;

// Detects the adapter (ZARVIK_ADAPTER), switches to its highest-resolution mode and clears
// the screen. `path` names where driver files are; this stand-in needs none.
void initgraph(std::int16_t* driver, std::int16_t* mode, const char* path);
// The whole screen becomes colour 0.
void cleardevice();
// The colour (0..15) of every later line and outtextxy.
void setcolor(int colour);
// A solid one-pixel line, both end points drawn; whatever lies off the screen is clipped.
void line(int x1, int y1, int x2, int y2);
// Lines from one end to the other, each drawn as by line, in this order: the strokes of a
// glyph in one call.
using Segment = platform::Line;
void lines(const Segment* segments, std::size_t count);
// The pixels line lights for a line with both ends on a screen `width` pixels wide, each as
// y * width + x, appended to `out`.
void line_pixels(const Segment& line, int width, std::vector<std::uint32_t>& out);
// Lights pixels given as `from` + y * width + x (y from the top of the picture; every one
// on the screen; `furthest` the greatest of at[], the lowest in screen row `bottom`) in the
// current colour, as the lines they came from did; counts as `lines` line calls. They are lit when the picture is next looked
// at (platform/bgi/framebuffer.h), so `at` must stay until then: its owner settles the
// framebuffer before freeing or changing it.
void pixels(const std::uint32_t* at, std::size_t count, std::uint32_t furthest, std::size_t from,
            int bottom, unsigned long lines);
// A run of glyphs that `runs` draws when the picture is looked at (platform/bgi/framebuffer.h),
// its pixels on screen rows `top` to `bottom`, in the current colour; counts as `lines`
// line calls.
void run(const platform::Framebuffer::Runs* runs, std::uint32_t id, int top, int bottom,
         unsigned long lines);
// Text in the 8x8 font, the top-left corner of the first cell at (x, y).
void outtextxy(int x, int y, const char* text);
// The greatest valid y: 479 on VGA, 349 on EGA.
int getmaxy();
// Back to text mode; writes the ZARVIK_SCREENSHOT picture first.
void closegraph();

// Not part of the original library: for tests and the platform layer.
int getcolor();

// One recorded drawing call: 'l' for line (both ends), 't' for outtextxy (x1, y1 and text).
struct Call {
  char op;
  int x1, y1, x2, y2;
  int colour;
  std::string text;
  bool operator==(const Call&) const = default;
};
// Tests: while set, line and outtextxy append to `calls` and draw nothing (no initgraph
// needed). Null stops recording.
void set_recorder(std::vector<Call>* calls);

namespace detail {
extern bool initialised;
extern std::vector<Call>* recorder;
}  // namespace detail
// line and outtextxy go to a recorder (set_recorder).
inline bool recording() { return detail::recorder != nullptr; }
inline bool graphics_initialised() { return detail::initialised; }

}  // namespace bgi
