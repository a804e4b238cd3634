// The command processor in a pseudo-terminal: start, feed keys, show output, reap.
#include "platform/dos/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/settings.h"
#include "platform/backend/stop.h"
#include "platform/bgi/screen.h"
#include "platform/dos/command_terminal.h"
#include "platform/dos/console.h"
#include "platform/dos/output_reader.h"
#include "platform/dos/vterm_library.h"

namespace dos {

namespace {

constexpr std::size_t longest_line = line_room - 1;  // the line buffer, less its terminator
constexpr int idle_poll_ms = 10;           // how often keys and the window are looked at
constexpr int drain_idle_ms = 50;          // after the end: output still on its way
constexpr auto drain_limit = std::chrono::milliseconds(500);
constexpr auto stop_grace = std::chrono::seconds(2);  // SIGTERM, then SIGKILL

std::function<int(const char*)>& system_hook() {
  static std::function<int(const char*)> hook;
  return hook;
}

using clock = std::chrono::steady_clock;

// Moves a descriptor to 3 or above (close-on-exec), so that the child's dup2 onto 0..2
// can never clobber it.
int above_stdio(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The command's terminal: cooked, signals on, 80 columns by the console's rows. Erase is
// DEL, what the emulated xterm sends for Backspace; suspend is off, since nothing here could
// resume a stopped command.
bool open_terminal(int& master, int& slave) {
  winsize size = {};
  size.ws_col = static_cast<unsigned short>(platform::text_columns);
  size.ws_row = static_cast<unsigned short>(platform::geometry(platform::settings().adapter).text_rows);
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
  termios t;
  if (::tcgetattr(slave, &t) == 0) {
    t.c_iflag |= ICRNL;
    t.c_oflag |= OPOST | ONLCR;
    t.c_lflag |= ICANON | ISIG | ECHO | ECHOE | IEXTEN;
    t.c_cc[VINTR] = 3;
    t.c_cc[VERASE] = 127;
    t.c_cc[VEOF] = 4;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    ::tcsetattr(slave, TCSANOW, &t);
  }
  master = above_stdio(master);
  slave = above_stdio(slave);
  if (master < 0 || slave < 0) return false;
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  return true;
}

// The environment of the command: ours, with TERM naming the terminal it prints to (the
// emulated xterm in graphics mode; before graphics the console passes bytes as they are) and
// no size that would override the terminal's own.
std::vector<std::string> command_environment(bool emulated) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "TERM=", 5) == 0 || std::strncmp(*e, "COLUMNS=", 8) == 0 ||
        std::strncmp(*e, "LINES=", 6) == 0)
      continue;
    env.emplace_back(*e);
  }
  env.emplace_back(emulated ? "TERM=xterm-256color" : "TERM=dumb");
  return env;
}

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void become_command(int slave, int input, int report, const char* file,
                                 char* const argv[], char* const envp[]) {
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);  // the terminal is the command's, so Ctrl+C reaches it
  ::dup2(input, 0);
  ::dup2(slave, 1);
  ::dup2(slave, 2);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGINT, SIGQUIT, SIGPIPE, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD,
                SIGXFSZ})
    ::signal(s, SIG_DFL);
  ::execvpe(file, argv, envp);
  const int error = errno;
  [[maybe_unused]] const ssize_t n = ::write(report, &error, sizeof error);
  ::_exit(127);
}

// True once the child has ended; it stays a zombie (its process group number cannot be
// reused) until `reap`. A child that stopped (`kill -STOP $$`, or a signal from outside) is
// continued with its whole group: nothing here could resume it later, and a Ctrl+C or a stop
// sent to it would wait for ever.
bool ended(pid_t pid) {
  siginfo_t info = {};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT) != 0)
    return errno != EINTR;  // ECHILD: someone else reaped it
  if (info.si_pid != pid) return false;
  if (info.si_code != CLD_STOPPED) return true;
  // The stop is taken (only the stop: WEXITED is not asked for), then undone.
  siginfo_t taken = {};
  ::waitid(P_PID, static_cast<id_t>(pid), &taken, WSTOPPED | WNOHANG);
  ::kill(-pid, SIGCONT);
  return false;
}

