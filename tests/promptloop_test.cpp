// The prompt and key loop, and the line advance with its console scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"
#include "platform/dos/drives.h"
#include "platform/dos/system.h"
#include "platform/bgi/screen.h"
#include "glyph/globals.h"
#include "shell/shell.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/shell_fixture.h"

namespace {

class PromptLoop : public testing_support::ShellTest {
 protected:
  void type(const std::string& keys) {
    start(keys);
    promptloop(&x, &y);
  }
};

TEST_F(PromptLoop, TheFirstPromptAtCsRootPutsTheCursorAt55) {
  type("");
  EXPECT_EQ(x, 55);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(origins().size(), 5u);  // C : \ \ >
  EXPECT_TRUE(commands.empty());
}

TEST_F(PromptLoop, EnterOnAnEmptyLineRunsTheEmptyLineAndPromptsTwoPitchesLower) {
  type("\r");
  EXPECT_EQ(commands, std::vector<std::string>{"    "});
  EXPECT_EQ(x, 55);
  EXPECT_EQ(y, 44);
}

TEST_F(PromptLoop, KeysAreStoredAsTheyCome) {
  // 54 keys of 11 pixels after the 5-character prompt take x to 649: the line is full.
  const std::string full(54, 'b');
  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::string> commands;
    int bells;
  } cases[] = {
      {"Enter submits what came before", "ls -l\r", {"  ls  -l  "}, 0},
      {"Escape drops a partly typed line", "abc", {}, 0},
      {"two lines", "a\rb\r", {"  a  ", "  b  "}, 0},
      {"Backspace erases a consonant", "lx\bs\r", {"  ls  "}, 0},
      {"Backspace erases a vowel sign", "ke\bl\r", {"  kl  "}, 0},
      {"Backspace on an empty line does nothing", "\b\bls\r", {"  ls  "}, 0},
      {"Backspace erases the line to nothing", "ab\b\b\b\r", {"    "}, 0},
      {"an extended key does nothing", std::string("rm -rf keep\0K/cache\r", 20),
       {"  rm  -rf  keep/cache  "}, 0},
      {"an extended key's scan code is never a key", std::string("a\0\rb\0\x1b" "c\0\bd\r", 12),
       {"  abcd  "}, 0},
      {"a full line waits for Enter, refusing keys", full + "cd\tx\r", {"  " + full + "  "}, 4},
      {"a full line is never run by itself", full + "cd", {}, 2},
      {"Backspace on a full line makes room", full + "\bc\r",
       {"  " + full.substr(1) + "c  "}, 0},
      {"an extended key on a full line does nothing", full + std::string("\0H\r", 3),
       {"  " + full + "  "}, 0},
  };
  for (const Case& c : cases) {
    type(c.keys);
    EXPECT_EQ(commands, c.commands) << c.what;
    EXPECT_EQ(testing_support::bells(), c.bells) << c.what;
  }
}

TEST_F(PromptLoop, KeysThatDoNotMoveTheCursorFillTheLineAtTheBuffersLastPlace) {
  // "e" draws a sign and does not advance: the 199th fills the line, the other 51 are
  // refused. Enter submits one word of 199 characters, too long to hand on: refused with
  // the message.
  type(std::string(250, 'e') + "\r");
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(testing_support::bells(), 51);
  EXPECT_EQ(y, 44);
}

// What the screen shows after some keys is what it shows after others: erased keys leave
// nothing, refused and extended keys draw nothing.
TEST_F(PromptLoop, TheLineShowsOnlyTheKeysItHolds) {
  const std::string full(54, 'b');
  const struct {
    const char* what;
    std::string keys, same_as;
  } cases[] = {
      {"Backspace after a consonant", "kl\b", "k"},
      {"Backspace after a vowel sign", "kike\b", "kik"},
      {"Backspace after a sign below", "ku\b", "k"},
      {"Backspace on an empty line", "\b", ""},
      {"Backspace on a full line", full + "\b", full.substr(1)},
      {"refused keys", full + "cde", full},
      {"an extended key mid-line", std::string("ab\0Kc", 5), "abc"},
  };
  auto picture = [this](const std::string& keys) {
    start(keys);
    draw_real_glyphs();
    promptloop(&x, &y);
    return platform::screen().framebuffer.linear();
  };
  for (const auto& c : cases) EXPECT_TRUE(picture(c.keys) == picture(c.same_as)) << c.what;
}

