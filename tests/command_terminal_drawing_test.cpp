// A command's terminal draws what libvterm changed only when something looks, and the rows
// that scroll off only where the scrollback keeps them and only once they are looked back
// at: every look (a present, the screenshot, the scrollback, the copied text) must see what
// drawing everything after every write gives, the alternate screen and its way back among
// them.
#include <gtest/gtest.h>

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

// The run of `output` written in random pieces, with looks after the bytes `looks`
// (ascending), and with `at_once` a look after every piece as well.
testing_support::Pictures run(platform::Adapter adapter, bool seen_at_end_only,
                              const std::string& output, const std::vector<std::size_t>& looks,
                              bool at_once, unsigned seed) {
  testing_support::start_command_screen(adapter, seen_at_end_only);
  testing_support::Pictures seen;
  std::mt19937 random(seed);
  {
    dos::CommandTerminal t;
    if (!seen_at_end_only) t.show_cursor(true);
    std::size_t from = 0;
    for (const std::size_t to : looks) {
      while (from < to) {
        const std::size_t piece = std::min<std::size_t>(to - from, 1 + random() % 300);
        t.write(output.data() + from, piece);
        from += piece;
        // The screen's rows and the rows kept above it drawn at once.
        if (at_once) platform::screen().framebuffer.settle();
      }
      seen.push_back(testing_support::command_look());
    }
    t.finish();
    seen.push_back(testing_support::command_look());
  }
  testing_support::stop_graphics();
  return seen;
}

TEST(CommandTerminalDrawing, EveryLookSeesWhatDrawingAtOnceGives) {
  for (const platform::Adapter adapter : {platform::Adapter::vga, platform::Adapter::ega})
    for (const bool seen_at_end_only : {false, true})
      for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        const std::string output = testing_support::random_command_output(random, 6000);
        std::vector<std::size_t> looks;
        for (std::size_t at = 0; at < output.size();) {
          at = std::min(output.size(), at + 1 + random() % 1500);
          looks.push_back(at);
        }
        SCOPED_TRACE("adapter " + std::to_string(static_cast<int>(adapter)) + ", seen at end only " +
                     std::to_string(seen_at_end_only) + ", seed " + std::to_string(seed));
        const testing_support::Pictures want = run(adapter, seen_at_end_only, output, looks, true, seed);
        const testing_support::Pictures got = run(adapter, seen_at_end_only, output, looks, false, seed);
        EXPECT_TRUE(testing_support::same_pictures(want, got));
      }
}

}  // namespace
