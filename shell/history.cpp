#include "shell/history.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "platform/backend/stop.h"

namespace shell {

namespace {

constexpr std::size_t longest_entry = 199;  // what the prompt's line buffer holds

std::string& file_setting() {
  static std::string path;
  return path;
}

// Every directory on the way to `dir`, made where missing, private to the user.
bool make_directories(const std::string& dir) {
  for (std::size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// A history file, opened without waiting (a FIFO put in its place would block the open
// until somebody wrote to it) and only when it is a regular file.
int open_regular(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// Reads the file backwards from `end`, a piece at a time, handing each byte to `take` from
// the last to the first until it returns false. False when a read failed.
bool read_backwards(int fd, off_t end, const std::function<bool(char)>& take) {
  char buffer[65536];
  while (end > 0) {
    const std::size_t size = static_cast<std::size_t>(std::min<off_t>(end, sizeof buffer));
    const ssize_t n = ::pread(fd, buffer, size, end - static_cast<off_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(size)) return false;
    end -= static_cast<off_t>(size);
    for (std::size_t i = size; i-- > 0;)
      if (!take(buffer[i])) return true;
  }
  return true;
}

// The newest `limit` entries of a history file; nothing when there is none. Only its end is
// read, back to where the newest `limit` entries begin, so a huge file costs no more than
// what is kept. A line that no prompt could hold is left out, and so is a last line without
// its line feed: every entry is written with one, so that is what a write cut short left.
std::vector<std::string> read_entries(const std::string& path) {
  std::vector<std::string> newest_first;
  const int fd = open_regular(path, O_RDONLY);
  if (fd < 0) return newest_first;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return newest_first;
  }
  std::string line;  // backwards, the line whose end has been found
  bool ended = false, too_long = false;
  auto keep = [&] {
    std::reverse(line.begin(), line.end());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!too_long && line.size() <= longest_entry && history_worthy(line))
      newest_first.push_back(line);
    line.clear();
    too_long = false;
    return newest_first.size() < History::limit;
  };
  const bool whole = read_backwards(fd, st.st_size, [&](char c) {
    if (c == '\n') {
      const bool more = !ended || keep();
      ended = true;
      return more;
    }
    if (!ended || too_long) return true;
    if (line.size() > longest_entry + 1) too_long = true;
    else line.push_back(c);
    return true;
  });
  ::close(fd);
  if (whole && ended && newest_first.size() < History::limit) keep();  // the file's first line
  return {newest_first.rbegin(), newest_first.rend()};
}

bool write_all(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool history_worthy(std::string_view line) {
  if (line.find_first_not_of(' ') == std::string_view::npos) return false;
  return line.find('\n') == std::string_view::npos && line.find('\0') == std::string_view::npos;
}

std::string default_history_file() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/zarvik/history";
  const char* home = std::getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.local/state/zarvik/history";
  return {};
}

void set_history_file(std::string path) { file_setting() = std::move(path); }
const std::string& history_file() { return file_setting(); }

History::History(std::string path) : path_(std::move(path)) {
  if (!path_.empty()) entries_ = read_entries(path_);
}

History::~History() {
  if (appended_ > 0 || !unwritten_.empty())
    under_lock([this] { return (unwritten_.empty() || append()) && compact(); });
}

void History::add(std::string_view line) {
  if (!history_worthy(line) || line.size() > longest_entry) return;
  if (!entries_.empty() && entries_.back() == line) return;
  entries_.emplace_back(line);
  if (entries_.size() > limit) entries_.erase(entries_.begin());
  if (path_.empty()) return;
  unwritten_.emplace_back(line);
  if (unwritten_.size() > limit) unwritten_.erase(unwritten_.begin());
  const std::size_t before = appended_;
  const bool ok = under_lock([&] {
    if (!append()) return false;
    return before / compact_every == appended_ / compact_every || compact();
  });
  if (ok || said_failure_) return;
  said_failure_ = true;
  if (lock_busy_)
    std::fprintf(stderr, "zarvik: %s.lock is held by another program; the history is kept "
                 "for this run and written once it is free\n", path_.c_str());
  else
    std::fprintf(stderr, "zarvik: history not kept in %s: %s\n", path_.c_str(),
                 std::strerror(errno));
}

// Every change of the file is made holding the lock file beside it, so an append never
// lands in a file that another shell is just replacing. Another shell holds it for an append
// or a cut, a few milliseconds: a lock held longer than lock_wait (by something else), or a
// stop asked for meanwhile, is not waited for, and the lines stay unwritten for the next try.
bool History::under_lock(const std::function<bool()>& change) {
  lock_busy_ = false;
  const std::size_t slash = path_.rfind('/');
  if (slash != std::string::npos && slash > 0 && !make_directories(path_.substr(0, slash)))
    return false;
  const int lock = open_regular(path_ + ".lock", O_RDWR | O_CREAT);
  if (lock < 0) return false;
  const auto give_up = std::chrono::steady_clock::now() + lock_wait;
  while (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || platform::stop_requested() ||
        std::chrono::steady_clock::now() >= give_up) {
      lock_busy_ = errno == EWOULDBLOCK || errno == EINTR;
      const int saved = errno;
      ::close(lock);
      errno = saved;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const bool ok = change();
  const int saved = errno;
  ::close(lock);  // and with it the lock
  errno = saved;
  return ok;
}

// The lines not yet in the file, at its end in one write. A write that fails part way (a
// full disk) is taken back whole, so no half line is left to be joined to the next one; so
// is a last line without its line feed that an earlier write cut short left.
bool History::append() {
  const int fd = open_regular(path_, O_RDWR | O_APPEND | O_CREAT);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  off_t end = ok ? st.st_size : 0;
  if (ok && end > 0) {
    off_t last_line_feed = -1, at = end;
    ok = read_backwards(fd, end, [&](char c) {
      --at;
      if (c != '\n') return true;
      last_line_feed = at;
      return false;
    });
    if (ok && last_line_feed + 1 != end) {
      end = last_line_feed + 1;
      ok = ::ftruncate(fd, end) == 0;
    }
  }
  std::string bytes;
  for (const std::string& line : unwritten_) bytes += line + '\n';
  ok = ok && write_all(fd, bytes);
  int saved = errno;
  if (!ok && ::ftruncate(fd, end) != 0) saved = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    errno = saved;
    return false;
  }
  appended_ += unwritten_.size();
  unwritten_.clear();
  return true;
}

// The file cut back to its newest `limit` lines: written anew and renamed over the old one,
// so that nobody ever reads half a file. (No fsync: a wait on the disk at every hundredth
// line run buys nothing the rename does not give.)
bool History::compact() {
  std::string bytes;
  for (const std::string& e : read_entries(path_)) bytes += e + '\n';
  std::string temp = path_ + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0 && write_all(fd, bytes);
  int saved = errno;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path_.c_str()) == 0;
  if (!ok) {
    saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
  }
  return ok;
}

}  // namespace shell
