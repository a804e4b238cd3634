// Lines of keys handed to the framebuffer as runs (glyph/line_runs.h) show exactly what
// drawing every key at once through drawchar shows: every picture read on the way, the
// scrollback's pages, the text a selection copies and the screenshot, byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "glyph/globals.h"
#include "glyph/glyph.h"
#include "glyph/line_runs.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "platform/dos/drives.h"
#include "platform/dos/textfile.h"
#include "shell/shell.h"
#include "tests/support/graphics_fixture.h"

extern const unsigned char embedded_glyph_file[];
extern const unsigned long embedded_glyph_file_size;

namespace {

using Pictures = std::vector<std::vector<std::uint8_t>>;

// Lines of random keys through drawline as ZHAP draws them (signs, digits, lines past the
// right edge, a sign at the left one), with line advances that scroll, colours, cleared
// screens, scrolls of any size and the glyph file rewritten; looks at random points at the
// picture, some way back into the scrollback and at the text of a selection.
Pictures run(platform::Adapter adapter, bool runs, unsigned seed, const std::string& dir) {
  const std::string path = dir + "/data.dat";
  const std::string shipped(reinterpret_cast<const char*>(embedded_glyph_file), embedded_glyph_file_size);
  const std::string edited = shipped + std::string("kI\x28\x00\x28\x00\n", 7) + std::string("kL\x96\x00\xc8\x00\n", 7);
  const std::string versions[] = {shipped, edited};
  testing_support::write_file(path, versions[0]);
  reset_globals();
  testing_support::start_graphics(adapter);
  platform::Framebuffer& fb = platform::screen().framebuffer;
  platform::ScreenMemory& memory = platform::screen().memory;
  fb.defer(runs);
  memory.shadow.defer(runs);
  glyph::use_line_runs(runs);
  fp = dos::fopen(path.c_str(), "r");
  EXPECT_NE(fp, nullptr);
  bgi::setcolor(2);
  std::mt19937 random(seed);
  Pictures pictures;
  std::vector<std::uint8_t> scratch;
  std::vector<const std::uint8_t*> rows;
  const auto look = [&] {
    pictures.push_back(fb.linear());
    const int kept = memory.scrollback.rows();
    const int back = random() % 2 ? kept : static_cast<int>(random() % (kept + 1));
    platform::view_rows(fb, memory.scrollback, back, memory.shadow, {}, scratch, rows);
    std::vector<std::uint8_t> seen;
    for (const std::uint8_t* row : rows) seen.insert(seen.end(), row, row + fb.width());
    pictures.push_back(std::move(seen));
    const std::int64_t top = memory.shadow.offset() - kept;
    const std::int64_t a = top + static_cast<int>(random() % (kept + fb.height()));
    const std::string text = platform::selected_text(memory.shadow, {true, 0, 640, a, a + 200});
    pictures.emplace_back(text.begin(), text.end());
  };
  const std::string keys = "kKgGHMNRTYaaIioOeEuU  5";
  std::int16_t x = 0, y = 0;
  int version = 0;
  for (int step = 0; step < 6000; ++step) {
    const auto r = static_cast<unsigned>(random() % 1000);
    if (r < 900) {
      std::string line;
      for (int n = static_cast<int>(random() % 70); n > 0; --n) line += keys[random() % keys.size()];
      if (random() % 8 == 0) line = "e" + line;  // a sign at the left edge
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
      for (std::size_t i = 0; i < line.size();) {
        i += drawline(&x, y, bytes + i, nullptr, line.size() - i, 640);
        if (i < line.size()) {
          nextline(&x, &y);
          drawchar(&x, &y, bytes[i++]);
        }
      }
      nextline(&x, &y);
    } else if (r < 910) {
      bgi::setcolor(1 + static_cast<int>(random() % 15));
    } else if (r < 913) {
      y = 0;
      bgi::cleardevice();
    } else if (r < 925) {
      x = static_cast<std::int16_t>(random() % 640);  // on past the right edge, at times
      y = static_cast<std::int16_t>(random() % static_cast<unsigned>(bgi::getmaxy() - 20));
    } else if (r < 930) {
      fb.scroll_up(1 + static_cast<int>(random() % 40) + (random() % 8 ? 0 : fb.height()), 0);
    } else if (r < 932) {
      // The file's time must move on, and the next rewind must be due to look at it.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      version = 1 - version;
      testing_support::write_file(path, versions[version]);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else {
      look();
    }
  }
  for (int back = memory.scrollback.rows(); back > 0; back -= fb.height()) {
    platform::view_rows(fb, memory.scrollback, back, memory.shadow, {}, scratch, rows);
    std::vector<std::uint8_t> seen;
    for (const std::uint8_t* row : rows) seen.insert(seen.end(), row, row + fb.width());
    pictures.push_back(std::move(seen));
  }
  look();
  dos::fclose(fp);
  fp = nullptr;
  fb.defer(true);
  memory.shadow.defer(true);
  glyph::use_line_runs(true);
  testing_support::stop_graphics();
  reset_globals();
  return pictures;
}

}  // namespace

TEST(LineRuns, EveryPictureIsThatOfDrawingEveryKeyAtOnce) {
  const std::string dir = testing_support::temp_dir("line_runs");
  platform::reset_drives({{'Z', "/"}}, "/");
  for (const platform::Adapter adapter : {platform::Adapter::vga, platform::Adapter::ega}) {
    for (const unsigned seed : {1u, 2u}) {
      const Pictures want = run(adapter, false, seed, dir);
      const Pictures got = run(adapter, true, seed, dir);
      ASSERT_EQ(got.size(), want.size());
      ASSERT_GT(want.size(), 100u);
      for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_TRUE(got[i] == want[i]) << (adapter == platform::Adapter::ega ? "EGA" : "VGA")
                                       << ", seed " << seed << ", picture " << i << " of " << want.size();
    }
  }
}
