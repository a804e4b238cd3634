// A command's terminal draws what libvterm changed a row at a time, once a write, and the
// rows that scroll off only where the scrollback keeps them: every look (a present, the
// screenshot, the scrollback, the copied text) must see what looking after every write
// gives, the alternate screen and its way back among them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "platform/dos/command_terminal.h"
#include "tests/support/graphics_fixture.h"

namespace {

// Random output of the kinds commands print: Latin and Devanagari words, line feeds,
// colours and attributes, cursor moves, erases, inserted and deleted cells and lines,
// scroll regions and scrolls, the alternate screen, and now and then a broken sequence.
std::string random_output(std::mt19937& random, std::size_t length) {
  static const char* const words[] = {"hello", "world", "abc", "x", "12345", "____",
                                      "हम", "खाना", "क्षत्रिय", "श्री", "हिन्दी", "द्वार", "ज्ञान",
                                      "日本", "é"};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string out;
  while (out.size() < length) {
    const int r = pick(100);
    if (r < 45) out += std::string(words[pick(std::size(words))]) + " ";
    else if (r < 55) out += "\r\n";
    else if (r < 60) out += "\033[" + std::to_string(pick(2) ? 0 : 1) + ";" + std::to_string(30 + pick(18)) + "m";
    else if (r < 62) out += "\033[" + std::to_string(pick(3) == 0 ? 4 : 7) + "m";
    else if (r < 65) out += "\033[" + std::to_string(1 + pick(30)) + ";" + std::to_string(1 + pick(80)) + "H";
    else if (r < 67) out += "\033[" + std::to_string(1 + pick(3)) + (pick(2) ? "L" : "M");
    else if (r < 69) out += "\033[" + std::to_string(1 + pick(5)) + (pick(2) ? "@" : "P");
    else if (r < 71) out += "\033[" + std::to_string(pick(3)) + "K";
    else if (r < 72) out += "\033[" + std::to_string(pick(2)) + "J";
    else if (r < 74) out += "\033[" + std::to_string(1 + pick(10)) + ";" + std::to_string(12 + pick(19)) + "r";
    else if (r < 75) out += "\033[r";
    else if (r < 76) out += pick(2) ? "\033[?1049h" : "\033[?1049l";
    else if (r < 77) out += "\033[" + std::to_string(1 + pick(4)) + (pick(2) ? "S" : "T");
    else if (r < 78) out += "\033[38;5;" + std::to_string(pick(256)) + "m";
    else if (r < 79) out += "\033[48;2;" + std::to_string(pick(256)) + ";10;200m";
    else if (r < 80) out += "\033[";  // cut off: what follows ends it
    else out += std::string(1 + pick(6), '\n');
  }
  return out;
}

// Everything a look can see: the picture, the rows the scrollback keeps, and the text of
// the whole shadow as copying it gives it.
std::vector<std::uint8_t> look() {
  platform::Screen& s = platform::screen();
  std::vector<std::uint8_t> seen = s.framebuffer.linear();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(s.framebuffer.width()));
  for (int i = 0; i < s.memory.scrollback.rows(); ++i) {
    s.memory.scrollback.row(i, row.data());
    seen.insert(seen.end(), row.begin(), row.end());
  }
  platform::Selection all;
  all.active = true;
  all.ax = 0;
  all.ay = s.memory.shadow.offset() - 100000;
  all.hx = s.framebuffer.width();
  all.hy = s.memory.shadow.offset() + s.framebuffer.height();
  const std::string text = platform::selected_text(s.memory.shadow, all);
  seen.insert(seen.end(), text.begin(), text.end());
  return seen;
}

// The run of `output` written in random pieces, with looks after the bytes `looks`
// (ascending), and with `at_once` a look after every piece as well.
testing_support::Pictures run(platform::Adapter adapter, bool seen_at_end_only,
                              const std::string& output, const std::vector<std::size_t>& looks,
                              bool at_once, unsigned seed) {
  testing_support::start_graphics(adapter, "", seen_at_end_only);
  {
    // One libvterm terminal serves every command: what a run before left on its alternate
    // screen is wiped, so that each run starts alike.
    dos::CommandTerminal wipe;
    const std::string both = "\033[?1049h\033[2J\033[?1049l\033c\033[2J";
    wipe.write(both.data(), both.size());
    wipe.finish();
  }
  testing_support::stop_graphics();
  testing_support::start_graphics(adapter, "", seen_at_end_only);
  bgi::setcolor(2);
  bgi::line(0, 40, 639, 200);  // a picture from before the command, under its cells
  platform::screen().graphics_tty.set_cursor(0, 3);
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
        if (at_once) platform::screen().framebuffer.settle_shown();
      }
      seen.push_back(look());
    }
    t.finish();
    seen.push_back(look());
  }
  testing_support::stop_graphics();
  return seen;
}

TEST(CommandTerminalDrawing, EveryLookSeesWhatDrawingAtOnceGives) {
  for (const platform::Adapter adapter : {platform::Adapter::vga, platform::Adapter::ega})
    for (const bool seen_at_end_only : {false, true})
      for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        const std::string output = random_output(random, 6000);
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
