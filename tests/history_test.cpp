// The prompt's history: Up, Down, F3 and F7 in the loop, and the file it is kept in across
// runs, also when two shells write it at the same moment.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/bgi/screen.h"
#include "shell/history.h"
#include "shell/shell.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/shell_fixture.h"

namespace {

using namespace std::string_literals;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return out;
}

class HistoryKeys : public testing_support::ShellTest {
 protected:
  // Runs the loop on `keys` with a history file in a fresh directory; gives the lines
  // handed to the command processor.
  std::vector<std::string> type(const std::string& keys) {
    start(keys);
    shell::set_history_file(file);
    promptloop(&x, &y);
    shell::set_history_file({});
    return commands;
  }
  std::string file = testing_support::temp_dir("history") + "/state/zarvik/history";
};

TEST_F(HistoryKeys, RecallEditAndRun) {
  // Up is 0 72, Down 0 80, F3 0 61; "a" and "bc" go to the command processor.
  struct Case {
    const char* what;
    std::string keys;
    std::string last;  // the last line run
  } cases[] = {
      {"Up recalls the newest line", "a\rbc\r\x00H\r"s, "  bc  "},
      {"Up twice, the one before", "a\rbc\r\x00H\x00H\r"s, "  a  "},
      {"Up at the oldest stays there", "a\rbc\r\x00H\x00H\x00H\r"s, "  a  "},
      {"Down comes back to the newer", "a\rbc\r\x00H\x00H\x00P\r"s, "  bc  "},
      {"Down past the newest gives the line typed", "a\rbc\rq\x00H\x00P\r"s, "  q  "},
      {"a recalled line is edited", "a\rbc\r\x00H\bd\r"s, "  bd  "},
      {"F3 types the last line", "a\rbc\r\x00=\r"s, "  bc  "},
      {"F3 types only the rest", "a\rbcd\rx\x00=\r"s, "  xcd  "},
      {"other extended keys do nothing", "a\r\x00K\x00M\x00" "Gq\r"s, "  q  "},
  };
  for (const Case& c : cases) {
    std::remove(file.c_str());
    const std::vector<std::string> run = type(c.keys);
    ASSERT_FALSE(run.empty()) << c.what;
    EXPECT_EQ(run.back(), c.last) << c.what;
  }
}

TEST_F(HistoryKeys, F7ListsTheLinesBelowAndPromptsAgainWithTheLineKept) {
  const std::vector<std::string> run = type("a\rbc\rq\x00" "A\r"s);
  EXPECT_EQ(run.back(), "  q  ");
  // q is typed at the third prompt (y 88); the list takes the lines at 110 and 132, the
  // prompt comes again at 154 with q on it, and q runs from there.
  EXPECT_EQ(y, 154 + 44);
}

TEST_F(HistoryKeys, TheFileKeepsTheLinesForTheNextRun) {
  type("one\rtwo 2\rtwo 2\r   \r");
  EXPECT_EQ(lines_of(testing_support::read_file(file)),
            (std::vector<std::string>{"one", "two 2"}));  // no repeat, no blank line
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The next run recalls them.
  const std::vector<std::string> next = type("\x00H\x00H\r"s);
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(next.back(), "  one  ");
}

TEST(HistoryFile, IsBoundedAndSkipsWhatNoPromptHolds) {
  const std::string file = testing_support::temp_dir("history") + "/history";
  testing_support::write_file(file, "ok\n" + std::string(300, 'x') + "\n\nsecond\r\n");
  {
    shell::History h(file);
    EXPECT_EQ(h.entries(), (std::vector<std::string>{"ok", "second"}));
    for (std::size_t i = 0; i < shell::History::limit + 5; ++i) h.add("line " + std::to_string(i));
    EXPECT_EQ(h.entries().size(), shell::History::limit);
  }
  const std::vector<std::string> kept = lines_of(testing_support::read_file(file));
  ASSERT_EQ(kept.size(), shell::History::limit);
  EXPECT_EQ(kept.front(), "line 5");
  EXPECT_EQ(kept.back(), "line " + std::to_string(shell::History::limit + 4));
}

TEST(HistoryFile, AnUnwritablePlaceIsSaidOnceAndTheLinesStayForTheRun) {
  const std::string dir = testing_support::temp_dir("history");
  testing_support::write_file(dir + "/state", "a file where the directory would be");
  testing::internal::CaptureStderr();
  shell::History h(dir + "/state/zarvik/history");
  h.add("one");
  h.add("two");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("history not kept"), std::string::npos) << err;
  EXPECT_EQ(h.entries(), (std::vector<std::string>{"one", "two"}));
}

TEST(HistoryDefault, FollowsXdgStateHomeThenHome) {
  const char* old_state = std::getenv("XDG_STATE_HOME");
  const std::string saved = old_state ? old_state : "";
  ::setenv("XDG_STATE_HOME", "/s", 1);
  EXPECT_EQ(shell::default_history_file(), "/s/zarvik/history");
  ::setenv("XDG_STATE_HOME", "relative", 1);  // relative: not used
  ::setenv("HOME", "/h", 1);
  EXPECT_EQ(shell::default_history_file(), "/h/.local/state/zarvik/history");
  if (old_state) ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_STATE_HOME");
}

// The program itself: a line typed in one run is Up in the next (a key script, headless),
// and two runs that type and end at the same moment both keep every line.
TEST(HistoryRuns, UpInTheNextRunAndTwoShellsEndingAtOnceLoseNothing) {
  const std::string dir = testing_support::temp_dir("history-runs");
  const std::map<std::string, std::string> env = {
      {"XDG_STATE_HOME", dir + "/state"}, {"ZARVIK_DRIVE_C", dir}, {"HOME", dir},
      {"COMSPEC", "/bin/true"}};
  testing_support::Run first = testing_support::run_zarvik("xFEH\r\x1bx", env, dir);
  ASSERT_EQ(first.status, 0) << first.err;
  std::remove((dir + "/urdir").c_str());
  testing_support::Run second = testing_support::run_zarvik("x\x00H\r\x1bx"s, env, dir);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/urdir")) << "Up did not bring FEH back";

  const auto script = [](char who) {
    std::string keys = "x";
    for (int i = 0; i < 40; ++i) keys += std::string("echo ") + who + std::to_string(i) + "\r";
    return keys + "\x1bx";
  };
  int status_a = -1, status_b = -1;
  std::thread a([&] { status_a = testing_support::run_zarvik(script('a'), env, dir).status; });
  std::thread b([&] { status_b = testing_support::run_zarvik(script('b'), env, dir).status; });
  a.join();
  b.join();
  ASSERT_EQ(status_a, 0);
  ASSERT_EQ(status_b, 0);
  const std::vector<std::string> kept =
      lines_of(testing_support::read_file(dir + "/state/zarvik/history"));
  const std::set<std::string> all(kept.begin(), kept.end());
  for (const char who : {'a', 'b'})
    for (int i = 0; i < 40; ++i)
      EXPECT_TRUE(all.count(std::string("echo ") + who + std::to_string(i)))
          << who << i << " lost";
  EXPECT_EQ(kept.size(), 81u);  // FEH and the 80 lines, each once
}

}  // namespace
