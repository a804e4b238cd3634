// The prompt and key loop, and the line advance with its console scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bgi.h"
#include "platform/screen.h"
#include "shell/globals.h"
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

TEST_F(PromptLoop, AFullLineIsSubmittedWithTheKeyThatFilledIt) {
  type(std::string(54, 'b'));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], "  " + std::string(54, 'b') + "  ");
}

TEST_F(PromptLoop, KeysAreStoredAsTheyCome) {
  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::string> commands;
  } cases[] = {
      {"Enter submits what came before", "ls -l\r", {"  ls  -l  "}},
      {"Backspace is a key like any other", "lx\bs\r", {"  lx\bs  "}},
      {"a two-code key's zero ends the text", std::string("a\0Hb\r", 5), {"  a  "}},
      {"Escape drops a partly typed line", "abc", {}},
      {"two lines", "a\rb\r", {"  a  ", "  b  "}},
  };
  for (const Case& c : cases) {
    type(c.keys);
    EXPECT_EQ(commands, c.commands) << c.what;
  }
}

TEST_F(PromptLoop, KeysThatDoNotMoveTheCursorCannotOverrunTheLine) {
  // "e" draws a sign and does not advance: only the buffer's bound ends this line.
  type(std::string(250, 'e') + "\r");
  // 199 keys are submitted as one word, too long to hand on: refused with the message; the
  // remaining 51 and Enter make a second line.
  EXPECT_EQ(commands, std::vector<std::string>{"  " + std::string(51, 'e') + "  "});
  EXPECT_EQ(y, 88);
}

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
