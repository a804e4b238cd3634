// A run of Devanagari is laid out once and kept as coverage, coloured when it is copied:
// what it gives must be what drawing it does, in every colour, and the kept runs stay
// within their bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bgi/framebuffer.h"
#include "platform/bgi/hindi_font.h"
#include "platform/bgi/kept_runs.h"

namespace {

// The run drawn as a command's cells were drawn before runs were kept.
std::vector<std::uint8_t> drawn(platform::HindiFont& font, int height, std::u32string_view text,
                                int cells, std::uint8_t ink, std::uint8_t paper) {
  platform::Framebuffer fb;
  fb.reset(cells * 8, height);
  fb.clear(paper);
  const int room = cells * 8;
  const platform::HindiFont::Extent e = font.extent(text);
  int left = 0;
  if (e.advance < room && e.left < e.right) {
    if (e.left < 0) left = -e.left;
    if (left + e.right > room) left = (room - e.advance) / 2;
    left = std::clamp(left, 0, room - e.advance);
  }
  font.draw(fb, left, 0, room - left, text, ink, paper);
  return fb.linear();
}

std::vector<std::uint8_t> copied(platform::HindiFont& font, int height, std::u32string_view text,
                                 int cells, std::uint8_t ink, std::uint8_t paper) {
  const int room = cells * 8;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(room) * height);
  const std::uint8_t* cover = font.coverage(text, cells);
  for (int r = 0; r < height; ++r)
    platform::HindiFont::colour(cover + static_cast<std::size_t>(r) * room, room, ink, paper,
                                &out[static_cast<std::size_t>(r) * room]);
  return out;
}

TEST(HindiRuns, AKeptRunCopiesAsDrawingItDoes) {
  const std::u32string texts[] = {U"नमस्ते", U"क्षत्रिय", U"हिन्दी", U"श्री", U"ज्ञान", U"कि", U"ु", U"द्वार"};
  struct Colours {
    std::uint8_t ink, paper;
  };
  const Colours colours[] = {{7, 0}, {15, 1}, {0, 7}, {14, 4}, {12, 12}, {10, 0}};
  for (const int height : {16, 14}) {
    platform::HindiFont* font = platform::HindiFont::for_rows(height);
    if (!font) GTEST_SKIP() << "no Noto Sans Devanagari";
    for (const std::u32string& text : texts)
      for (const int cells : {1, 2, static_cast<int>(text.size()), static_cast<int>(text.size()) + 3})
        for (const Colours& c : colours) {
          // Twice: the second copy is of the kept run.
          for (int again = 0; again < 2; ++again)
            EXPECT_EQ(copied(*font, height, text, cells, c.ink, c.paper),
                      drawn(*font, height, text, cells, c.ink, c.paper))
                << "height " << height << ", " << cells << " cells, ink " << int(c.ink)
                << " on " << int(c.paper);
        }
  }
}

TEST(HindiRuns, TheLeastRecentlyUsedGoFirstPastTheBound) {
  platform::KeptRuns runs(3 * (100 + 4 + 128));
  for (const char32_t c : {U'a', U'b', U'c'}) runs.keep(std::u32string(1, c), 1, std::vector<std::uint8_t>(100, 1));
  ASSERT_NE(runs.find(U"a", 1), nullptr);  // a is now the most recent
  EXPECT_EQ(runs.find(U"a", 2), nullptr);   // the cells are part of the key
  runs.keep(U"d", 1, std::vector<std::uint8_t>(100, 2));
  EXPECT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs.find(U"b", 1), nullptr);
  EXPECT_NE(runs.find(U"a", 1), nullptr);
  EXPECT_NE(runs.find(U"c", 1), nullptr);
  EXPECT_EQ((*runs.find(U"d", 1))[0], 2);
  EXPECT_LE(runs.bytes(), 3u * (100 + 4 + 128));
}

}  // namespace
