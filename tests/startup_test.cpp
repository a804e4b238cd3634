// The run's frame: the start screen and help screen byte for byte, and a clean end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <utility>

#include "tests/support/graphics_fixture.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::run_zarvik;

const std::string start_screen =
    "ZARVIK 1.0 Zarvikon\n"
    "Copyright (C) 2026 the ZARVIK developers. Free to use, share and change.\n"
    "\n\n\n\n--------Press any key to continue or '?' to display General commands------\n";

const std::string help_screen =
    "\n\n\nGENERAL COMMANDS\n"
    "~~~~~~~~~~~~~~~~\n\n\n"
    "FEH      - FEHrist, the current directory\n"
    "RNGBDL   - Rang Badal, changes the display color(1-15)\n"
    "BDLFEH   - Badal Fehrist (change directory) .. for back, \\ for root or any name\n"
    "SAF      - Clear screen, equelent to cls\n"
    "ZHAP     - Chhap, equelent to TYPE a file\n"
    "LIKHO    - To create a new character file\n"
    "<COMMAND>- as it is , if executable\n"
    "\n\n\n\n--------Press any key to continue ------\n";

TEST(StartScreen, IsPrintedByteForByte) {
  struct Case {
    const char* what;
    std::string keys;
    std::string out;
  } cases[] = {
      {"any key goes straight to graphics", "x\x1bx", start_screen},
      {"Escape at the first wait too", "\x1b\x1bx", start_screen},
      {"? shows the help screen and waits again", "?x\x1bx", start_screen + help_screen},
      {"a two-code key counts once", std::string("\0?\x1bx", 4), start_screen},
      {"no input at all ends cleanly", "", start_screen},
  };
  for (const Case& c : cases) {
    const testing_support::Run r = run_zarvik(c.keys);
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
  }
}

TEST(StartScreen, LeavesAPaletteScreenshotOfTheLastPicture) {
  const std::string png = testing_support::temp_dir("shot") + "/s.png";
  const testing_support::Run r = run_zarvik("?xx", {{"ZARVIK_SCREENSHOT", png}});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string bytes = testing_support::read_file(png);
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) |
           (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  EXPECT_EQ(be32(16), 640u);
  EXPECT_EQ(be32(20), 480u);
  EXPECT_EQ(bytes[24], 8);  // bit depth
  EXPECT_EQ(bytes[25], 3);  // palette-indexed
}

TEST(StartScreen, EgaGivesA640By350Picture) {
  const std::string png = testing_support::temp_dir("shot") + "/s.png";
  const testing_support::Run r =
      run_zarvik("xx", {{"ZARVIK_SCREENSHOT", png}, {"ZARVIK_ADAPTER", "ega"}});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string bytes = testing_support::read_file(png);
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[22]) * 256 + static_cast<unsigned char>(bytes[23]), 350);
}

TEST(StartScreen, ABadSettingGetsOneLineAndTheDefault) {
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"ZARVIK_ADAPTER", "cga"},
                                    {"ZARVIK_TERMINAL_ZOOM", "big"},
                                    {"ZARVIK_TERMINAL", "pictures"}}) {
    const testing_support::Run r = run_zarvik("xx", {{name, value}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find(name + "=" + value), std::string::npos) << r.err;
    EXPECT_EQ(r.out, start_screen);
  }
}

// A relative screenshot path names a file in the directory the run started in, wherever
// the run has gone since.
TEST(StartScreen, ARelativeScreenshotLandsWhereTheRunStarted) {
  const std::string dir = testing_support::temp_dir("relative_shot");
  ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0755), 0);
  const testing_support::Run r = run_zarvik(
      "xBDLFEH sub\r\x1bx", {{"ZARVIK_SCREENSHOT", "shot.png"}, {"ZARVIK_DRIVE_C", dir}}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(::access((dir + "/shot.png").c_str(), F_OK), 0);
  EXPECT_NE(::access((dir + "/sub/shot.png").c_str(), F_OK), 0);
}

// Standard output a pipe nobody reads any more: the banner is lost, the run is not.
TEST(StartScreen, AClosedOutputPipeLosesTheOutputOnly) {
  const std::string dir = testing_support::temp_dir("closed_pipe");
  testing_support::write_file(dir + "/keys", "xLIKHO note.txt\rab\x1b\x1bx");
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  ::close(out[0]);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int keys = ::open((dir + "/keys").c_str(), O_RDONLY);
    const int err = ::open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (keys < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(120);
    ::dup2(keys, 0);
    ::dup2(out[1], 1);
    ::dup2(err, 2);
    ::signal(SIGPIPE, SIG_DFL);
    ::setenv("ZARVIK_VIDEO", "headless", 1);
    ::setenv("ZARVIK_DRIVE_C", dir.c_str(), 1);
    ::execl(ZARVIK_BINARY, "zarvik", static_cast<char*>(nullptr));
    ::_exit(121);
  }
  ::close(out[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0)
      << testing_support::read_file(dir + "/err");
  EXPECT_EQ(testing_support::read_file(dir + "/note.txt"), "ab");
}

}  // namespace
