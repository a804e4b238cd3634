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
  // 54 keys of 11 pixels after the 5-character prompt reach past the right edge: the line
  // goes on onto the next row.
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
      {"an extended key with no meaning does nothing", std::string("rm -rf keep\0R/cache\r", 20),
       {"  rm  -rf  keep/cache  "}, 0},
      {"an extended key's scan code is never a key", std::string("a\0\rb\0\x1b" "c\0\bd\r", 12),
       {"  abcd  "}, 0},
      {"a long line goes on onto the next row", full + "cd\r", {"  " + full + "cd  "}, 0},
      {"a long line is never run by itself", full + "cd", {}, 0},
      {"Backspace on a long line", full + "\bc\r", {"  " + full.substr(1) + "c  "}, 0},
      {"control codes are refused with the bell", "\x0cl\x02s \x0e-l\n\r", {"  ls  -l  "}, 4},
      {"DEL is refused too", "l\x7fs\r", {"  ls  "}, 1},
  };
  for (const Case& c : cases) {
    type(c.keys);
    EXPECT_EQ(commands, c.commands) << c.what;
    EXPECT_EQ(testing_support::bells(), c.bells) << c.what;
  }
}

// The editing keys: moves by key and by word, keys going in where the cursor stands, and
// the keys that erase.
TEST_F(PromptLoop, EditsTheLineWhereTheCursorStands) {
  const std::string left("\0K", 2), right("\0M", 2), home("\0G", 2), end("\0O", 2),
      del("\0S", 2), word_left("\0s", 2), word_right("\0t", 2);
  const struct {
    const char* what;
    std::string keys;
    std::string line;  // as run, rebuilt from its words
  } cases[] = {
      {"Left, then a key goes in there", "ls-l" + left + left + " \r", "  ls  -l  "},
      {"Left stops at the start", left + "s" + left + left + left + "l\r", "  ls  "},
      {"Right stops at the end", "l" + right + right + "s\r", "  ls  "},
      {"Right after Left", "lsa" + left + left + right + " -\b\r", "  ls  a  "},
      {"Home and End", "s -l" + home + "l" + end + " a\r", "  ls  -l  a  "},
      {"Delete takes the key at the cursor", "lxs" + left + left + del + "\r", "  ls  "},
      {"Delete at the end does nothing", "ls" + del + "\r", "  ls  "},
      {"Backspace in the middle", "lxs" + left + "\b\r", "  ls  "},
      {"a vowel sign is a key", "ke" + left + left + "b\r", "  bke  "},
      {"Ctrl+Left and Ctrl+Right by words", "echo b c" + word_left + word_left + "a " +
       word_right + "X\r", "  echo  a  bX  c  "},
      {"Ctrl+Left over spaces", "ab   " + word_left + "x\r", "  xab  "},
      {"Ctrl+Right to the end", "ab cd" + home + word_right + word_right + "e\r", "  ab  cde  "},
      {"Ctrl+U clears the line", "rm -rf x\x15ls\r", "  ls  "},
      {"Ctrl+U mid-line clears it all", "rm -rf x" + left + left + "\x15ls\r", "  ls  "},
      {"Ctrl+K to the end", "ls -l" + left + left + "\x0b\r", "  ls  "},
      {"Ctrl+W a word back", "ls -l tmp\x17\x17-a\r", "  ls  -a  "},
      {"Ctrl+W mid-line", "ab cd ef" + left + left + left + "\x17X\r", "  ab  X  ef  "},
      {"Ctrl+A and Ctrl+E", "s\x01l\x05 -a\r", "  ls  -a  "},
      {"Enter mid-line runs the whole line", "ls -l" + home + "\r", "  ls  -l  "},
  };
  for (const auto& c : cases) {
    type(c.keys);
    EXPECT_EQ(commands, std::vector<std::string>{c.line}) << c.what;
    EXPECT_EQ(testing_support::bells(), 0) << c.what;
  }
}

// A line takes 1,000 keys over as many rows as they need; the 1,001st is refused.
TEST_F(PromptLoop, ALineTakesAThousandKeys) {
  struct Case {
    std::string keys;
    int bells;
  } cases[] = {
      {std::string(1000, 'b'), 0},
      {std::string(1005, 'b'), 5},
      {std::string(1003, 'e'), 3},  // signs that never move the cursor fill it too
  };
  for (const Case& c : cases) {
    type(c.keys + "\r");
    EXPECT_EQ(commands, std::vector<std::string>{"  " + c.keys.substr(0, 1000) + "  "});
    EXPECT_EQ(testing_support::bells(), c.bells);
  }
}

