#include "shell/history.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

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

// The entries of a history file as it is now; nothing when there is none. A line that no
// prompt could hold is left out.
std::vector<std::string> read_entries(const std::string& path) {
  std::vector<std::string> out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return out;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return out;
  }
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::size_t from = 0;
  while (from < bytes.size()) {
    std::size_t end = bytes.find('\n', from);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() <= longest_entry && history_worthy(line)) out.push_back(std::move(line));
    from = end + 1;
  }
  if (out.size() > History::limit) out.erase(out.begin(), out.end() - History::limit);
  return out;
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
  if (appended_ > 0) under_lock([this] { return compact(); });
}

void History::add(std::string_view line) {
  if (!history_worthy(line) || line.size() > longest_entry) return;
  if (!entries_.empty() && entries_.back() == line) return;
  entries_.emplace_back(line);
  if (entries_.size() > limit) entries_.erase(entries_.begin());
  if (path_.empty()) return;
  const bool ok = under_lock([this] {
    if (!append(entries_.back())) return false;
    return ++appended_ % compact_every != 0 || compact();
  });
  if (!ok && !said_failure_) {
    said_failure_ = true;
    std::fprintf(stderr, "zarvik: history not kept in %s: %s\n", path_.c_str(),
                 std::strerror(errno));
  }
}

// Every change of the file is made holding the lock file beside it, so an append never
// lands in a file that another shell is just replacing.
bool History::under_lock(const std::function<bool()>& change) {
  const std::size_t slash = path_.rfind('/');
  if (slash != std::string::npos && slash > 0 && !make_directories(path_.substr(0, slash)))
    return false;
  const std::string lock_path = path_ + ".lock";
  const int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return false;
  while (::flock(lock, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(lock);
      return false;
    }
  }
  const bool ok = change();
  const int saved = errno;
  ::close(lock);  // and with it the lock
  errno = saved;
  return ok;
}

// One line at the end of the file, in one write.
bool History::append(const std::string& line) {
  const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool ok = write_all(fd, line + '\n');
  const int saved = errno;
  const bool closed = ::close(fd) == 0;
  errno = saved;
  return ok && closed;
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
