// The joined composition on any keys: a line laid out and drawn at once (drawkeys), typed
// key by key (drawtyped, which clears and redraws syllables in place), drawn as ZHAP draws a
// line (drawline, folding at the edge) and through the line editor's layout (line_layout.h)
// must leave the same picture where they lie on one row, and no layout may reach outside
// its keys. A difference aborts.
//
// Input: the keys of one line (at most 120), with the shipped glyph set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "glyph/glyph.h"
#include "glyph/globals.h"
#include "glyph/joined.h"
#include "glyph/line_layout.h"
#include "platform/backend/settings.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "tests/fuzz/fuzz_support.h"

extern const unsigned char embedded_glyph_file[];
extern const unsigned long embedded_glyph_file_size;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::quiet_stdout();
  return 0;
}

namespace {

void start() {
  fuzz_support::start_graphics(platform::Adapter::vga);
  platform::Settings s = platform::settings();
  s.composition = platform::Composition::joined;
  platform::set_settings(s);
  fp = dos::fopen_memory(embedded_glyph_file, embedded_glyph_file_size);
  bgi::setcolor(static_cast<int>(clr));  // as the shell draws, in the colour `clr` names
}

void stop() {
  dos::fclose(fp);
  fp = nullptr;
  bgi::closegraph();
}

std::vector<std::uint8_t> picture() { return platform::screen().framebuffer.linear(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
  if (length > 120) return 0;
  std::vector<std::uint8_t> keys(data, data + length);
  // Keys only: a line feed, a carriage return or Escape never reaches a line of keys.
  for (std::uint8_t& k : keys)
    if (k == '\n' || k == '\r' || k == 27) k = ' ';

  // Each syllable is at least one key, and the shares of its keys make up its width.
  glyph::Syllable s;
  for (std::size_t i = 0; i < keys.size();) {
    const std::size_t len = glyph::syllable_length(keys.data() + i, keys.size() - i);
    if (len == 0 || i + len > keys.size()) std::abort();
    glyph::lay_out_syllable(keys.data() + i, len, s);
    int sum = 0;
    for (int share : s.share) sum += share;
    if (s.share.size() != len || sum != s.width) std::abort();
    i += len;
  }
  const int width = glyph::joined_width(keys.data(), keys.size());

  start();
  std::int16_t x = 0, y = 100;
  drawkeys(&x, &y, keys.data(), keys.size());
  const auto whole = picture();
  if (x != width) std::abort();
  stop();

  start();
  x = 0;
  y = 100;
  for (std::size_t n = 1; n <= keys.size(); ++n) drawtyped(&x, &y, keys.data(), n);
  if (x != width || picture() != whole) std::abort();
  stop();

  // On one row (not past the edge), drawline and the editor's layout draw the same.
  if (width <= 640) {
    start();
    x = 0;
    if (drawline(&x, 100, keys.data(), nullptr, keys.size(), 640) != keys.size() || x != width ||
        picture() != whole)
      std::abort();
    stop();
  }
  start();
  const std::string_view line(reinterpret_cast<const char*>(keys.data()), keys.size());
  const std::vector<glyph::KeySpot> spots = glyph::lay_out(0, line, 640);
  std::vector<std::int16_t> rows;
  for (int r = 0; r <= spots.back().row; ++r) rows.push_back(static_cast<std::int16_t>(100 + 22 * r));
  glyph::draw_keys(line, spots, 0, keys.size(), rows);
  if (spots.back().row == 0 && width <= 640 && picture() != whole) std::abort();
  stop();
  return 0;
}
