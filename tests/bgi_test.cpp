// The graphics calls: lines with clipping, text cells, colours, and the stop without graphics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "tests/support/graphics_fixture.h"

using testing_support::GraphicsTest;
using testing_support::lit_pixels;
using Pixels = std::vector<std::pair<int, int>>;

namespace {

struct LineCase {
  const char* what;
  int x1, y1, x2, y2;
  Pixels expected;  // empty with `count` set: only the count is checked
  size_t count;
};

class LineTest : public GraphicsTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, DrawsExactlyTheseOnScreenPixels) {
  const LineCase& c = GetParam();
  bgi::setcolor(5);
  bgi::line(c.x1, c.y1, c.x2, c.y2);
  const Pixels lit = lit_pixels();
  if (c.expected.empty()) {
    EXPECT_EQ(lit.size(), c.count) << c.what;
  } else {
    EXPECT_EQ(lit, c.expected) << c.what;
  }
  for (auto [x, y] : lit) EXPECT_EQ(platform::screen().framebuffer.get(x, y), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineTest,
    ::testing::Values(
        LineCase{"a point", 5, 5, 5, 5, {{5, 5}}, 1},
        LineCase{"both ends drawn", 0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 4},
        LineCase{"drawn backwards", 3, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 4},
        LineCase{"vertical", 10, 2, 10, 4, {{10, 2}, {10, 3}, {10, 4}}, 3},
        LineCase{"diagonal", 0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}, 3},
        LineCase{"clipped at the left", -2, 1, 1, 1, {{0, 1}, {1, 1}}, 2},
        LineCase{"clipped at the bottom right", 639, 479, 700, 479, {{639, 479}}, 1},
        LineCase{"wholly left of the screen", -5, 0, -1, 10, {}, 0},
        LineCase{"wholly below the screen", 0, 480, 600, 900, {}, 0},
        LineCase{"16-bit extremes crossing the screen", -32768, -32768, 32767, 32767, {}, 480},
        LineCase{"far off to the right", 4915, 10, 5000, 20, {}, 0}),
    [](const ::testing::TestParamInfo<LineCase>& p) { return "case" + std::to_string(p.index); });

// The line's definition, one pixel a step with a bounds check each, into plain rows.
void plot_by_steps(std::vector<std::uint8_t>& rows, int w, int h, int x1, int y1, int x2,
                   int y2, std::uint8_t c) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy, x = x1, y = y1;
  for (;;) {
    if (x >= 0 && y >= 0 && x < w && y < h) rows[static_cast<std::size_t>(y * w + x)] = c;
    if (x == x2 && y == y2) return;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

TEST_F(GraphicsTest, LinesDrawTheSamePixelsAsStepByStepPlotting) {  // also as pixel lists
  // Every short line from points at the corners, the edges, the middle and the rows where
  // the framebuffer's ring wraps once the picture has scrolled, in every direction, and
  // long random lines partly off the screen; on a screen not scrolled and scrolled.
  platform::Framebuffer& fb = platform::screen().framebuffer;
  const int w = fb.width(), h = fb.height();
  std::mt19937 rng(19);
  for (const int scrolled : {0, 100}) {
    bgi::cleardevice();
    fb.scroll_up(scrolled, 0);
    std::vector<std::uint8_t> want(static_cast<std::size_t>(w * h), 0);
    struct Line { int x1, y1, x2, y2; };
    std::vector<Line> lines;
    for (const auto& [ax, ay] : {std::pair{0, 0}, {w - 1, h - 1}, {w - 1, 3}, {5, h - 2},
                                {320, 240}, {200, h - scrolled - 1}, {w - 1, h - scrolled},
                                {0, h - scrolled}})
      for (int ex = -13; ex <= 13; ++ex)
        for (int ey = -13; ey <= 13; ++ey) lines.push_back({ax, ay, ax + ex, ay + ey});
    for (int i = 0; i < 3000; ++i) {
      auto at = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n + 80)) - 40; };
      lines.push_back({at(w), at(h), at(w), at(h)});
    }
    std::vector<std::vector<std::uint32_t>> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      const auto c = static_cast<std::uint8_t>(1 + i % 15);
      bgi::setcolor(c);
      // Lines with both ends on the screen also as the pixel lists the glyph renderer keeps.
      const bool inside = l.x1 >= 0 && l.x1 < w && l.x2 >= 0 && l.x2 < w && l.y1 >= 0 &&
                          l.y1 < h && l.y2 >= 0 && l.y2 < h;
      if (inside && i % 2 == 1) {
        // The list is drawn when the picture is looked at, so it must live until then.
        std::vector<std::uint32_t>& at = kept.emplace_back();
        bgi::line_pixels({l.x1, l.y1, l.x2, l.y2}, w, at);
        bgi::pixels(at.data(), at.size(), *std::max_element(at.begin(), at.end()), 0,
                    std::max(l.y1, l.y2), 1);
      } else {
        bgi::line(l.x1, l.y1, l.x2, l.y2);
      }
      plot_by_steps(want, w, h, l.x1, l.y1, l.x2, l.y2, c);
      if (i % 64 == 63 || i + 1 == lines.size()) {
        ASSERT_EQ(fb.linear(), want) << "scrolled " << scrolled << ", lines up to " << i << ": ("
                                     << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
      }
    }
  }
}

TEST_F(GraphicsTest, DigitIsDrawnInTheTextFontAtItsCell) {
  bgi::setcolor(14);
  bgi::outtextxy(20, 42, "7");
  const Pixels lit = lit_pixels();
  ASSERT_FALSE(lit.empty());
  for (auto [x, y] : lit) {
    EXPECT_GE(x, 20);
    EXPECT_LT(x, 28);
    EXPECT_GE(y, 42);
    EXPECT_LT(y, 50);
  }
  // The 8x8 seven has a full top bar in its first row.
  int top_row = 0;
  for (auto [x, y] : lit) top_row += y == 42;
  EXPECT_GE(top_row, 5);
}

TEST_F(GraphicsTest, ScreenSizeFollowsTheAdapter) {
  EXPECT_EQ(bgi::getmaxy(), 479);
  testing_support::stop_graphics();
  testing_support::start_graphics(platform::Adapter::ega);
  EXPECT_EQ(bgi::getmaxy(), 349);
  EXPECT_EQ(platform::screen().framebuffer.width(), 640);
}

TEST_F(GraphicsTest, CleardeviceMakesEveryPixelBackground) {
  bgi::setcolor(3);
  bgi::line(0, 0, 639, 479);
  bgi::cleardevice();
  EXPECT_TRUE(lit_pixels().empty());
  EXPECT_EQ(bgi::getcolor(), 3);  // the colour outlives the clear
}

// Without graphics, the first drawing call ends the program with the library's message.
TEST(BgiWithoutGraphics, FirstDrawingCallStopsWithStatus255) {
  const std::string out = testing_support::temp_dir("bgi") + "/stdout";
  EXPECT_EXIT(
      {
        if (!std::freopen(out.c_str(), "w", stdout)) std::abort();
        bgi::closegraph();
        bgi::cleardevice();
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(testing_support::read_file(out),
            "\r\nBGI Error: Graphics not initialized (use 'initgraph')\r\n\r\n");
}

}  // namespace
