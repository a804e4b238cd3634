/*
 * Starts the program as a child on its own pseudo-terminal and plays the terminal's side of it.
 * The constructor prepares the terminal and the environment, then forks; type writes keys to the
 * master end, and the reading methods append what the program draws to one growing output buffer.
 * The master does not block, so typing and waiting for the exit can keep draining output;
 * otherwise a program blocked on a full terminal would never get further.
 */
#include "tests/support/pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "tests/support/graphics_fixture.h"

extern char** environ;

namespace testing_support {

namespace {

using clock = std::chrono::steady_clock;

// The fields of winsize start with rows, while PtySize starts with columns.
winsize to_winsize(PtySize s) { return {s.rows, s.columns, s.pixel_width, s.pixel_height}; }

}  // namespace

PtyRun::PtyRun(const std::map<std::string, std::string>& env, const std::string& cwd,
               PtySize size) {
  const winsize w = to_winsize(size);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &w) != 0) return;
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // A terminal as a login shell leaves it: cooked, echoing, signals on.
  termios t;
  ::tcgetattr(slave_, &t);
  // These modes are set and read back into before_ ahead of the fork, so modes_before shows the
  // terminal as the program found it.
  t.c_iflag |= ICRNL | IXON;
  t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  ::tcsetattr(slave_, TCSANOW, &t);
  ::tcgetattr(slave_, &before_);

  error_file_ = temp_dir("pty") + "/err";
  std::vector<std::string> vars;
  // Inherited variables that env also names are left out here, so the new value is the only one.
  // An empty value is then not added below either, which unsets the variable.
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    const std::string name = v.substr(0, v.find('='));
    if (name == "ZARVIK_VIDEO" || env.count(name)) continue;
    vars.push_back(v);
  }
  if (!env.count("ZARVIK_VIDEO")) vars.push_back("ZARVIK_VIDEO=terminal");
  for (const auto& [name, value] : env)
    if (!value.empty()) vars.push_back(name + "=" + value);
  // These pointers lead into the strings of vars, which must not change from here until the exec.
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  const std::string binary = ZARVIK_BINARY;
  const int err = ::open(error_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

  pid_ = ::fork();
  // The child needs a session of its own before it can take the slave as its controlling terminal,
  // which is what turns typed control keys into signals. The copies made by dup2 stay open across
  // the exec, while the close-on-exec originals do not.
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, 0);
    ::dup2(slave_, 1);
    ::dup2(err, 2);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    ::execve(binary.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::close(err);
}

PtyRun::~PtyRun() {
  // A status of 0 or more means the child was already reaped, and its pid may belong to another
  // process by now.
  if (pid_ > 0 && status_ < 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

void PtyRun::type(std::string_view bytes) {
  // A write may take only part of the bytes, so the rest is tried again.
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else {
      read_some(10);  // the shell is busy drawing: take what it wrote so it can go on
    }
  }
}

void PtyRun::read_some(int timeout_ms) {
  pollfd p = {master_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return;
  char buffer[65536];
  // The timeout covers only the wait for the first bytes; this loop then empties the terminal and
  // stops when the non-blocking read has nothing more.
  for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;)
    output_.append(buffer, static_cast<std::size_t>(n));
}

bool PtyRun::read_until(std::string_view text, std::size_t from, int timeout_ms) {
  const auto end = clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // A caller that notes the output's size before typing and passes it as from will not match
    // older text.
    const std::size_t start = std::min(from, output_.size());
    if (output_.find(text, start) != std::string::npos) return true;
    if (clock::now() >= end) return false;
    read_some(20);
  }
}

void PtyRun::read_for(int ms) {
  const auto end = clock::now() + std::chrono::milliseconds(ms);
  while (clock::now() < end) read_some(10);
}

void PtyRun::resize(PtySize size) {
  const winsize w = to_winsize(size);
  ::ioctl(master_, TIOCSWINSZ, &w);  // the kernel sends SIGWINCH to the foreground group
}

void PtyRun::signal(int sig) { ::kill(pid_, sig); }

int PtyRun::wait_exit(int timeout_ms) {
  const auto end = clock::now() + std::chrono::milliseconds(timeout_ms);
  // The status is kept once known, so a later call returns it again without another waitpid. A run
  // ended by SIGTERM (15) gives 143.
  while (status_ < 0) {
    int raw;
    const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
    if (r == pid_) {
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    if (clock::now() >= end) return -1;
    read_some(10);
  }
  // Takes the output still waiting in the terminal after the exit.
  read_some(0);
  return status_;
}

std::string PtyRun::errors() const { return read_file(error_file_); }

termios PtyRun::modes_now() const {
  // The slave is kept open on this side, so the modes can still be read after the program has
  // ended.
  termios t{};
  ::tcgetattr(slave_, &t);
  return t;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace testing_support
