// Drawing kept to be done when the picture is looked at (platform/bgi/framebuffer.h), and the
// text shadow's list worked in when it is read (platform/bgi/scrollback.h), show exactly
// what doing everything at once shows: every picture read on the way, the scrollback as its
// view shows it, the text a selection copies, and the screenshot at the end, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "glyph/globals.h"
#include "glyph/glyph.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "platform/bgi/screenshot.h"
#include "platform/dos/drives.h"
#include "platform/dos/textfile.h"
#include "shell/shell.h"
#include "tests/support/graphics_fixture.h"

extern const unsigned char embedded_glyph_file[];
extern const unsigned long embedded_glyph_file_size;

namespace {

using testing_support::Pictures;

// A run shaped like ZHAP of a random file and then some: glyphs and signs through drawchar,
// line advances that scroll, now and then a colour, a digit (drawn as text), a sign at the
// left edge and a line past the right one (both drawn as lines, clipped), a line anywhere
// on the screen, a cleared screen,
// the glyph file on disk rewritten to another version; the picture is read at random
// points (as a present reads it), with a view some way back into the scrollback and the
// text of a selection somewhere in it. Gives all that was read, then the whole scrollback
// and the text of all of it, the screenshot's bytes last.
Pictures run(platform::Adapter adapter, bool deferring, unsigned seed, const std::string& dir) {
  const std::string path = dir + "/data.dat";
  const std::string shipped(reinterpret_cast<const char*>(embedded_glyph_file), embedded_glyph_file_size);
  // Another version: more strokes for k, and a's moved down by a pixel row or so.
  std::string edited = shipped;
  for (std::size_t i = 0; i + 7 <= edited.size(); i += 7)
    if (edited[i] == 'a') edited[i + 4] = static_cast<char>(edited[i + 4] + 20 == 13 || edited[i + 4] + 20 == 26 ? edited[i + 4] : edited[i + 4] + 20);
  edited += std::string("kI\x28\x00\x28\x00\n", 7) + std::string("kL\x96\x00\xc8\x00\n", 7);
  const std::string versions[] = {shipped, edited};
  testing_support::write_file(path, versions[0]);

  reset_globals();
  testing_support::start_graphics(adapter);
  platform::Framebuffer& fb = platform::screen().framebuffer;
  platform::ScreenMemory& memory = platform::screen().memory;
  fb.defer(deferring);
  memory.shadow.defer(deferring);
  fp = dos::fopen(path.c_str(), "r");
  EXPECT_NE(fp, nullptr);
  bgi::setcolor(2);
  std::mt19937 random(seed);
  Pictures pictures;
  std::vector<std::uint8_t> scratch;
  std::vector<const std::uint8_t*> rows;
  // The view `back` rows up and the text between two points of the scrollback and picture.
  const auto look_back = [&](int back, int ax, int ay, int hx, int hy) {
    platform::view_rows(fb, memory.scrollback, back, memory.shadow, {}, scratch, rows);
    std::vector<std::uint8_t> seen;
    for (const std::uint8_t* row : rows) seen.insert(seen.end(), row, row + fb.width());
    pictures.push_back(std::move(seen));
    const std::int64_t top = memory.shadow.offset() - memory.scrollback.rows();
    const std::string text = platform::selected_text(memory.shadow, {true, ax, hx, top + ay, top + hy});
    pictures.emplace_back(text.begin(), text.end());
  };
  std::int16_t x = 0, y = 0;
  const char keys[] = "kKgGHMNRTYaaIioOeEuU  ";
  int version = 0;
  // Mostly glyphs and line advances, as in ZHAP, so that much scrolls off between two
  // looks; now and then whatever is drawn at once, which makes the kept work be done.
  for (int step = 0; step < 16000; ++step) {
    const auto r = static_cast<unsigned>(random() % 4000);
    if (r < 3000) {
      drawchar(&x, &y, static_cast<std::uint8_t>(keys[random() % (sizeof keys - 1)]));
    } else if (r < 3700) {
      nextline(&x, &y);
    } else if (r < 3740) {
      bgi::setcolor(1 + static_cast<int>(random() % 15));
    } else if (r < 3752) {
      drawchar(&x, &y, static_cast<std::uint8_t>('0' + random() % 10));
    } else if (r < 3764) {
      nextline(&x, &y);
      drawchar(&x, &y, 'e');  // its origin left of the screen
    } else if (r < 3770) {
      x = static_cast<std::int16_t>(600 + random() % 60);  // on past the right edge
    } else if (r < 3772) {
      y = 0;
      bgi::cleardevice();
    } else if (r < 3790) {
      y = static_cast<std::int16_t>(random() % static_cast<unsigned>(bgi::getmaxy() - 20));
    } else if (r < 3792) {
      version = 1 - version;
      testing_support::rewrite_glyph_file(path, versions[version]);
    } else if (r < 3940) {
      for (int n = static_cast<int>(random() % 40); n > 0; --n)
        drawchar(&x, &y, static_cast<std::uint8_t>(keys[random() % (sizeof keys - 1)]));
      nextline(&x, &y);
    } else if (r < 3945) {
      // A scroll by any number of rows, at times more than the screen's.
      const int by = 1 + static_cast<int>(random() % 40);
      fb.scroll_up(by + (random() % 8 ? 0 : fb.height()), 0);
      if (random() % 2) {
        // Lines of glyphs until the rows that came in reach the top, and a look while they
        // cross it: their blanking is split there.
        const std::int64_t in = fb.scrolled();
        while (fb.scrolled() - in <= fb.height() - by) {
          for (int n = static_cast<int>(random() % 30); n > 0; --n)
            drawchar(&x, &y, static_cast<std::uint8_t>(keys[random() % (sizeof keys - 1)]));
          nextline(&x, &y);
        }
        pictures.push_back(fb.linear());
        // At times the page above it too, which the split's upper part is done for.
        if (random() % 2) look_back(std::min(memory.scrollback.rows(), fb.height()), 0, 0, 0, 0);
      }
    } else if (r < 3963) {
      // Pages of it with no look between, so that the kept work is pruned on the way.
      for (int n = 0; n < 6000; ++n) {
        const auto k = static_cast<unsigned>(random() % 64);
        if (k < 50) drawchar(&x, &y, static_cast<std::uint8_t>(keys[k % (sizeof keys - 1)]));
        else if (k < 62) nextline(&x, &y);
        else if (k < 63) drawchar(&x, &y, static_cast<std::uint8_t>('0' + n % 10));
        else x = static_cast<std::int16_t>(630);
      }
    } else {
      pictures.push_back(fb.linear());
      // Often from the oldest row kept, where what was kept to do is passed over.
      const auto kept = static_cast<unsigned>(memory.scrollback.rows() + fb.height());
      const bool oldest = random() % 2;
      look_back(oldest ? memory.scrollback.rows() : static_cast<int>(random() % (kept - fb.height() + 1)),
                static_cast<int>(random() % 640), oldest ? 0 : static_cast<int>(random() % kept),
                static_cast<int>(random() % 640), static_cast<int>(random() % kept));
    }
  }
  // All of it: each page of the scrollback, and its text from the oldest row to the last.
  for (int back = memory.scrollback.rows(); back > 0; back -= fb.height())
    look_back(back, 0, 0, 0, 0);
  look_back(0, 0, 0, 640, memory.scrollback.rows() + fb.height());
  const std::string shot = dir + (deferring ? "/deferred.png" : "/at_once.png");
  std::string why;
  EXPECT_TRUE(platform::write_screenshot(shot, fb, why)) << why;
  const std::string png = testing_support::read_file(shot);
  pictures.emplace_back(png.begin(), png.end());
  dos::fclose(fp);
  fp = nullptr;
  fb.defer(true);
  memory.shadow.defer(true);
  testing_support::stop_graphics();
  reset_globals();
  return pictures;
}

}  // namespace

