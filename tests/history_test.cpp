// The prompt's history: Up, Down, F3 and F7 in the loop, and the file it is kept in across
// runs, also when two shells write it at the same moment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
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

// Runs `work` in a child process; true when it ended by itself, with status 0, within
// `seconds` (a child still waiting then is killed).
bool ends_soon(const std::function<void()>& work, int seconds = 10) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    work();
    ::_exit(0);
  }
  for (int waited_ms = 0; waited_ms < seconds * 1000; waited_ms += 10) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return false;
}

// A FIFO where the file or its lock would be, or a lock that another program holds, never
// keeps the shell from its prompt or its next line; a line that could not be written then
// is written with the next one.
TEST(HistoryFile, NeitherAFifoNorAHeldLockStopsTheShell) {
  const std::string dir = testing_support::temp_dir("history");
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  EXPECT_TRUE(ends_soon([&] { shell::History h(dir + "/fifo"); h.add("x"); }));
  ASSERT_EQ(::mkfifo((dir + "/lock-is-fifo.lock").c_str(), 0600), 0);
  EXPECT_TRUE(ends_soon([&] { shell::History h(dir + "/lock-is-fifo"); h.add("x"); }));

  const std::string file = dir + "/history";
  const int lock = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  EXPECT_TRUE(ends_soon([&] {
    testing::internal::CaptureStderr();
    shell::History h(file);
    h.add("one");
    const std::string err = testing::internal::GetCapturedStderr();
    if (h.entries() != std::vector<std::string>{"one"} || err.find("held") == std::string::npos)
      ::_exit(1);
    ::close(lock);  // the child's copy; the parent's still holds it
  }));
  ::close(lock);
  EXPECT_TRUE(ends_soon([&] {
    testing::internal::CaptureStderr();
    const int held = ::open((file + ".lock").c_str(), O_RDWR);
    if (::flock(held, LOCK_EX) != 0) ::_exit(1);
    shell::History h(file);
    h.add("one");
    ::close(held);
    h.add("two");
    ::_exit(testing_support::read_file(file) == "one\ntwo\n" ? 0 : 1);
  }));
}

// Only the end of a huge file is read: what is kept, not what is passed over.
TEST(HistoryFile, OnlyTheEndOfAHugeFileIsRead) {
  const std::string file = testing_support::temp_dir("history") + "/history";
  std::string tail;
  for (std::size_t i = 0; i < shell::History::limit + 200; ++i) tail += "line " + std::to_string(i) + "\n";
  {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);  // 64 MiB of a hole, then the lines
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), 64 << 20), static_cast<ssize_t>(tail.size()));
    ::close(fd);
  }
  auto bytes_read = [] {
    std::istringstream io(testing_support::read_file("/proc/self/io"));
    std::string key;
    long long value = 0;
    while (io >> key >> value)
      if (key == "rchar:") return value;
    return -1LL;
  };
  const long long before = bytes_read();
  shell::History h(file);
  const long long read = bytes_read() - before;
  EXPECT_LT(read, 1 << 20);
  ASSERT_EQ(h.entries().size(), shell::History::limit);
  EXPECT_EQ(h.entries().front(), "line 200");
  EXPECT_EQ(h.entries().back(), "line " + std::to_string(shell::History::limit + 199));
}

// A write cut short (here by a file size limit, as a full disk does) leaves no half line that
// the next entry would join; nor is the half line an interrupted run left an entry.
TEST(HistoryFile, AWriteCutShortLeavesNoHalfLine) {
  const std::string file = testing_support::temp_dir("history") + "/history";
  testing_support::write_file(file, "first\n");
  EXPECT_TRUE(ends_soon([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small = {6 + 9, 6 + 9};
    ::setrlimit(RLIMIT_FSIZE, &small);
    testing::internal::CaptureStderr();
    shell::History h(file);
    h.add("echo hello-world");
    ::_exit(h.entries().back() == "echo hello-world" ? 0 : 1);
  }));
  EXPECT_EQ(testing_support::read_file(file), "first\n");
  {
    shell::History h(file);
    h.add("SAF");
  }
  EXPECT_EQ(testing_support::read_file(file), "first\nSAF\n");

  testing_support::write_file(file, "first\necho hello-wor");
  shell::History h(file);
  EXPECT_EQ(h.entries(), std::vector<std::string>{"first"});
  h.add("SAF");
  EXPECT_EQ(testing_support::read_file(file), "first\nSAF\n");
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