// Whether any process of the group `group` lives besides its leader `group` itself, which
// has ended but is not reaped yet (so the group number is still the command's).
bool others_in_group(pid_t group) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (const dirent* e = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (*end != '\0' || pid <= 0 || pid == group) continue;
    char path[64], stat[512];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const ssize_t n = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (n <= 0) continue;
    stat[n] = '\0';
    // pid (comm) state ppid pgrp ...: the name may hold anything, so the fields are counted
    // from its last parenthesis.
    const char* after = std::strrchr(stat, ')');
    char state = 0;
    long parent = 0, pgrp = 0;
    if (after && std::sscanf(after + 1, " %c %ld %ld", &state, &parent, &pgrp) == 3 &&
        pgrp == group && state != 'Z' && state != 'X') {
      found = true;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

void reap(pid_t pid) {
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Bytes for the command's side of the terminal; what a full queue does not take is lost,
// as keys typed too fast are.
void send(int master, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Whether the command reads its terminal byte by byte (raw or cbreak, as a program that
// asks its terminal something and waits for the answer has it). In the cooked mode of `cat`
// or a shell's `read` nobody waits for an answer: it would stay in the input, to be read
// later as typed, by the next command or at the prompt.
bool reads_answers(int master) {
  termios t;
  return ::tcgetattr(master, &t) == 0 && (t.c_lflag & ICANON) == 0;
}

// Where the command's output goes: the emulated terminal in graphics mode, else the console.
struct Output {
  CommandTerminal* terminal = nullptr;
  int master_fd = -1;  // the terminal's side that the shell holds
  void show(const char* data, std::size_t size) const {
    if (terminal) {
      terminal->answer_queries(reads_answers(master_fd));
      terminal->write(data, size);
    } else {
      console_write(data, size);
    }
  }
  // Answers to what the command asked of its terminal (cursor position, device attributes).
  void answer(int master) const {
    if (terminal) send(master, terminal->take_reply());
  }
};

// Keys typed while the command runs go to its terminal, as the emulated xterm sends them:
// first the key codes queued before it started, then (with `program_input`) what the
// backend gives as the terminal's input, with its modifiers, text as UTF-8 and the mouse.
// On the console outside graphics an extended key (0, scan code) has no bytes and is
// dropped. Ctrl+C reaches a stopped process of the group too: it is continued to take the
// interrupt.
void pass_keys(platform::Backend& b, int master, const Output& out, pid_t group,
               bool& skip_scan_code, bool program_input) {
  for (int k; (k = b.poll_key()) >= 0;) {
    if (k == 3) ::kill(-group, SIGCONT);
    if (out.terminal) {
      out.terminal->key(k);
    } else if (skip_scan_code) {
      skip_scan_code = false;
    } else if (k == 0) {
      skip_scan_code = true;
    } else {
      send(master, std::string(1, static_cast<char>(k)));
    }
  }
  if (program_input && out.terminal) {
    for (platform::ProgramInput in; b.poll_program_input(in);) {
      if (in.kind == platform::ProgramInput::Kind::character && in.mods.ctrl &&
          (in.character == 'c' || in.character == 'C'))
        ::kill(-group, SIGCONT);
      out.terminal->input(in);
    }
    b.set_program_mouse(out.terminal->wants_mouse());
  }
  out.answer(master);
}

// The keys the command was given but did not read, from the terminal's input queue: the
// slave side is made raw so that a half-typed line can be read too. The line discipline
// turned Enter into a line feed on the way in; it goes back as Enter, and what the emulated
// terminal sent for a key goes back as that key.
std::vector<int> unread_keys(int slave, bool emulated) {
  std::vector<int> keys;
  termios t;
  if (slave < 0 || ::tcgetattr(slave, &t) != 0) return keys;
  t.c_lflag &= ~(ICANON | ECHO);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::tcsetattr(slave, TCSANOW, &t) != 0) return keys;
  unsigned char buffer[512];
  std::string bytes;
  for (ssize_t n; (n = ::read(slave, buffer, sizeof buffer)) > 0;)
    bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
  if (emulated) return keys_from_terminal(bytes);
  // The console's own key codes, as typed: only text, Enter and Backspace come back here too.
  for (const char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n' || c == '\r') keys.push_back(13);
    else if (c == 8 || c >= 0x20) keys.push_back(c == 0x7F ? 8 : c);
  }
  return keys;
}

// A descriptor that becomes readable when the child ends, or -1 where the kernel has none
// (before Linux 5.3); the loop then looks at the child every idle_poll_ms.
int exit_descriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return above_stdio(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
  (void)pid;
  return -1;
#endif
}

enum class Read { data, nothing, closed };

// Shows what output is waiting, without blocking: what the reader holds, up to 64 KiB at
// a time (each write to the screen is one turn of the terminal's drawing).
Read read_output(OutputReader& reader, int master, const Output& out) {
  static std::string buffer;
  switch (reader.take(buffer, 65536)) {
    case OutputReader::Took::data:
      out.show(buffer.data(), buffer.size());
      out.answer(master);
      platform::backend().tick();
      return Read::data;
    case OutputReader::Took::nothing: return Read::nothing;
    case OutputReader::Took::closed: break;
  }
  return Read::closed;  // nobody holds the terminal any more
}

// libvterm for the command's terminal, loaded at the first command in graphics mode; without
// it the command prints through the console as before graphics, and why is said once.
bool terminal_library_loaded() {
  std::string why;
  if (load_vterm(why)) return true;
  static bool said = false;
  if (!said)
    std::fprintf(stderr, "zarvik: %s; commands print as plain text instead\n", why.c_str());
  said = true;
  return false;
}

// Waits up to `timeout_ms` for output and shows what came.
Read show_output(OutputReader& reader, int master, int timeout_ms, const Output& out) {
  pollfd p = {reader.descriptor(), POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return Read::nothing;
  return read_output(reader, master, out);
}

int run_command(const char* line) {
  const char* comspec = std::getenv("COMSPEC");
  if (!comspec || !*comspec || std::strlen(line) > longest_line) return -1;
  std::fflush(stdout);

  const bool headless = platform::settings().video == platform::Video::headless;
  const bool emulated = platform::screen().graphics && terminal_library_loaded();
  std::vector<std::string> env = command_environment(emulated);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string file = comspec, dash_c = "-c", text = line;
  char* argv[] = {file.data(), dash_c.data(), text.data(), nullptr};

  int master = -1, slave = -1, input = -1, report[2] = {-1, -1};
  bool ready = open_terminal(master, slave) && ::pipe2(report, O_CLOEXEC) == 0;
  if (ready) {
    report[0] = above_stdio(report[0]);
    report[1] = above_stdio(report[1]);
    // Headless, nobody types: standard input is empty, so a command reading it ends at once.
    input = headless ? above_stdio(::open("/dev/null", O_RDONLY | O_CLOEXEC)) : slave;
    ready = report[0] >= 0 && report[1] >= 0 && input >= 0;
  }
  const pid_t pid = ready ? ::fork() : -1;
  if (pid == 0) become_command(slave, input, report[1], file.c_str(), argv, envp.data());
  if (input != slave) close_fd(input);
  // With a keyboard the slave stays open here, so that what the command leaves unread can be
  // taken back when it ends; headless, nothing is typed to it.
  int kept_slave = -1;
  if (headless) close_fd(slave);
  else kept_slave = slave;
  close_fd(report[1]);
  if (pid < 0) {
    close_fd(kept_slave);
    close_fd(master);
    close_fd(report[0]);
    return -1;
  }

  // The report pipe closes at exec; an errno on it means the processor never started.
  int exec_error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  close_fd(report[0]);
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    close_fd(kept_slave);
    close_fd(master);
    reap(pid);
    return -1;
  }

  platform::Backend& b = platform::backend();
  std::unique_ptr<CommandTerminal> terminal;
  if (emulated) terminal = std::make_unique<CommandTerminal>();
  const Output out{terminal.get(), master};
  auto reader = std::make_unique<OutputReader>(master);
  if (terminal && !headless) terminal->show_cursor(true);
  const bool program_input = terminal && !headless && b.begin_program_input();
  bool terminal_open = true, skip_scan_code = false, stopping = false, interrupted = false;
  clock::time_point kill_at{};
  const int exit_fd = exit_descriptor(pid);
  bool data_last_time = false;
  while (!ended(pid)) {
    if (!stopping && (platform::stop_requested() || b.closed())) {
      // The window is gone or the shell is ending: the command is stopped, as a terminal's
      // hang-up would, and everything it started in its process group with it.
      ::kill(-pid, SIGHUP);
      ::kill(-pid, SIGTERM);
      ::kill(-pid, SIGCONT);  // a stopped process takes them only once it runs
      stopping = true;
      kill_at = clock::now() + stop_grace;
    }
    if (stopping && clock::now() >= kill_at) ::kill(-pid, SIGKILL);
    // Ctrl+Break interrupts the command as Ctrl+C on its terminal would.
    if (!interrupted && platform::break_requested()) {
      ::kill(-pid, SIGINT);
      ::kill(-pid, SIGCONT);
      interrupted = true;
    }
    if (!headless && !stopping) pass_keys(b, master, out, pid, skip_scan_code, program_input);
    // While output keeps coming it is read at once; otherwise the wait is for output, for
    // the end of the command, or for idle_poll_ms to look at keys and the window again.
    Read r = data_last_time && terminal_open ? read_output(*reader, master, out) : Read::nothing;
    if (r == Read::nothing) {
      pollfd p[3] = {{terminal_open ? reader->descriptor() : -1, POLLIN, 0},
                     {exit_fd, POLLIN, 0},
                     {stopping ? -1 : platform::stop_descriptor(), POLLIN, 0}};
      if (::poll(p, 3, idle_poll_ms) > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR)))
        r = read_output(*reader, master, out);
    }
    if (r == Read::closed) terminal_open = false;
    data_last_time = r == Read::data;
    if (r != Read::data) b.tick();
  }
  if (exit_fd >= 0) ::close(exit_fd);
  // The processor may end first (of the hang-up) and leave behind what it started, some of
  // it deaf to SIGHUP and SIGTERM: the group gets the rest of the grace, then SIGKILL.
  if (stopping) {
    while (others_in_group(pid) && clock::now() < kill_at)
      std::this_thread::sleep_for(std::chrono::milliseconds(idle_poll_ms));
    ::kill(-pid, SIGKILL);
  }
  if (program_input) {
    // What was typed up to the end goes to the terminal's queue too, then comes back unread.
    if (!stopping) pass_keys(b, master, out, pid, skip_scan_code, program_input);
    b.end_program_input();
  }
  if (!stopping) b.unread(unread_keys(kept_slave, emulated));
  close_fd(kept_slave);  // now the terminal hangs up as soon as the command's side is gone

  // What the command wrote just before it ended may still be on its way. A background
  // process still holding the terminal does not keep the shell waiting for long, and a shell
  // that is ending does not wait for it at all.
  const clock::time_point give_up = clock::now() + drain_limit;
  while (terminal_open && !platform::stop_requested() && clock::now() < give_up &&
         show_output(*reader, master, drain_idle_ms, out) == Read::data) {
  }
  reader.reset();  // before the terminal closes
  if (terminal) {
    const int row = terminal->finish();
    if (row != CommandTerminal::nothing) note_output_row(row);
  }
  close_fd(master);  // hangs up whatever is left on the terminal
  reap(pid);
  return 0;
}

}  // namespace

int system(const char* line) {
  if (system_hook()) return system_hook()(line);
  return run_command(line);
}

void set_system_hook(std::function<int(const char*)> hook) { system_hook() = std::move(hook); }

}  // namespace dos
