// Where the keys of a typed line stand: the one answer the line editor asks of the renderer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyph/line_layout.h"

namespace {

using glyph::KeySpot;

TEST(LineLayout, KeysGoOnOntoTheNextRowAtTheRightEdge) {
  // At size 1.5: 11 pixels a letter, 5 for the stem of aa, none for a sign on the glyph before.
  const struct {
    const char* what;
    int start;
    std::string keys;
    std::vector<KeySpot> spots;
  } cases[] = {
      {"an empty line: the cursor after the prompt", 55, "", {{55, 0}}},
      {"letters and signs", 0, "Kea", {{0, 0}, {11, 0}, {11, 0}, {16, 0}}},
      {"a letter that would cross the edge goes on", 620, "bb", {{620, 0}, {0, 1}, {11, 1}}},
      {"one that ends on the edge stays", 618, "bb", {{618, 0}, {629, 0}, {0, 1}}},
      {"a sign stays with its letter past the edge", 629, "be", {{629, 0}, {640, 0}, {0, 1}}},
      {"the stem of aa goes on like a letter", 636, "a", {{0, 1}, {5, 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(glyph::lay_out(c.start, c.keys, 640), c.spots) << c.what;
}

TEST(LineLayout, AChangeIsDrawnAgainFromTheLetterItsSignsStandOn) {
  const struct {
    std::string keys;
    std::size_t changed, from;
  } cases[] = {
      {"KeMa", 0, 0},  // from the start
      {"KeMa", 4, 2},  // at the end: M and its stem
      {"KeMa", 2, 0},  // before M: K's sign too
      {"KeeeM", 4, 0},  // several signs on K
      {"bbb", 2, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(glyph::drawn_from(c.keys, c.changed), c.from) << c.keys << " at " << c.changed;
}

}  // namespace
