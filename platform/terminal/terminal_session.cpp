#include "platform/terminal/terminal_session.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::terminal {

namespace {

// Everything the handlers read is fixed before they are installed.
struct Saved {
  int in = -1, out = -1;
  termios modes = {};
  termios raw = {};
  char leave[512] = {};
  std::size_t leave_size = 0;
  std::string enter;
};
Saved saved;
volatile sig_atomic_t active = 0;

std::atomic<bool> resize_flag{false};
std::atomic<bool> continue_flag{false};

constexpr int stop_signals[] = {SIGTERM, SIGHUP, SIGINT};
// GLib ends with SIGTRAP where an allocation overflows, as well as aborting.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGQUIT};
struct sigaction previous[65];

void write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Async-signal-safe: write and tcsetattr only.
void give_back() {
  if (!active) return;
  active = 0;
  const int saved_errno = errno;
  write_all(saved.out, saved.leave, saved.leave_size);
  ::tcsetattr(saved.in, TCSANOW, &saved.modes);
  errno = saved_errno;
}

void on_fatal(int sig, siginfo_t* info, void*) {
  give_back();
  // What handled the signal before (the default, or a sanitizer's report) has it now. A
  // fault the kernel raised happens again when the handler returns; one sent is sent again.
  ::sigaction(sig, &previous[sig], nullptr);
  const bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) &&
                     info && info->si_code > 0;
  if (!fault) ::raise(sig);
}

void on_stop(int) {
  // Ctrl+Z cannot come from the raw terminal; this is a SIGTSTP sent from outside.
  const int saved_errno = errno;
  const bool was_active = active;
  give_back();
  ::raise(SIGSTOP);
  if (was_active) {
    ::tcsetattr(saved.in, TCSANOW, &saved.raw);
    active = 1;
  }
  continue_flag = true;
  errno = saved_errno;
}

void on_resize(int) { resize_flag = true; }
void on_continue(int) { continue_flag = true; }

void install(int sig, void (*handler)(int, siginfo_t*, void*), bool only_if_default) {
  struct sigaction now = {};
  ::sigaction(sig, nullptr, &now);
  if (only_if_default && (now.sa_flags & SA_SIGINFO ? now.sa_sigaction != nullptr
                                                    : now.sa_handler != SIG_DFL))
    return;
  previous[sig] = now;
  struct sigaction a = {};
  a.sa_sigaction = handler;
  // On the stack set aside for it, so that a stack overflow gives the terminal back too.
  a.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&a.sa_mask);
  ::sigaction(sig, &a, nullptr);
}

// A stack of its own for the handlers on this thread, unless one is set already (the
// sanitizers set theirs).
void set_signal_stack() {
  stack_t now = {};
  if (::sigaltstack(nullptr, &now) == 0 && !(now.ss_flags & SS_DISABLE)) return;
  static char* memory = new char[1 << 16];
  stack_t s = {};
  s.ss_sp = memory;
  s.ss_size = 1 << 16;
  ::sigaltstack(&s, nullptr);
}

void install_plain(int sig, void (*handler)(int)) {
  struct sigaction a = {};
  a.sa_handler = handler;
  sigemptyset(&a.sa_mask);
  ::sigaction(sig, &a, nullptr);  // no SA_RESTART: a wait for input wakes up
}

}  // namespace

bool enter(int in, int out, const std::string& enter_bytes, const std::string& leave_bytes,
           std::string& why) {
  if (leave_bytes.size() > sizeof saved.leave) {
    why = "terminal reset too long";
    return false;
  }
  termios modes;
  if (::tcgetattr(in, &modes) != 0) {
    why = std::string("terminal modes cannot be read: ") + std::strerror(errno);
    return false;
  }
  termios raw = modes;
  // Every key as it is typed, nothing echoed, no signals or flow control from keys: Ctrl+C,
  // Ctrl+S and Ctrl+Z are keys as on the PC. Output processing stays as it was.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                        ICRNL | IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  saved.in = in;
  saved.out = out;
  saved.modes = modes;
  saved.raw = raw;
  std::memcpy(saved.leave, leave_bytes.data(), leave_bytes.size());
  saved.leave_size = leave_bytes.size();
  saved.enter = enter_bytes;

  set_signal_stack();
  for (int sig : crash_signals) install(sig, on_fatal, false);
  for (int sig : stop_signals) install(sig, on_fatal, true);
  install_plain(SIGWINCH, on_resize);
  install_plain(SIGCONT, on_continue);
  install_plain(SIGTSTP, on_stop);

  if (::tcsetattr(in, TCSAFLUSH, &raw) != 0) {
    why = std::string("terminal modes cannot be set: ") + std::strerror(errno);
    return false;
  }
  active = 1;
  write_all(out, enter_bytes.data(), enter_bytes.size());
  return true;
}

void leave() {
  if (!active) return;
  // Nothing may interrupt the bytes half written.
  sigset_t all, old;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &old);
  write_all(saved.out, saved.leave, saved.leave_size);
  ::tcsetattr(saved.in, TCSADRAIN, &saved.modes);
  active = 0;
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

void reenter() {
  if (!active) return;
  ::tcsetattr(saved.in, TCSANOW, &saved.raw);
  write_all(saved.out, saved.enter.data(), saved.enter.size());
}

void give_back_now() { give_back(); }

void write_leave_again() {
  if (saved.out >= 0) write_all(saved.out, saved.leave, saved.leave_size);
}

std::atomic<bool>& resized() { return resize_flag; }
std::atomic<bool>& continued() { return continue_flag; }

}  // namespace platform::terminal
