// Devanagari of command output: where its ink reaches in a console row, the colours its
// edges take, and where a run stands in its cells.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/bgi/framebuffer.h"
#include "platform/bgi/hindi_font.h"
#include "platform/bgi/palette.h"
#include "platform/bgi/screen.h"
#include "unicode/chart.h"

namespace {

// Every syllable the key chart can make: each letter alone, with each vowel sign and each
// sign, with a vowel sign and a nasal sign together, two consonants joined by the virama,
// and a reph over a consonant with a sign above.
std::vector<std::u32string> chart_syllables() {
  std::vector<std::u32string> letters, consonants, signs;
  for (const ztext::KeyRow& row : ztext::builtin_chart().rows) {
    if (row.cls == "consonant") consonants.push_back(row.text);
    if (row.cls == "consonant" || row.cls == "independent-vowel") letters.push_back(row.text);
    if (row.cls == "vowel-sign" || row.cls == "sign") signs.push_back(row.text);
  }
  std::vector<std::u32string> out;
  for (const auto& l : letters) {
    out.push_back(l);
    for (const auto& s : signs) {
      out.push_back(l + s);
      out.push_back(l + s + U"\u0901");
      out.push_back(l + s + U"\u0902");
    }
  }
  for (const auto& a : consonants)
    for (const auto& b : consonants) out.push_back(a + U"\u094D" + b);
  for (const auto& c : consonants) {
    out.push_back(U"\u0930\u094D" + c + U"\u093F\u0902");
    out.push_back(c + U"\u094D\u0930\u0941");
    out.push_back(c + U"\u0943");
  }
  return out;
}

// Nothing of one console row reaches the next: every syllable's ink stays inside its row
// on both adapters, and on EGA the row's last pixel row stays empty, so that the signs below
// one row and the hooks above the next never touch.
TEST(HindiFont, NothingOfARowReachesTheNext) {
  const std::vector<std::u32string> syllables = chart_syllables();
  ASSERT_GT(syllables.size(), 2000u);
  for (const int cell_height : {16, 14}) {
    platform::HindiFont* font = platform::HindiFont::for_rows(cell_height);
    if (!font) GTEST_SKIP() << "no Noto Sans Devanagari";
    const int last_row = cell_height == 14 ? cell_height - 1 : cell_height;
    int top = cell_height, bottom = 0;
    for (const std::u32string& s : syllables) {
      const platform::HindiFont::Extent e = font->extent(s);
      ASSERT_LT(e.left, e.right) << "nothing drawn of a syllable";
      EXPECT_GE(e.top, 0) << "rows " << cell_height << ", syllable of " << s.size();
      EXPECT_LE(e.bottom, last_row) << "rows " << cell_height << ", syllable of " << s.size();
      top = std::min(top, e.top), bottom = std::max(bottom, e.bottom);
    }
    // The letters use the row: the signs reach its top and (on VGA) its bottom.
    EXPECT_EQ(top, 0) << cell_height;
    EXPECT_EQ(bottom, last_row) << cell_height;
  }
}

// The edges of the letters take the darker step of the text's colour where there is one
// between it and the paper, so the picture keeps to the 16 colours; one bit elsewhere.
TEST(HindiFont, EdgesTakeTheDarkerStepOfTheTextsColour) {
  platform::HindiFont* font = platform::HindiFont::for_rows(16);
  if (!font) GTEST_SKIP() << "no Noto Sans Devanagari";
  struct Case {
    std::uint8_t ink, paper;
    std::set<std::uint8_t> colours;  // what the run is drawn in, paper included
  };
  const Case cases[] = {
      {7, 0, {0, 7, 8}},    // light grey on black: dark grey edges
      {15, 0, {0, 15, 7}},  // white: light grey
      {14, 0, {0, 14, 6}},  // yellow: brown
      {10, 1, {1, 10, 2}},  // bright green on blue: green
      {2, 0, {0, 2}},       // green has no darker step
      {0, 7, {7, 0}},       // black on grey: none either
      {15, 7, {7, 15}},     // white on light grey: the step would be the paper
  };
  for (const Case& c : cases) {
    platform::Framebuffer fb;
    fb.reset(80, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 80; ++x) fb.row(y)[x] = c.paper;
    font->draw(fb, 0, 0, 80, U"नमस्ते दुनिया", c.ink, c.paper);
    std::set<std::uint8_t> seen;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 80; ++x) seen.insert(fb.get(x, y));
    EXPECT_EQ(seen, c.colours) << "ink " << int(c.ink) << " on " << int(c.paper);
  }
}

// A run starts at its first cell, as the command laid it out, rather than in the middle of
// the cells wcwidth gives it: the gaps between words are then the command's own.
TEST(HindiFont, NarrowRunStartsAtItsFirstCell) {
  platform::HindiFont* font = platform::HindiFont::for_rows(16);
  if (!font) GTEST_SKIP() << "no Noto Sans Devanagari";
  const platform::Geometry g = platform::geometry(platform::Adapter::vga);
  platform::Framebuffer fb;
  fb.reset(g.width, g.height);
  platform::GraphicsCells cells(fb);
  cells.set_geometry(g);
  ASSERT_LT(font->measure(U"मैदान"), 32);  // narrower than its four cells
  cells.put_devanagari_cells(2, 0, 4, U"मैदान", 7, 0, false);
  int first = -1, last = -1;
  for (int x = 0; x < 80; ++x)
    for (int y = 0; y < 16; ++y)
      if (fb.get(x, y) != 0) {
        if (first < 0) first = x;
        last = x;
      }
  EXPECT_EQ(first, 16);
  EXPECT_LT(last, 16 + 30);
}

}  // namespace
