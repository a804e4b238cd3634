// The command processor: output on the graphics screen through the teletype, the directory
// and terminal it runs in, what it refuses, keys, Ctrl+C, a closed window, and no zombies.
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"
#include "platform/dos/drives.h"
#include "platform/backend/headless_backend.h"
#include "platform/bgi/screen.h"
#include "platform/backend/settings.h"
#include "platform/dos/system.h"

namespace {

namespace fs = std::filesystem;

// A window backend as the command sees it: keys from a script, a window that can close.
class ScriptedWindow : public platform::Backend {
 public:
  std::function<int()> key = [] { return -1; };
  std::function<bool()> is_closed = [] { return false; };
  bool start_graphics(std::string&) override { return true; }
  void end_graphics() override {}
  int wait_key() override { return 27; }
  int poll_key() override { return key(); }
  bool closed() const override { return is_closed(); }
  void unread(const std::vector<int>& codes) override {
    unread_keys.insert(unread_keys.end(), codes.begin(), codes.end());
  }
  std::vector<int> unread_keys;  // what came back to the prompt
  void text_output(const char*, std::size_t) override {}
  void tick() override {}
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return in ? s.str() : "(missing)";
}

class System : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zarvik_system_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    char buffer[PATH_MAX];
    tmp = ::realpath(pattern, buffer);
    fs::create_directories(tmp / "docs");
    old_cwd = ::getcwd(buffer, sizeof buffer);
    if (const char* c = std::getenv("COMSPEC")) old_comspec = c;
    ::setenv("COMSPEC", "/bin/sh", 1);
    old_settings = platform::settings();
    start(platform::Video::headless, platform::Adapter::vga);
    platform::reset_drives({{'C', tmp}}, tmp);
  }
  void TearDown() override {
    // Every command has been reaped, whatever way it ended.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    if (old_comspec) ::setenv("COMSPEC", old_comspec->c_str(), 1);
    else ::unsetenv("COMSPEC");
    platform::set_settings(old_settings);
    platform::set_backend(std::make_unique<platform::HeadlessBackend>());
    platform::reset_screen();
    ASSERT_EQ(::chdir(old_cwd.c_str()), 0);
    fs::remove_all(tmp);
  }

  // Graphics mode on a fresh screen, as the shell has it when it runs commands.
  void start(platform::Video video, platform::Adapter adapter,
             std::unique_ptr<platform::Backend> b = nullptr) {
    platform::Settings s;
    s.video = video;
    s.adapter = adapter;
    platform::set_settings(s);
    platform::reset_screen();
    platform::set_backend(b ? std::move(b) : std::make_unique<platform::HeadlessBackend>());
    std::int16_t driver = bgi::detect, mode = 0;
    bgi::initgraph(&driver, &mode, "");
  }

  ScriptedWindow& window() {
    auto w = std::make_unique<ScriptedWindow>();
    ScriptedWindow& ref = *w;
    start(platform::Video::sdl, platform::Adapter::vga, std::move(w));
    return ref;
  }

  // The picture that these bytes give when written straight to the console.
  std::vector<std::uint8_t> picture_of(const std::string& bytes) {
    start(platform::settings().video, platform::settings().adapter);
    dos::console_write(bytes.data(), bytes.size());
    return platform::screen().framebuffer.linear();
  }

  bool exists(const char* name) const { return fs::exists(tmp / name); }

  fs::path tmp;
  std::string old_cwd;
  std::optional<std::string> old_comspec;
  platform::Settings old_settings;
};

std::vector<std::uint8_t> picture() { return platform::screen().framebuffer.linear(); }

TEST_F(System, OutputReachesTheScreenThroughTheTerminal) {
  ASSERT_EQ(dos::system("printf 'AB\\tC\\n\\033[31m\\033[0mX \\342\\224\\200\\n'"), 0);
  const std::vector<std::uint8_t> got = picture();
  EXPECT_EQ(platform::screen().graphics_tty.row(), 2);
  EXPECT_EQ(platform::screen().graphics_tty.column(), 0);
  // The terminal turns each line feed into CR LF; a sequence acts and draws nothing itself.
  const std::vector<std::uint8_t> want = picture_of("AB\tC\r\nX \xe2\x94\x80\r\n");
  EXPECT_EQ(got, want);
  EXPECT_NE(std::count(want.begin(), want.end(), platform::console_colour), 0);
}

