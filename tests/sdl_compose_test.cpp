// The short compose table given to libX11 while SDL starts, and a user's own left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sdl/compose_table.h"
#include "tests/support/graphics_fixture.h"

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "(unset)";
}

class Compose : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("XCOMPOSEFILE");
    home_ = testing_support::temp_dir("compose_home");
    ::setenv("HOME", home_.c_str(), 1);
  }
  std::string home_;
};

TEST_F(Compose, TableOfAsciiResultsWhileAliveThenTheEnvironmentAsItWas) {
  {
    const platform::sdl::ShortComposeTable table;
    const std::string path = env("XCOMPOSEFILE");
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<dead_acute> <space> : \"'\""), std::string::npos);
    // Every sequence gives one printable ASCII character, the only kind the shell takes:
    // <key> ... : "c" keysym, with c one character or an escaped quote or backslash.
    std::string l;
    int lines = 0;
    while (std::getline(text, l)) {
      const std::size_t colon = l.find(" : \"");
      ASSERT_NE(colon, std::string::npos) << l;
      EXPECT_TRUE(l.front() == '<' && l[colon - 1] == '>') << l;
      const std::size_t at = colon + 4, length = l[at] == '\\' ? 2 : 1;
      const std::string result = l.substr(at, length);
      EXPECT_EQ(l.substr(at + length, 2), "\" ") << l;
      EXPECT_TRUE(length == 1 ? result[0] > ' ' - 1 && result[0] <= '~' && result[0] != '"'
                              : result == "\\\"" || result == "\\\\")
          << l;
      ++lines;
    }
    EXPECT_GT(lines, 10);
  }
  EXPECT_EQ(env("XCOMPOSEFILE"), "(unset)");
}

TEST_F(Compose, UsersOwnTableIsKept) {
  ::setenv("XCOMPOSEFILE", "/home/me/compose", 1);
  {
    const platform::sdl::ShortComposeTable table;
    EXPECT_EQ(env("XCOMPOSEFILE"), "/home/me/compose");
  }
  EXPECT_EQ(env("XCOMPOSEFILE"), "/home/me/compose");
  ::unsetenv("XCOMPOSEFILE");
  testing_support::write_file(home_ + "/.XCompose", "include \"%L\"\n");
  {
    const platform::sdl::ShortComposeTable table;
    EXPECT_EQ(env("XCOMPOSEFILE"), "(unset)");
  }
}

}  // namespace
