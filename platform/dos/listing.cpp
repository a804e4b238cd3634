#include "platform/dos/listing.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <cwchar>

#include "platform/backend/stop.h"
#include "unicode/utf8.h"

extern char** environ;

namespace platform {

namespace {

// UTF-8, so that names of Devanagari come out as themselves (ZHAP draws them); whatever is
// not a valid, printable character comes out escaped in ASCII.
std::vector<std::string> listing_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
  env.emplace_back("LC_ALL=C.UTF-8");
  return env;
}

// The columns `c` takes as `dir` counts them in its locale, C.UTF-8: none for a combining
// sign (a vowel sign, the virama, a nukta), two for a wide character, one for anything else
// (what is not printable comes out of `dir` escaped in ASCII anyway).
int columns(char32_t c) {
  if (c < 0x80) return 1;
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!utf8) return 1;
  const locale_t before = ::uselocale(utf8);
  const int width = ::wcwidth(static_cast<wchar_t>(c));
  ::uselocale(before);
  return width < 0 ? 1 : width;
}

// A line wider than `width` columns (a name longer than the line) goes on at the start of
// the next line; a character is never cut, nor a sign parted from its letter. Columns are
// counted as `dir` lays its lines out, so that a line it made fits and stays whole: a
// Devanagari name has fewer columns than characters. (`dir` writes UTF-8 in this locale; a
// byte that is none takes a column of its own.)
std::string fold(const std::string& text, std::size_t width) {
  std::string out;
  std::size_t column = 0;
  // Appends text[from, to), one character of `cols` columns, or a line feed.
  const auto put = [&](std::size_t from, std::size_t to, int cols) {
    if (text[from] == '\n') {
      column = 0;
    } else if (cols > 0) {
      if (column + static_cast<std::size_t>(cols) > width && column > 0) {
        out += '\n';
        column = 0;
      }
      column += static_cast<std::size_t>(cols);
    }
    for (std::size_t k = from; k < to; ++k) out += text[k] == '\t' ? ' ' : text[k];
  };
  unicode::Utf8Decoder decoder;
  using Step = unicode::Utf8Decoder::Step;
  std::size_t start = 0;  // where the character being read begins
  for (std::size_t i = 0; i < text.size();) {
    switch (decoder.put(static_cast<unsigned char>(text[i]))) {
      case Step::partial:
        ++i;
        break;
      case Step::character:
        put(start, ++i, columns(decoder.code()));
        start = i;
        break;
      case Step::stray:
        put(start, ++i, 1);
        start = i;
        break;
      case Step::broken:  // the bytes before i are no character; text[i] is read again
        for (; start < i; ++start) put(start, start + 1, 1);
        break;
    }
  }
  for (; start < text.size(); ++start) put(start, start + 1, 1);
  return out;
}

}  // namespace

namespace {

// The names given to one run of `dir`: far below what exec takes (ARG_MAX, with the
// environment), so a pattern matching any number of names is listed in as many runs.
constexpr std::size_t batch_bytes = 128 << 10;

// Runs `dir` with `args` in `dir_fd` and appends what it printed to `text`.
bool run_dir(int dir_fd, std::vector<std::string>& args, std::vector<char*>& envp,
             std::string& text, std::string& why) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    why = std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addfchdir_np(&actions, dir_fd);
  // Whatever the shell blocks or ignores, `dir` starts with the defaults.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, "dir", &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    why = std::string("dir cannot be run: ") + std::strerror(spawned);
    return false;
  }
  // Read until `dir` is done, or until the shell is asked to stop: a listing that never
  // ends (a directory on a dead network drive) must not keep the shell from ending.
  char buffer[16384];
  bool stopped = false;
  for (;;) {
    pollfd p[2] = {{out[0], POLLIN, 0}, {stop_descriptor(), POLLIN, 0}};
    if (stop_requested()) {
      stopped = true;
      break;
    }
    if (::poll(p, 2, 100) <= 0) continue;
    if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  if (stopped) {
    ::kill(pid, SIGTERM);
    const auto kill_at = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int status;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= kill_at) ::kill(pid, SIGKILL);
      ::poll(nullptr, 0, 10);
    }
    why = "the listing was stopped";
    return false;
  }
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace

bool list_directory(int dir_fd, const std::vector<std::string>& names, int width,
                    std::string& listing, std::string& why) {
  // -w: the line's width; -T 0: spaces only; -d and "--": the names are entries, whatever
  // they are called and whatever they point to.
  const std::vector<std::string> options = {"dir", "-w", std::to_string(width), "-T", "0"};
  std::vector<std::string> env = listing_environment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string text;
  if (names.empty()) {
    std::vector<std::string> args = options;
    if (!run_dir(dir_fd, args, envp, text, why)) return false;
  } else {
    // In the order `dir` sorts them (the bytes, under C.UTF-8), so that the batches, each
    // sorted by `dir`, follow one another in order.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t next = 0; next < sorted.size();) {
      std::vector<std::string> args = options;
      args.emplace_back("-d");
      args.emplace_back("--");
      for (std::size_t bytes = 0; next < sorted.size() && (bytes == 0 || bytes + sorted[next].size() < batch_bytes); ++next) {
        bytes += sorted[next].size() + 1;
        args.push_back(sorted[next]);
      }
      if (!run_dir(dir_fd, args, envp, text, why)) return false;
    }
  }
  listing = fold(text, static_cast<std::size_t>(width));
  return true;
}

}  // namespace platform
