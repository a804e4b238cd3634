// The whole program started with what a careless or hostile parent leaves it: standard
// descriptors closed, a file-size limit. It ends normally whatever it is left, and a write past
// the limit is a failure it reports, not a signal that ends it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/graphics_fixture.h"

namespace {

using testing_support::read_file;
using testing_support::temp_dir;
using testing_support::write_file;

struct Ended {
  int status = -1;  // exit status; 124 when it hung, 128 + n when signal n ended it
  std::string err;
};

// Runs the shell headless in `dir` (also drive C:) through sh, with `shell_before` (a ulimit)
// run first and `redirections` in place of the keys file where they name standard input.
Ended run(const std::string& dir, const std::string& keys, const std::string& shell_before,
          const std::string& redirections) {
  write_file(dir + "/.keys", keys);
  const std::string command = "cd '" + dir + "' && " + shell_before +
                              " ZARVIK_VIDEO=headless ZARVIK_DRIVE_C='" + dir +
                              "' COMSPEC=/bin/sh ZARVIK_SCREENSHOT='" + dir +
                              "/shot.png' timeout -s KILL 20 '" + ZARVIK_BINARY + "' <'" + dir +
                              "/.keys' >/dev/null 2>'" + dir + "/.err' " + redirections;
  const int raw = std::system(command.c_str());
  Ended e;
  e.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  e.err = read_file(dir + "/.err");
  return e;
}

std::size_t size_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

TEST(Limits, ClosedStandardDescriptorsAreAnEmptyInput) {
  // Closed standard input is an input that has ended: the run ends at the first key wait.
  // With output closed too, the banner goes nowhere instead of coming back as keys.
  for (const char* closed : {"<&-", "<&- >&-", "<&- >&- 2>&-", ">&- 2>&-"}) {
    const std::string dir = temp_dir("closed");
    const Ended e = run(dir, "x", "", closed);
    EXPECT_EQ(e.status, 0) << closed << ": " << e.err;
  }
}

TEST(Limits, WritesPastTheFileSizeLimitFailWithoutEndingTheRun) {
  // ulimit -f counts blocks of 512 bytes in sh: 8 KiB may be written, and the screenshot of
  // a nearly empty screen fits.
  const std::string limit = "ulimit -f 16 &&";
  const std::size_t most = 16 * 512;
  std::string line(90, 'k');
  std::string typed;
  for (int i = 0; i < 200; ++i) typed += line + "\r";
  {
    const std::string dir = temp_dir("fsize-likho");
    const Ended e = run(dir, "xLIKHO big.txt\r" + typed + "\x1b\x1bx", limit, "");
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(size_of(dir + "/big.txt"), most) << "what fits is kept";
    EXPECT_GT(size_of(dir + "/shot.png"), 0u) << "the run did not reach its end";
  }
  {
    // FEH's listing of many names does not fit in urdir.
    const std::string dir = temp_dir("fsize-feh");
    for (int i = 0; i < 800; ++i) write_file(dir + "/a_rather_long_name_" + std::to_string(i) + ".txt", "");
    const Ended e = run(dir, "xFEH\r\x1b\x1bx", limit, "");
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_LE(size_of(dir + "/urdir"), most);
  }
  {
    // The screenshot at the end does not fit in one block: it is named as not written.
    const std::string dir = temp_dir("fsize-shot");
    const Ended e = run(dir, "x\x1bx", "ulimit -f 1 &&", "");
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_NE(e.err.find("screenshot"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("File too large"), std::string::npos) << e.err;
  }
}

}  // namespace