TEST(DeferredDrawing, EveryPictureAndTheScreenshotAreThoseOfDrawingAtOnce) {
  const std::string dir = testing_support::temp_dir("deferred_drawing");
  platform::reset_drives({{'Z', "/"}}, "/");
  for (const platform::Adapter adapter : {platform::Adapter::vga, platform::Adapter::ega}) {
    for (const unsigned seed : {1u, 2u}) {
      const Pictures want = run(adapter, false, seed, dir);
      const Pictures got = run(adapter, true, seed, dir);
      ASSERT_GT(want.size(), 100u);
      // The last is the screenshot.
      ASSERT_TRUE(testing_support::same_pictures(want, got))
          << (adapter == platform::Adapter::ega ? "EGA" : "VGA") << ", seed " << seed;
    }
  }
}

// A glyph partly scrolled off still shows its lower part, and its upper part, which lands on
// ring rows that come in again at the bottom, does not show there: they come in blank.
TEST(DeferredDrawing, APartlyScrolledOffGlyphShowsOnlyWhatIsStillOnTheScreen) {
  testing_support::start_graphics();
  platform::Framebuffer& fb = platform::screen().framebuffer;
  const int w = fb.width(), h = fb.height();
  // An L of pixels from its origin: down the left ten rows, then four to the right.
  std::vector<std::uint32_t> at;
  for (int r = 0; r < 10; ++r) at.push_back(static_cast<std::uint32_t>(r * w));
  for (int c = 1; c < 5; ++c) at.push_back(static_cast<std::uint32_t>(9 * w + c));
  const auto lit = [&] {
    const std::vector<std::uint8_t> picture = fb.linear();
    std::vector<std::pair<int, int>> out;
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px)
        if (picture[static_cast<std::size_t>(py) * w + px] == 4) out.emplace_back(px, py);
    return out;
  };
  fb.defer_pixels(at.data(), static_cast<std::uint32_t>(at.size()), at.back(), 0, 9, 4);
  fb.scroll_up(8, 0);
  // Rows 8 and 9 of it are the screen's rows 0 and 1.
  EXPECT_EQ(lit(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  fb.defer_pixels(at.data(), static_cast<std::uint32_t>(at.size()), at.back(), 100, 9, 4);
  fb.scroll_up(3, 0);
  fb.scroll_up(3, 0);
  // Its rows 6 to 9 are the screen's 0 to 3; rows 0 to 5 are off the top, and so are
  // the ring rows they were drawn on, which came in again at the bottom.
  EXPECT_EQ(lit(), (std::vector<std::pair<int, int>>{
                       {100, 0}, {100, 1}, {100, 2}, {100, 3}, {101, 3}, {102, 3}, {103, 3}, {104, 3}}));
  fb.settle();  // what waits above the screen draws from `at`, which goes now
  testing_support::stop_graphics();
}

// Pruning the kept work drops what lies wholly above the rows kept, and nothing more: a
// pixel drawn on the screen's bottom row and scrolled up to be exactly the oldest kept row
// is still drawn when the scrollback reads that row, however much was asked for between.
TEST(DeferredDrawing, WorkOnTheOldestKeptRowOutlivesPruning) {
  platform::Framebuffer fb;
  platform::ScreenMemory memory;
  fb.reset(16, 8);
  memory.reset(16, 4);
  memory.scrollback.reset(16, 4, 2);  // 8 rows kept
  fb.set_watcher(&memory);
  fb.scroll_up(1, 0);  // the ring is as tall as the screen and the rows kept from here
  const std::uint32_t at[1] = {0};
  fb.defer_pixels(at, 1, 0, 7 * 16 + 3, 7, 9);
  fb.scroll_up(8, 0);
  fb.scroll_up(7, 0);  // its row is line row 8, and so is the oldest kept: 16 - 8
  for (int n = 0; n < 20000; ++n) fb.defer_pixels(at, 1, 0, static_cast<std::size_t>(n % 16), 0, 1);
  ASSERT_EQ(memory.scrollback.rows(), 8);
  std::uint8_t row[16];
  memory.scrollback.row(0, row);
  EXPECT_EQ(row[3], 9);
  EXPECT_EQ(row[4], 0);
}
