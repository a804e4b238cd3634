// The graphics calls: lines with clipping, text cells, colours, and the stop without graphics.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/bgi.h"
#include "platform/screen.h"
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
        std::freopen(out.c_str(), "w", stdout);
        bgi::closegraph();
        bgi::cleardevice();
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(testing_support::read_file(out),
            "\r\nBGI Error: Graphics not initialized (use 'initgraph')\r\n\r\n");
}

}  // namespace