TEST_F(System, LongOutputArrivesWhole) {
  // Scrolls the screen a few hundred times; the last rows must be the last lines printed.
  ASSERT_EQ(dos::system("seq 1 3000"), 0);
  const std::vector<std::uint8_t> got = picture();
  std::string bytes;
  for (int i = 1; i <= 3000; ++i) bytes += std::to_string(i) + "\r\n";
  EXPECT_EQ(got, picture_of(bytes));
}

TEST_F(System, RunsInTheCurrentDirectoryOnAnXtermOfTheConsoleSize) {
  for (const auto& [adapter, rows] : {std::pair{platform::Adapter::vga, "30 80"},
                                      std::pair{platform::Adapter::ega, "25 80"}}) {
    start(platform::Video::headless, adapter);
    ASSERT_EQ(dos::chdir("\\DOCS"), 0);
    ASSERT_EQ(dos::system("pwd >where; echo $TERM >>where; stty size </dev/tty >>where"), 0);
    EXPECT_EQ(slurp(tmp / "docs/where"), (tmp / "docs").string() + "\nxterm-256color\n" + rows + "\n");
  }
}

TEST_F(System, RefusesWithoutRunningAnything) {
  fs::create_directories(tmp / "adir");
  std::ofstream(tmp / "plain") << "not a program\n";
  const std::string touch = "touch ran";
  const std::string a_directory = tmp / "adir", not_a_program = tmp / "plain";
  struct Case {
    const char* comspec;  // nullptr: unset
    std::string line;
    int result;
  } cases[] = {
      {nullptr, touch, -1},
      {"", touch, -1},
      {"/bin/sh", touch + std::string(2048 - touch.size(), ' '), -1},
      {"/no/such/processor", touch, -1},
      {"no-such-processor-on-path", touch, -1},
      {a_directory.c_str(), touch, -1},
      {not_a_program.c_str(), touch, -1},
      {"/bin/sh", touch + std::string(2047 - touch.size(), ' '), 0},
      {"sh", touch, 0},  // found on PATH
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("COMSPEC=") + (c.comspec ? c.comspec : "(unset)") +
                 ", line of " + std::to_string(c.line.size()));
    fs::remove(tmp / "ran");
    if (c.comspec) ::setenv("COMSPEC", c.comspec, 1);
    else ::unsetenv("COMSPEC");
    EXPECT_EQ(dos::system(c.line.c_str()), c.result);
    EXPECT_EQ(exists("ran"), c.result == 0);
  }
}

TEST_F(System, CommandsOwnFailureStillCountsAsRun) {
  EXPECT_EQ(dos::system("exit 3"), 0);
  EXPECT_EQ(dos::system("kill -9 $$"), 0);
  EXPECT_EQ(dos::system("  no-such-command-anywhere  "), 0);
}

TEST_F(System, HeadlessStandardInputIsEmpty) {
  ASSERT_EQ(dos::system("cat; read x; read y; echo \"[$x$y]\" >got"), 0);
  EXPECT_EQ(slurp(tmp / "got"), "[]\n");
}

TEST_F(System, KeysTypedInTheWindowGoToTheCommand) {
  ScriptedWindow& w = window();
  // Backspace erases on the terminal; an arrow arrives as xterm's sequence; an extended key
  // the terminal has no sequence for (Alt+X: 0, 45) is dropped whole.
  const std::string keys = std::string("abc\b\bx") + '\0' + char(45) + "y" + '\0' + char(72) + "\r";
  std::size_t next = 0;
  w.key = [&] { return next < keys.size() ? static_cast<unsigned char>(keys[next++]) : -1; };
  ASSERT_EQ(dos::system("read x; echo \"[$x]\" >got"), 0);
  EXPECT_EQ(slurp(tmp / "got"), "[axy\x1b[A]\n");
}

