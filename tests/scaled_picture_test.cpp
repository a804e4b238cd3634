// The window's picture: whole or half scale, letterboxing, and rows stretched to 4:3.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backend/scaled_picture.h"

using platform::draw_scaled;
using platform::fit;
using platform::Placement;
using platform::Target;

namespace {

struct FitCase {
  int w, h;
  Placement expected;
};

TEST(WindowPicture, FitsTheLargestWholeOrHalfScaleCentred) {
  const FitCase cases[] = {
      {1280, 960, {0, 0, 1280, 960, 4}},
      {1300, 1000, {10, 20, 1280, 960, 4}},   // a little larger: bars, same scale
      {1919, 1200, {159, 0, 1600, 1200, 5}},  // one pixel short of scale 3 across: 2.5
      {1599, 1200, {159, 120, 1280, 960, 4}},  // one pixel short of 2.5 across: 2
      {3000, 1440, {540, 0, 1920, 1440, 6}},  // wide window: bars left and right
      {960, 720, {0, 0, 960, 720, 3}},        // 1.5
      {1366, 741, {203, 10, 960, 720, 3}},    // a laptop's screen below its panel
      {640, 480, {0, 0, 640, 480, 2}},
      {500, 300, {-70, -90, 640, 480, 2}},    // smaller than one: never below scale 1
      {40000, 30000, {14880, 11160, 10240, 7680, 32}},  // never above 16
  };
  for (const FitCase& c : cases) {
    const Placement p = fit(c.w, c.h);
    EXPECT_EQ(p.x, c.expected.x) << c.w << "x" << c.h;
    EXPECT_EQ(p.y, c.expected.y) << c.w << "x" << c.h;
    EXPECT_EQ(p.halves, c.expected.halves) << c.w << "x" << c.h;
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
  }
}

// A source of 640 x `height` whose row y has colour y % 16, drawn into a window.
struct Drawn {
  int w, h;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
};

Drawn draw(int height, int window_w, int window_h) {
  std::vector<std::vector<std::uint8_t>> source(height, std::vector<std::uint8_t>(640));
  std::vector<const std::uint8_t*> rows;
  for (int y = 0; y < height; ++y) {
    source[y].assign(640, static_cast<std::uint8_t>(y % 16));
    source[y][0] = 15;  // the left edge marks where the picture begins
    rows.push_back(source[y].data());
  }
  std::uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = 0x100u + static_cast<std::uint32_t>(i);
  Drawn d{window_w, window_h, std::vector<std::uint32_t>(window_w * window_h, 0)};
  draw_scaled(rows.data(), 640, height, colours, fit(window_w, window_h),
              Target{d.pixels.data(), window_w * 4, window_w, window_h});
  return d;
}

TEST(WindowPicture, ScalesPixelsWholeAndLeavesTheBarsAlone) {
  const Drawn d = draw(480, 1300, 1000);  // scale 2 at (10, 20)
  EXPECT_EQ(d.at(9, 500), 0u);            // bar untouched
  EXPECT_EQ(d.at(10, 20), 0x10Fu);        // the marked left edge, two pixels wide
  EXPECT_EQ(d.at(11, 21), 0x10Fu);
  EXPECT_EQ(d.at(12, 20), 0x100u);
  EXPECT_EQ(d.at(12, 22), 0x101u);        // source row 1 starts two rows down
  EXPECT_EQ(d.at(1289, 979), 0x100u + 479 % 16);
  EXPECT_EQ(d.at(1290, 979), 0u);
  EXPECT_EQ(d.at(500, 980), 0u);
}

TEST(WindowPicture, AtOneAndAHalfEveryOtherPixelIsTwoWide) {
  const Drawn d = draw(480, 960, 720);
  EXPECT_EQ(d.at(0, 0), 0x10Fu);  // source column 0: two window columns
  EXPECT_EQ(d.at(1, 0), 0x10Fu);
  EXPECT_EQ(d.at(2, 0), 0x100u);  // column 1: one
  EXPECT_EQ(d.at(0, 1), 0x10Fu);  // row 0: two window rows, row 1: one
  EXPECT_EQ(d.at(5, 2), 0x101u);
  EXPECT_EQ(d.at(5, 3), 0x102u);
  EXPECT_EQ(d.at(959, 719), 0x100u + 479 % 16);  // the last column and row reach the edges
}

TEST(WindowPicture, StretchesShortModesToTheFullHeight) {
  // 350 EGA rows and 400 text rows fill all 480 rows of the shape, top to bottom.
  for (int height : {350, 400}) {
    const Drawn d = draw(height, 640, 480);
    EXPECT_EQ(d.at(5, 0), 0x100u) << height;
    EXPECT_EQ(d.at(5, 479), 0x100u + static_cast<std::uint32_t>((height - 1) % 16)) << height;
  }
}

TEST(WindowPicture, CutsOffWhatFallsOutsideASmallWindow) {
  const Drawn d = draw(480, 500, 300);  // placed at (-70, -90); must not write outside
  EXPECT_EQ(d.at(0, 0), 0x100u + 90 % 16);
  EXPECT_EQ(d.at(499, 299), 0x100u + 389 % 16);
}

}  // namespace
