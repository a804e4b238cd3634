#pragma once
// The drawing of a ZHAP of about 1 MiB without the glyph file: a million glyph-sized groups
// of six short lines along the bottom line, with a line end every 15,000 advances, so that
// the backends are measured on what ZHAP asks of them and nothing else. Graphics are started
// and ended here on whatever backend is set.
#include <benchmark/benchmark.h>

#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"

inline void draw_zhap_load(benchmark::State& state) {
  std::int16_t driver = bgi::detect, mode = 0;
  bgi::initgraph(&driver, &mode, "");
  bgi::setcolor(2);
  constexpr int glyphs = 1'000'000, advances = 15'000, per_line = glyphs / advances;
  for (auto _ : state) {
    int x = 0;
    for (int g = 0; g < glyphs; ++g) {
      const int y = 440;
      bgi::line(x, y, x + 6, y);
      bgi::line(x + 6, y, x + 6, y + 12);
      bgi::line(x, y + 6, x + 6, y + 6);
      bgi::line(x + 1, y, x + 1, y + 10);
      bgi::line(x + 3, y + 3, x + 5, y + 9);
      bgi::line(x, y + 12, x + 4, y + 14);
      x += 8;
      if (g % per_line == per_line - 1) {
        dos::console_write("\r\n", 2);
        x = 0;
      }
    }
  }
  bgi::closegraph();
}