// Queries in output that nobody reads (a file shown with cat) are not answered: an answer
// would wait in the input and come back at the prompt as typed keys (an ESC as Escape, which
// ends the shell). A program that reads its terminal raw, as one waiting for the answer
// does, gets it, in 7-bit form even after S8C1T.
TEST_F(System, QueriesAreAnsweredOnlyToAProgramThatReadsThem) {
  const char* queries[] = {"\\033P$q r\\033\\\\", "\\033P$qm\\033\\\\", "\\033[c", "\\033[>c",
                           "\\033[6n", "\\033[5n", "\\033[?1$p", "\\033 G\\033[c\\033[6n"};
  for (const char* query : queries) {
    SCOPED_TRACE(query);
    ScriptedWindow& w = window();
    ASSERT_EQ(dos::system((std::string("printf '") + query + "'; sleep 0.2").c_str()), 0);
    EXPECT_EQ(w.unread_keys, std::vector<int>{});
  }
  window();
  ASSERT_EQ(dos::system("stty raw -echo; printf '\\033 G\\033[6n'; "
                        "dd bs=1 count=6 of=got 2>/dev/null; stty sane"), 0);
  EXPECT_EQ(slurp(tmp / "got"), "\033[1;1R");
}

TEST_F(System, CtrlCInterruptsTheCommand) {
  ScriptedWindow& w = window();
  bool sent = false;
  w.key = [&] {
    if (sent || !exists("started")) return -1;
    sent = true;
    return 3;
  };
  ASSERT_EQ(dos::system("touch started; sleep 30; touch after"), 0);
  EXPECT_TRUE(sent);
  EXPECT_FALSE(exists("after"));
}

TEST_F(System, ClosingTheWindowStopsTheCommand) {
  ScriptedWindow& w = window();
  w.is_closed = [&] { return exists("started"); };
  ASSERT_EQ(dos::system("touch started; sleep 30; touch after"), 0);
  EXPECT_FALSE(exists("after"));
  // One that ignores the polite signals is killed after a grace period.
  fs::remove(tmp / "started");
  ASSERT_EQ(dos::system("trap '' HUP TERM; touch started; while :; do sleep 0.1; done"), 0);
}

// Ended: no such process, or one only waiting to be reaped by whoever adopted it.
bool gone(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

TEST_F(System, WhatTheProcessorLeftBehindIsKilledAfterTheGrace) {
  // The processor dies of the hang-up; what it started ignores SIGHUP and SIGTERM.
  ScriptedWindow& w = window();
  w.is_closed = [&] { return exists("started"); };
  ASSERT_EQ(dos::system("sh -c 'trap \"\" HUP TERM; echo $$ > pid; touch started; exec sleep 30'; true"), 0);
  const pid_t left = static_cast<pid_t>(std::atol(slurp(tmp / "pid").c_str()));
  ASSERT_GT(left, 0);
  bool ended = false;
  for (int i = 0; i < 100 && !(ended = gone(left)); ++i) ::usleep(20000);
  EXPECT_TRUE(ended) << "process " << left << " outlived the command";
  if (!ended) ::kill(left, SIGKILL);
}

TEST_F(System, AStoppedCommandIsContinued) {
  ::alarm(60);  // a hang ends the test run instead of holding it
  // Headless: it goes on by itself.
  ASSERT_EQ(dos::system("kill -STOP $$; touch after"), 0);
  EXPECT_TRUE(exists("after"));
  // In the window, Ctrl+C typed while it is stopped still interrupts it.
  ScriptedWindow& w = window();
  bool sent = false;
  w.key = [&] {
    const pid_t pid = static_cast<pid_t>(std::atol(slurp(tmp / "pid").c_str()));
    const std::string stat = pid > 0 ? slurp("/proc/" + std::to_string(pid) + "/stat") : "";
    const std::size_t close = stat.rfind(')');
    const bool stopped = close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
    if (sent || !(stopped || exists("continued"))) return -1;
    sent = true;
    return 3;
  };
  ASSERT_EQ(dos::system("echo $$ > pid; kill -STOP $$; touch continued; sleep 30; touch late"), 0);
  EXPECT_TRUE(sent);
  EXPECT_FALSE(exists("late"));
  ::alarm(0);
}

TEST_F(System, HookReplacesTheProcessor) {
  std::vector<std::string> seen;
  dos::set_system_hook([&](const char* line) {
    seen.emplace_back(line);
    return -1;
  });
  EXPECT_EQ(dos::system("touch ran"), -1);
  dos::set_system_hook(nullptr);
  EXPECT_EQ(seen, std::vector<std::string>{"touch ran"});
  EXPECT_FALSE(exists("ran"));
  EXPECT_EQ(dos::system("touch ran"), 0);
  EXPECT_TRUE(exists("ran"));
}

}  // namespace