TEST_F(PromptLoop, ADeepDirectoryLeavesRoomForThirtyKeys) {
  const std::string d23(23, 'd'), d24(24, 'd');
  struct Case {
    std::vector<std::string> dirs;  // the current directory below the root, part by part
    std::string prompt;
  } cases[] = {
      {{d23}, "C:\\" + d23 + "\\>"},  // 28 characters: kept as it is
      {{d24}, "C:\\..." + d24.substr(4) + "\\>"},
      // 57, 58 and 120 characters in full: the tail from a backslash
      {{std::string(30, 'a'), std::string(10, 'b'), std::string(10, 'c')},
       "C:\\...\\" + std::string(10, 'c') + "\\>"},
      {{std::string(31, 'a'), std::string(10, 'b'), std::string(10, 'c')},
       "C:\\...\\" + std::string(10, 'c') + "\\>"},
      {{std::string(50, 'a'), std::string(50, 'b'), std::string(13, 'c')},
       "C:\\...\\" + std::string(13, 'c') + "\\>"},
      // the directory's text 147 to 150 characters long, around the prompt buffer's size
      {{std::string(144, 'p')}, "C:\\..." + std::string(20, 'p') + "\\>"},
      {{std::string(145, 'p')}, "C:\\..." + std::string(20, 'p') + "\\>"},
      {{std::string(146, 'p')}, "C:\\..." + std::string(20, 'p') + "\\>"},
      {{std::string(147, 'p')}, "C:\\..." + std::string(20, 'p') + "\\>"},
  };
  const std::string keys(30, 'b');
  for (const Case& c : cases) {
    start(keys + "\r");
    std::string host = root, dos = "C:\\";
    for (const std::string& d : c.dirs) {
      host += "/" + d;
      ASSERT_EQ(::mkdir(host.c_str(), 0755), 0) << host;
      dos += (dos.size() > 3 ? "\\" : "") + d;
    }
    ASSERT_EQ(dos::chdir(dos.c_str()), 0) << dos;
    char urprompt[150];
    makeprompt(urprompt);
    EXPECT_EQ(std::string(urprompt), c.prompt) << dos.size() << " characters";
    promptloop(&x, &y);
    EXPECT_EQ(commands, std::vector<std::string>{"  " + keys + "  "}) << dos.size();
    EXPECT_EQ(testing_support::bells(), 0) << dos.size();
  }
}

struct PlacementCase {
  platform::Adapter adapter;
  int enters;     // empty lines before the command
  int first_row;  // the text row its output starts on, 0-based
};

class OutputPlacement : public testing_support::ShellTest,
                        public ::testing::WithParamInterface<PlacementCase> {};

