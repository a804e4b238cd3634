// FEH's listing: what the argument names on the drive, listed by the host's `dir` into a
// fresh `urdir` in the current directory.
#include "platform/dos/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "platform/dos/system.h"
#include "platform/dos/drives.h"

namespace cmd {

namespace {

constexpr std::size_t longest_line = dos::line_room - 1;  // as system() takes it
constexpr int listing_width = 58;          // ZHAP draws 11 pixels a character on 640

bool pattern_character(char ch) { return ch == '*' || ch == '?' || ch == '[' || ch == ']'; }

bool has_pattern(const char* s) {
  for (; *s; ++s)
    if (pattern_character(*s)) return true;
  return false;
}

// The entries of the directory `dir` that `pattern` matches, as DOS matches them: ignoring
// case, and (as the host's own patterns do) a leading dot only by a dot.
std::vector<std::string> matching(int dir, const std::string& pattern) {
  std::vector<std::string> names;
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) ::close(fd);
    return names;
  }
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (::fnmatch(pattern.c_str(), e->d_name, FNM_PERIOD | FNM_CASEFOLD) == 0)
      names.emplace_back(e->d_name);
  }
  ::closedir(d);
  return names;
}

// What FEH lists: the directory to run `dir` in (opened beneath the drive) and the names in it
// to list, none for the directory itself. False when the argument names nothing listable.
bool what_to_list(const char* arg, int& dir, std::vector<std::string>& names) {
  if (!arg) arg = ".";
  if (has_pattern(arg)) {
    // Only the last part may hold a pattern; it is matched here, within the directory.
    platform::Parent parent = platform::open_parent(arg);
    if (parent.fd < 0) return false;
    names = matching(parent.fd, parent.name);
    if (names.empty()) {
      ::close(parent.fd);
      return false;
    }
    dir = parent.fd;
    return true;
  }
  const std::optional<platform::Location> where = platform::locate(arg, false);
  if (!where) return false;
  dir = where->open(O_RDONLY | O_DIRECTORY);
  if (dir >= 0) return true;
  if (errno != ENOTDIR) return false;
  platform::Parent parent = platform::open_parent(arg);  // a file: listed by its name
  if (parent.fd < 0) return false;
  dir = parent.fd;
  names.push_back(parent.name);
  return true;
}

// The new listing is written beside `urdir` and renamed over it only once it is whole, so a
// FEH that fails leaves the listing before it as it was; and a link, FIFO or device that was
// called urdir is replaced itself, nothing it points to ever opened.
struct NewUrdir {
  platform::Parent here;   // the current directory and the name urdir has in it
  std::string temporary;   // the listing being written
  int fd = -1;             // open on `temporary`
  bool placeholder = false;  // an empty urdir made only to be seen in the listing
  ino_t placeholder_inode = 0;

  // -1 in `fd` when nothing can be written here.
  NewUrdir() : here(platform::open_parent("urdir")) {
    if (here.fd < 0) return;
    // A listing of the current directory shows urdir, as a redirection made it before `dir`
    // ran; where there is none yet, an empty one stands in until the listing replaces it.
    struct stat st;
    if (::fstatat(here.fd, here.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
      const int made = ::openat(here.fd, here.name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (made >= 0) {
        placeholder = ::fstat(made, &st) == 0;
        placeholder_inode = st.st_ino;
        ::close(made);
      }
    }
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temporary = ".urdir." + std::to_string(::getpid()) + "." + std::to_string(attempt);
      fd = ::openat(here.fd, temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
  }
  NewUrdir(const NewUrdir&) = delete;
  NewUrdir& operator=(const NewUrdir&) = delete;

  // Puts the written listing in place; false (and the old urdir kept) when it cannot be.
  bool commit() {
    const bool closed = ::close(fd) == 0;
    fd = -1;
    if (!closed || ::renameat(here.fd, temporary.c_str(), here.fd, here.name.c_str()) != 0)
      return false;
    placeholder = false;
    temporary.clear();
    return true;
  }

  ~NewUrdir() {
    if (fd >= 0) ::close(fd);
    if (here.fd < 0) return;
    if (!temporary.empty()) ::unlinkat(here.fd, temporary.c_str(), 0);
    // The stand-in goes again, unless something else has taken its name meanwhile.
    struct stat st;
    if (placeholder && ::fstatat(here.fd, here.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        st.st_ino == placeholder_inode && st.st_size == 0)
      ::unlinkat(here.fd, here.name.c_str(), 0);
    ::close(here.fd);
  }
};

bool write_all(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool listing_command(const char* arg, char* out, int room) {
  std::string command = "dir";
  if (arg) command += std::string(" ") + arg;
  command += " > urdir";
  if (command.size() > longest_line || command.size() >= static_cast<std::size_t>(room))
    return false;
  std::memcpy(out, command.c_str(), command.size() + 1);
  return true;
}

bool write_listing(const char* arg) {
  int dir = -1;
  std::vector<std::string> names;
  if (!what_to_list(arg, dir, names)) return false;
  NewUrdir out;
  std::string listing, why;
  const bool ok = out.fd >= 0 &&
                  platform::list_directory(dir, names, listing_width, listing, why) &&
                  write_all(out.fd, listing) && out.commit();
  ::close(dir);
  return ok;
}

}  // namespace cmd
