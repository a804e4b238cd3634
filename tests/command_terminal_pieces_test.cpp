// A command's output reaches its terminal in whatever pieces the pty gives it (a slow
// program, ssh, a pipe through a rate limiter): the picture, the scrollback and the copied
// text must be the same however the bytes were split into writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "platform/dos/command_terminal.h"
#include "tests/support/command_output.h"
#include "tests/support/graphics_fixture.h"

namespace {

// What a look sees after `output` was written in pieces of the sizes `cut` gives (called
// with the bytes left), on a terminal that starts as every run does.
template <typename Cut>
std::vector<std::uint8_t> seen(platform::Adapter adapter, bool seen_at_end_only,
                               const std::string& output, Cut cut) {
  testing_support::start_command_screen(adapter, seen_at_end_only);
  std::vector<std::uint8_t> look;
  {
    dos::CommandTerminal t;
    for (std::size_t from = 0; from < output.size();) {
      const std::size_t piece = std::clamp<std::size_t>(cut(output.size() - from), 1, output.size() - from);
      t.write(output.data() + from, piece);
      from += piece;
    }
    t.finish();
    look = testing_support::command_look();
  }
  testing_support::stop_graphics();
  return look;
}

std::vector<std::uint8_t> whole(platform::Adapter a, bool end_only, const std::string& output) {
  return seen(a, end_only, output, [](std::size_t left) { return left; });
}
std::vector<std::uint8_t> bytes(platform::Adapter a, bool end_only, const std::string& output) {
  return seen(a, end_only, output, [](std::size_t) { return std::size_t{1}; });
}

// The smallest outputs that looked different a byte at a time, and next to them what the
// mend must leave as it was (a letter after a letter in the last column).
TEST(CommandTerminalPieces, SmallestCasesLookAlikeWholeAndByteByByte) {
  const struct {
    const char* what;
    std::string output;
  } cases[] = {
      // Cells moved after they were drawn kept their pixels but lost their copied text.
      {"a line inserted under drawn text", "o\033[L"},
      {"the screen scrolled down", "m\033[T"},
      {"a scroll region scrolled up", "\033[;2r\nc\n"},
      {"cells inserted before drawn text", "ab\033[1G\033[2@"},
      {"cells deleted before drawn text", "abc\033[1G\033[P"},
      // An erase in underline leaves empty cells, which were copied as NULs.
      {"underlined empty cells moved", "\033[4m\033[K\033[P"},
      // libvterm dropped a combining mark that came a write after its character when that
      // stood in the last column.
      {"a virama after a letter in the last column", "\033[;80H\u0936\u094D"},
      {"a virama after a wide letter at the right edge", "\033[;79H\u65E5\u094D"},
      {"two signs after a letter in the last column", "\033[;80H\u0915\u094D\u0937"},
      {"a letter in the last column without autowrap", "\033[?7l\033[;80H\u0915\u093C"},
      {"a letter in the last column, then the next line", "\033[;80H\u0915\u0915\u093C"},
  };
  for (const platform::Adapter adapter : {platform::Adapter::vga, platform::Adapter::ega})
    for (const bool end_only : {false, true})
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", adapter " + std::to_string(static_cast<int>(adapter)) +
                     ", seen at end only " + std::to_string(end_only));
        EXPECT_TRUE(whole(adapter, end_only, c.output) == bytes(adapter, end_only, c.output));
      }
}

TEST(CommandTerminalPieces, RandomOutputLooksAlikeHoweverItIsCut) {
  for (const platform::Adapter adapter : {platform::Adapter::vga, platform::Adapter::ega})
    for (const bool end_only : {false, true})
      for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        const std::string output = testing_support::random_command_output(random, 4000);
        SCOPED_TRACE("adapter " + std::to_string(static_cast<int>(adapter)) + ", seen at end only " +
                     std::to_string(end_only) + ", seed " + std::to_string(seed));
        const std::vector<std::uint8_t> want = whole(adapter, end_only, output);
        EXPECT_TRUE(want == bytes(adapter, end_only, output)) << "a byte at a time";
        std::mt19937 cuts(seed);
        EXPECT_TRUE(want == seen(adapter, end_only, output, [&](std::size_t) { return 1 + cuts() % 12; }))
            << "in pieces of up to 12 bytes";
        EXPECT_TRUE(want == seen(adapter, end_only, output, [&](std::size_t) { return 1 + cuts() % 700; }))
            << "in pieces of up to 700 bytes";
      }
}

}  // namespace