// The first text row below the typed line, also where the line advance has just scrolled it
// up: VGA 10 empty lines put the command at 440, the advance moves it to 392 (bottom 410);
// EGA 7 put it at 308, moved to 196 (bottom 214).
TEST_P(OutputPlacement, StartsAtColumnOneOfTheFirstTextRowBelowTheTypedLine) {
  const PlacementCase& p = GetParam();
  start(std::string(static_cast<size_t>(p.enters), '\r') + "ku\r", p.adapter);
  int row = -1, column = -1;
  dos::set_system_hook([&](const char* line) {
    if (std::string(line) != "    ") {
      row = platform::screen().graphics_tty.row();
      column = platform::screen().graphics_tty.column();
    }
    return 0;
  });
  promptloop(&x, &y);
  EXPECT_EQ(row, p.first_row);
  EXPECT_EQ(column, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, OutputPlacement,
                         ::testing::Values(PlacementCase{platform::Adapter::vga, 0, 2},
                                           PlacementCase{platform::Adapter::vga, 10, 26},
                                           PlacementCase{platform::Adapter::ega, 3, 11},
                                           PlacementCase{platform::Adapter::ega, 7, 16}));

class CommandOutput : public testing_support::ShellTest,
                      public ::testing::WithParamInterface<platform::Adapter> {};

// Over twenty commands printing 0, 1 and 30 lines (which scroll the screen), no text row
// that holds console output (light grey) shares a pixel row with a glyph (the prompts and
// typed commands, green): checked as each command starts and at the end.
TEST_P(CommandOutput, NeverSharesAPixelRowWithAPromptOrATypedCommand) {
  std::string keys;
  for (int i = 0; i < 20; ++i) keys += "kekU " + std::to_string(i) + "\r";
  start(keys, GetParam());
  draw_real_glyphs();
  const int cell = platform::geometry(GetParam()).cell_height;
  std::vector<std::string> overlaps;
  auto check = [&](const std::string& when) {
    const platform::Framebuffer& fb = platform::screen().framebuffer;
    for (int top = 0; top + cell <= fb.height(); top += cell) {
      bool output = false, glyph = false;
      for (int py = top; py < top + cell; ++py)
        for (int px = 0; px < fb.width(); ++px) {
          output = output || fb.get(px, py) == platform::console_colour;
          glyph = glyph || fb.get(px, py) == 2;
        }
      if (output && glyph) overlaps.push_back(when + ": text row at " + std::to_string(top));
    }
  };
  const std::vector<int> lines = {0, 1, 30};
  std::vector<std::string> seen;
  // The command processor: the k-th command prints lines[k % 3] lines, as a terminal's
  // output reaches the console.
  dos::set_system_hook([&](const char* line) {
    check("before command " + std::to_string(seen.size()));
    const int count = lines[seen.size() % lines.size()];
    seen.emplace_back(line);
    for (int i = 0; i < count; ++i) {
      const std::string text = "output line " + std::to_string(i) + "\r\n";
      dos::console_write(text.data(), text.size());
    }
    return 0;
  });
  promptloop(&x, &y);
  check("at the end");
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_EQ(overlaps, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Screens, CommandOutput,
                         ::testing::Values(platform::Adapter::vga, platform::Adapter::ega));

struct NextlineCase {
  platform::Adapter adapter;
  int moved;
};

class Nextline : public ::testing::TestWithParam<NextlineCase> {
 protected:
  void TearDown() override { testing_support::stop_graphics(); }
};

TEST_P(Nextline, AdvancesOnePitchAndScrollsThroughTheConsole) {
  testing_support::start_graphics(GetParam().adapter);
  const int maxy = bgi::getmaxy();
  std::int16_t x = 100, y = 0;
  int expected = 0;
  for (int call = 1; call <= 40; ++call) {
    bgi::setcolor(3);
    bgi::line(0, 200, 639, 200);  // a marker to see the picture move
    nextline(&x, &y);
    EXPECT_EQ(x, 0);
    expected += 22;
    const bool scrolls = expected > maxy - 20;
    if (scrolls) expected -= 36;
    ASSERT_EQ(y, expected) << "call " << call;
    const platform::Framebuffer& fb = platform::screen().framebuffer;
    if (scrolls) {
      EXPECT_EQ(fb.get(320, 200 - GetParam().moved), 3) << "call " << call;
      EXPECT_EQ(fb.get(320, 200), 0) << "call " << call;
    } else {
      EXPECT_EQ(fb.get(320, 200), 3) << "call " << call;
    }
    bgi::cleardevice();
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, Nextline,
                         ::testing::Values(NextlineCase{platform::Adapter::vga, 48},
                                           NextlineCase{platform::Adapter::ega, 112}),
                         [](const ::testing::TestParamInfo<NextlineCase>& p) {
                           return p.param.adapter == platform::Adapter::ega ? "ega" : "vga";
                         });

TEST(NextlineVga, The21stCallScrollsAndExactly459DoesNot) {
  testing_support::start_graphics(platform::Adapter::vga);
  std::int16_t x = 0, y = 0;
  for (int i = 0; i < 20; ++i) nextline(&x, &y);
  EXPECT_EQ(y, 440);
  nextline(&x, &y);
  EXPECT_EQ(y, 426);
  nextline(&x, &y);
  EXPECT_EQ(y, 448);
  y = 437;
  nextline(&x, &y);
  EXPECT_EQ(y, 459);
  testing_support::stop_graphics();
}

}  // namespace