// Each row of a long line stands one line pitch below the one before, at x 0, until the
// screen's foot: then the picture scrolls as the line advance scrolls it.
TEST_F(PromptLoop, ALongLineGoesOnOverRowsAndScrolls) {
  // 53 keys fit after the prompt (55 + 53 * 11 = 638), 58 on every row after it.
  const std::string row0(53, 'b');
  type(row0 + "cd");
  std::vector<std::pair<int, int>> o = origins();
  ASSERT_EQ(o.size(), 5u + 55u);
  EXPECT_EQ(o[5 + 52], (std::pair<int, int>{627, 0}));
  EXPECT_EQ(o[5 + 53], (std::pair<int, int>{0, 22}));
  EXPECT_EQ(o[5 + 54], (std::pair<int, int>{11, 22}));

  // 17 rows of keys from y 440 on VGA: the rows below 459 come in by scrolling.
  const std::string keys(53 + 58 * 16, 'b');
  type(std::string(10, '\r') + keys + "\r");
  ASSERT_EQ(commands.size(), 11u);
  EXPECT_EQ(commands.back(), "  " + keys + "  ");
  EXPECT_GT(dos::console_scrolled(), 0);
  EXPECT_LE(y, bgi::getmaxy());
}

// Up recalls a line whole, however long the prompt it is recalled at: the story of a line
// cut by a deeper prompt and run half.
TEST_F(PromptLoop, ARecalledLineIsNeverCut) {
  const std::string rm = "rm -rf photos/2019/raw photos/2019/tmp-copies";
  const std::string deep(21, 'p');
  ASSERT_EQ(::mkdir((root + "/" + deep).c_str(), 0755), 0);
  const std::string up("\0H", 2);
  type(rm + "\rBDLFEH " + deep + "\r" + up + up + "\r");
  EXPECT_EQ(commands, (std::vector<std::string>{"  rm  -rf  photos/2019/raw  photos/2019/tmp-copies  ",
                                                "  rm  -rf  photos/2019/raw  photos/2019/tmp-copies  "}));
  EXPECT_EQ(testing_support::bells(), 0);
}

// Ctrl+R looks back through the history for what is typed; Ctrl+R again looks further;
// Escape and Ctrl+G leave the search with the line as it was; another key takes the line.
TEST_F(PromptLoop, CtrlRSearchesTheHistoryBackwards) {
  const std::string lines = "echo one\rls -l\recho two\r";
  const std::string ctrl_r = "\x12", left("\0K", 2);
  const struct {
    const char* what;
    std::string keys;
    std::string line;  // the last line run
    int bells;
  } cases[] = {
      {"the newest line that holds it", ctrl_r + "echo\r", "  echo  two  ", 0},
      {"Ctrl+R again: an older one", ctrl_r + "echo" + ctrl_r + "\r", "  echo  one  ", 0},
      {"nothing older: the bell", ctrl_r + "echo" + ctrl_r + ctrl_r + "\r", "  echo  one  ", 1},
      {"no line holds it: the bell", ctrl_r + "lsx\r", "  ls  -l  ", 1},
      {"Backspace looks again from the newest", ctrl_r + "ls\b\b" + "o t\r", "  echo  two  ", 0},
      {"Escape leaves with the line as it was", "pw" + ctrl_r + "ls\x1b" + "d\r", "  pwd  ", 0},
      {"Ctrl+G leaves too", "pw" + ctrl_r + "ls\x07" + "d\r", "  pwd  ", 0},
      {"an editing key takes the line found", ctrl_r + "one" + left + "X\r", "  echoX  one  ", 0},
  };
  for (const auto& c : cases) {
    type(lines + c.keys);
    ASSERT_EQ(commands.size(), 4u) << c.what;
    EXPECT_EQ(commands.back(), c.line) << c.what;
    EXPECT_EQ(testing_support::bells(), c.bells) << c.what;
  }
}

// What the screen shows after some keys is what it shows after others: erased keys leave
// nothing, refused and extended keys draw nothing.
TEST_F(PromptLoop, TheLineShowsOnlyTheKeysItHolds) {
  const std::string full(54, 'b'), left("\0K", 2), del("\0S", 2);
  const struct {
    const char* what;
    std::string keys, same_as;
  } cases[] = {
      {"Backspace after a consonant", "kl\b", "k"},
      {"Backspace after a vowel sign", "kike\b", "kik"},
      {"Backspace after a sign below", "ku\b", "k"},
      {"Backspace on an empty line", "\b", ""},
      {"Backspace on a long line", full + "\b", full.substr(1)},
      {"Backspace back onto the first row", full + "cd\b\b\b", full.substr(1)},
      {"refused control codes", "ab\x0c\x02" "c", "abc"},
      {"an extended key with no meaning mid-line", std::string("ab\0Rc", 5), "abc"},
      {"a key put in mid-line", "ac" + left + "b", "abc"},
      {"a key put in before a sign", "ke" + left + left + "b", "bke"},
      {"a sign put in on the glyph before", "kb" + left + "e", "keb"},
      {"Delete of a sign", "keb" + left + left + del, "kb"},
      {"a key put in on a long line", full.substr(1) + "cd" + left + left + left + "b", full + "cd"},
      {"Ctrl+U", "kekU\x15", ""},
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
