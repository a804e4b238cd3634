// Ending the shell from outside: SIGTERM, SIGHUP and SIGINT in every state of a run. Each
// ends the run through its normal shutdown with status 128 + the signal, keeps what LIKHO
// was given, and leaves no command behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/graphics_fixture.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;
using namespace std::chrono_literals;

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Waits until `done` holds; false after a time that only a hang reaches.
template <typename Condition>
bool wait_for(Condition done, std::chrono::milliseconds limit = 20s) {
  for (auto end = std::chrono::steady_clock::now() + limit; !done();) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The shell, headless in `dir` (also drive C:), reading keys from a pipe that stays open, so
// that nothing but the signal can end it.
class Shell {
 public:
  Shell(const std::string& dir, const std::string& keys) {
    int keys_pipe[2];
    if (::pipe2(keys_pipe, O_CLOEXEC) != 0) return;
    std::vector<std::string> env = {"ZARVIK_VIDEO=headless", "ZARVIK_DRIVE_C=" + dir,
                                    "ZARVIK_SCREENSHOT=" + dir + "/shot.png", "COMSPEC=/bin/sh",
                                    "PATH=" + dir + "/bin:/usr/bin:/bin", "HOME=" + dir};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out = dir + "/out", err = dir + "/err";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(keys_pipe[0], 0);
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      if (::chdir(dir.c_str()) == 0) ::execle(ZARVIK_BINARY, ZARVIK_BINARY, nullptr, envp.data());
      ::_exit(126);
    }
    ::close(keys_pipe[0]);
    keys_ = keys_pipe[1];
    [[maybe_unused]] const ssize_t n = ::write(keys_, keys.data(), keys.size());
  }
  ~Shell() {
    if (keys_ >= 0) ::close(keys_);
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  void signal(int s) const { ::kill(pid_, s); }
  // The raw wait status, or -1 when the shell has not ended in time.
  int wait() {
    int status = -1;
    if (!wait_for([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) return -1;
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int keys_ = -1;
  bool reaped_ = false;
};

// A pid written to a file by a command, or 0 while there is none.
pid_t pid_in(const std::string& path) { return static_cast<pid_t>(std::atol(read_file(path).c_str())); }
// Ended: no such process, or one that is only waiting to be reaped by whoever adopted it.
bool gone(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

struct State {
  const char* name;
  std::string keys;  // after the start key; "touch ready" marks the start of the state
  // Waits until the shell is in the state (true) after `ready` exists.
  bool (*reached)(const std::string& dir);
  std::string likho;      // what the LIKHO file must hold; "" when there is none
  const char* child_pid;  // a file holding the pid of a command that must be gone
};

bool settled(const std::string&) {
  std::this_thread::sleep_for(200ms);  // the keys after the marker are read by then
  return true;
}

const State states[] = {
    {"prompt", "touch ready\rab", settled, "", nullptr},
    {"likho", "touch ready\rLIKHO note.txt\rfirst line\rsecond",
     [](const std::string& d) {
       return wait_for([&] { return read_file(d + "/note.txt") == "first line\r\n"; }) && settled(d);
     },
     "first line\r\nsecond", nullptr},
    // Megabytes of text take the display many seconds: it is still drawing when signalled.
    {"zhap", "touch ready\rZHAP big.txt\r", settled, "", nullptr},
    // A file whose size (0) says nothing of its quarter terabyte is streamed, not loaded.
    {"zhap_proc", "touch ready\rZHAP Z:\\proc\\self\\pagemap\r", settled, "", nullptr},
    // FEH's listing command never finishes here.
    {"feh", "touch ready\rFEH\r",
     [](const std::string& d) { return wait_for([&] { return pid_in(d + "/child.pid") > 0; }); }, "",
     "child.pid"},
    {"command", "touch ready\recho $$ > child.pid; exec sleep 30\r",
     [](const std::string& d) { return wait_for([&] { return pid_in(d + "/child.pid") > 0; }); }, "",
     "child.pid"},
};

void PrintTo(const State& s, std::ostream* os) { *os << s.name; }

class Stop : public ::testing::TestWithParam<State> {};

TEST_P(Stop, EachSignalEndsTheRunThroughItsShutdown) {
  const State& state = GetParam();
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(std::string(state.name) + ", signal " + std::to_string(sig));
    const std::string dir = testing_support::temp_dir("stop");
    if (std::string(state.name) == "zhap") {
      std::string line(99, 'k');
      line += '\n';
      std::string text;
      for (int i = 0; i < 160000; ++i) text += line;
      write_file(dir + "/big.txt", text);
    }
    ASSERT_EQ(::mkdir((dir + "/bin").c_str(), 0755), 0);
    write_file(dir + "/bin/dir", "#!/bin/sh\necho $$ > child.pid\nexec sleep 30\n");
    ASSERT_EQ(::chmod((dir + "/bin/dir").c_str(), 0755), 0);

    Shell shell(dir, "x" + state.keys);
    ASSERT_TRUE(wait_for([&] { return exists(dir + "/ready"); }));
    ASSERT_TRUE(state.reached(dir));
    shell.signal(sig);
    const int status = shell.wait();
    ASSERT_NE(status, -1) << "the shell did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig) << read_file(dir + "/err");
    EXPECT_TRUE(exists(dir + "/shot.png")) << "the shutdown did not reach closegraph";
    if (!state.likho.empty()) {
      EXPECT_EQ(read_file(dir + "/note.txt"), state.likho);
    }
    if (state.child_pid) {
      const pid_t child = pid_in(dir + "/" + state.child_pid);
      EXPECT_TRUE(wait_for([&] { return gone(child); }, 5s)) << "command " << child << " left running";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(States, Stop, ::testing::ValuesIn(states),
                         [](const ::testing::TestParamInfo<State>& p) { return std::string(p.param.name); });

}  // namespace
