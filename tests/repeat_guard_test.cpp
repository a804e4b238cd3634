// Which REPs the guard takes out of a command's output before libvterm sees it: those with
// nothing of a width of 1 or more to repeat, as libvterm's parser reads the bytes.
#include "platform/dos/repeat_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::size_t> replaced(dos::RepeatGuard& guard, const std::string& bytes) {
  std::vector<std::size_t> at;
  for (std::size_t i = guard.next(bytes.data(), bytes.size()); i < bytes.size();
       i = guard.next(bytes.data(), bytes.size(), i + 1))
    at.push_back(i);
  return at;
}

TEST(RepeatGuard, TakesOutTheRepeatsThatHaveNothingToRepeat) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::size_t> replaced;
  } cases[] = {
      {"nothing printed yet", "\033[b", {2}},
      {"after ASCII", "a\033[3b", {}},
      {"after ASCII, with more arguments", "a\033[3;4b", {}},
      {"a line-drawing letter", "a\033(0q\033[2b", {}},
      {"controls and moves between", "a\r\n\033[5C\033[2b", {}},
      {"after a zero-width space", "\xe2\x80\x8b\033[b", {5}},
      {"after a combining mark (dropped, to be safe)", "a\xcc\x81\033[2b", {6}},
      {"after a C1 control as UTF-8", "a\xc2\x85\033[b", {5}},
      {"after DEL", "a\x7f\033[b", {4}},
      {"after a full reset", "a\033c\033[b", {5}},
      {"after a soft reset", "a\033[!p\033[b", {7}},
      {"text inside a title is not printed", "\033]0;ab\007\033[b", {9}},
      {"a title ended by ST", "\033]0;ab\033\\\033[b", {10}},
      {"a string cut short by ESC [", "a\033]0;\xe2\x80\x8b\033[b", {}},
      {"ESC inside a CSI starts afresh", "\033[1\033[b", {5}},
      {"CAN ends a CSI", "a\033[1\x18" "b\033[b", {}},
      {"two in a row", "\033[b\033[b", {2, 5}},
      {"ESC [ inside a DCS begins a CSI", "\033P\033[b", {4}},
  };
  for (const auto& c : cases) {
    dos::RepeatGuard guard;
    EXPECT_EQ(replaced(guard, c.bytes), c.replaced) << c.what;
  }
}

TEST(RepeatGuard, FollowsTheBytesAcrossWritesAndForgetsAtAReset) {
  dos::RepeatGuard guard;
  EXPECT_EQ(replaced(guard, "\033["), std::vector<std::size_t>{});
  EXPECT_EQ(replaced(guard, "3b"), std::vector<std::size_t>{1});
  EXPECT_EQ(replaced(guard, "x\033["), std::vector<std::size_t>{});
  EXPECT_EQ(replaced(guard, "b"), std::vector<std::size_t>{});
  guard.reset();
  EXPECT_EQ(replaced(guard, "\033[b"), std::vector<std::size_t>{2});
}

}  // namespace
