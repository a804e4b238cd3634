// Finding and opening DOS paths beneath a drive's root: case-insensitive, by the keys that
// draw a Devanagari name, and by construction never outside the drive.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>

#include "platform/dos/drive_internal.h"
#include "unicode/convert.h"
#include "unicode/utf8_keys.h"

namespace platform::drives {

// ---------------------------------------------------------------------------------------
// Opening beneath a directory handle
// ---------------------------------------------------------------------------------------

namespace {

// openat2(2); glibc has no wrapper for it. A kernel without it gets one line on standard
// error, once, and every open fails: a check-then-open in its place could be raced outside.
int open_once(int dir, const char* name, int flags, mode_t mode, std::uint64_t resolve) {
  open_how how = {};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) ? mode : 0;
  how.resolve = resolve;
  // EAGAIN: a rename elsewhere raced a `..`; the kernel asks for another try.
  int fd = -1;
  for (int tries = 0; tries < 64; ++tries) {
    fd = static_cast<int>(::syscall(SYS_openat2, dir, name, &how, sizeof how));
    if (fd >= 0 || (errno != EINTR && errno != EAGAIN)) break;
  }
  if (fd < 0 && errno == ENOSYS) {
    static bool said = false;
    if (!said)
      std::cerr << "zarvik: this kernel has no openat2 (Linux 5.6 or later); no file on a "
                   "drive can be opened safely, so none is\n";
    said = true;
    errno = ENOSYS;
  }
  return fd;
}

}  // namespace

// A path longer than the kernel takes in one call (PATH_MAX) is opened piece by piece, each
// piece of whole names beneath the directory the one before it opened, so a tree of any depth
// stays reachable. Beneath a piece the rules are the same, except that on a drive whose root
// is the host's root the later pieces resolve as plain paths (nothing lies outside anyway, and
// an absolute link still means the host's root). A link in a later piece that climbs above
// its piece's start is refused (EXDEV), as one climbing above the current directory is.
int open_beneath(int dir, const std::string& path, int flags, mode_t mode, std::uint64_t resolve) {
  if (path.size() < PATH_MAX)
    return open_once(dir, path.empty() ? "." : path.c_str(), flags, mode, resolve);
  const std::size_t cut = path.rfind('/', PATH_MAX - 1);
  if (cut == std::string::npos || cut == 0) {
    errno = ENAMETOOLONG;  // one name longer than the kernel takes: no file system has it
    return -1;
  }
  const int piece = open_once(dir, path.substr(0, cut).c_str(), O_PATH | O_DIRECTORY, 0, resolve);
  if (piece < 0) return -1;
  const std::uint64_t rest = resolve == in_root ? RESOLVE_NO_MAGICLINKS : resolve;
  const int fd = open_beneath(piece, path.substr(cut + 1), flags, mode, rest);
  const int error = errno;
  ::close(piece);
  errno = error;
  return fd;
}

int duplicate(int fd) { return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 3); }

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int drive_index(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

std::string join(const std::vector<std::string>& parts, std::size_t from) {
  std::string p;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (!p.empty()) p += '/';
    p += parts[i];
  }
  return p;
}

std::string host_join(const std::string& root, const std::vector<std::string>& parts) {
  const std::string below = join(parts);
  if (below.empty()) return root;
  return root == "/" ? "/" + below : root + "/" + below;
}

namespace {

// ---------------------------------------------------------------------------------------
// Finding a DOS path
// ---------------------------------------------------------------------------------------

bool same_ignoring_case(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

// Whether an entry named in UTF-8 Devanagari is drawn by exactly the keys `name`. Every
// character of it must have a key: what has none is drawn as '?', and a typed '?' must not
// find (and LIKHO empty) a name in another script.
bool drawn_by_keys(const std::string& name, const char* entry) {
  bool ascii = true;
  for (const char* p = entry; *p;) {
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    ascii = false;
    const char* end = p;
    while (static_cast<unsigned char>(*end) >= 0x80) ++end;
    if (ztext::builtin_converter().from_unicode(std::string_view(p, end - p)).placeholders != 0)
      return false;
    p = end;
  }
  return !ascii && display_keys(entry) == name;
}

// The entry of the directory `dir` (a handle) that `name` stands for: itself when it exists
// with that case, else the one entry equal to it ignoring case, else the one entry whose
// UTF-8 Devanagari name those keys draw (MeRa finds मेरा). Nothing when missing or
// ambiguous (`ambiguous` then says which). Only the directory's own entries are looked at;
// nothing is followed.
std::optional<std::string> find_entry(int dir, const std::string& name, bool& ambiguous) {
  ambiguous = false;
  struct stat st;
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
  const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return std::nullopt;
  DIR* d = ::fdopendir(listing);
  if (!d) {
    ::close(listing);
    return std::nullopt;
  }
  std::optional<std::string> found, drawn;
  int matches = 0, drawn_matches = 0;
  while (const dirent* e = ::readdir(d)) {
    if (same_ignoring_case(name, e->d_name)) {
      ++matches;
      found = e->d_name;
    } else if (drawn_by_keys(name, e->d_name)) {
      ++drawn_matches;
      drawn = e->d_name;
    }
  }
  ::closedir(d);
  if (matches == 1) return found;
  if (matches == 0 && drawn_matches == 1) return drawn;
  ambiguous = matches > 1 || drawn_matches > 1;
  return std::nullopt;
}

}  // namespace

std::vector<std::string> split_parts(const char* p) {
  std::vector<std::string> tokens;
  for (std::string token;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (!token.empty() && token != ".") tokens.push_back(token);
      token.clear();
      if (*p == '\0') break;
    } else {
      token += *p;
    }
  }
  return tokens;
}

namespace {

// True when the `..` among `tokens` climb above the directory they start from.
bool climbs_above(const std::vector<std::string>& tokens) {
  std::size_t below = 0;
  for (const std::string& t : tokens) {
    if (t != "..") {
      ++below;
    } else if (below > 0) {
      --below;
    } else {
      return true;
    }
  }
  return false;
}

// Walks a DOS path from the current directory's handle when it starts there and stays below
// it, else from the root's. Each directory on the way is opened beneath that handle, and
// names are looked up in it. errno is EXDEV when a link led above the handle.
std::optional<Resolved> resolve(const char* dos_path, bool for_create, bool from_root) {
  errno = ENOENT;
  if (!dos_path || !*dos_path) return std::nullopt;
  const char* p = dos_path;
  int d = table.current;
  if (p[0] && p[1] == ':') {
    d = drive_index(p[0]);
    if (d < 0) return std::nullopt;
    p += 2;
  }
  if (d < 0 || !table.drive[d]) return std::nullopt;
  const Drive& drive = *table.drive[d];

  Resolved r;
  r.drive = d;
  const bool relative = *p != '\\' && *p != '/';
  if (relative) r.parts = drive.cwd;
  const std::vector<std::string> tokens = split_parts(p);
  r.from_cwd = relative && !from_root && drive.cwd_fd >= 0 && !climbs_above(tokens);
  r.cwd_depth = r.from_cwd ? drive.cwd.size() : 0;
  const int base = r.from_cwd ? drive.cwd_fd : drive.root_fd;
  const std::uint64_t how = r.from_cwd ? beneath : drive.resolve();
  if (base < 0) return std::nullopt;

  int dir = -1;  // the directory that `r.parts` names, once opened
  auto fail = [&dir]() -> std::optional<Resolved> {
    const int error = errno;
    close_fd(dir);
    errno = error;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    const bool last = i + 1 == tokens.size();
    if (token == "..") {
      if (r.parts.empty()) {
        errno = ENOENT;  // above the root
        return fail();
      }
      r.parts.pop_back();
      close_fd(dir);
      continue;
    }
    if (dir < 0) {
      dir = open_beneath(base, join(r.parts, r.cwd_depth), O_PATH | O_DIRECTORY, 0, how);
      if (dir < 0) return fail();
    }
    bool ambiguous;
    const std::optional<std::string> entry = find_entry(dir, token, ambiguous);
    close_fd(dir);
    if (!entry) {
      errno = ENOENT;
      // A name that stands for several entries names none of them, and no new one either:
      // a third file beside a.txt and A.TXT would only add to the confusion.
      if (!(last && for_create) || ambiguous) return fail();
      r.parts.push_back(token);  // a new file keeps the case typed
      continue;
    }
    r.parts.push_back(*entry);
    // A part that more parts follow must be a directory, even when `..` comes next.
    if (!last) {
      dir = open_beneath(base, join(r.parts, r.cwd_depth), O_PATH | O_DIRECTORY, 0, how);
      if (dir < 0) return fail();
    }
  }
  close_fd(dir);
  return r;
}

}  // namespace

std::optional<Resolved> resolve(const char* dos_path, bool for_create) {
  std::optional<Resolved> r = resolve(dos_path, for_create, false);
  if (!r && errno == EXDEV) r = resolve(dos_path, for_create, true);
  return r;
}


}  // namespace platform::drives

namespace platform {

using namespace drives;

// ---------------------------------------------------------------------------------------
// Locations
// ---------------------------------------------------------------------------------------

Location::Location(Location&& other) noexcept { *this = std::move(other); }

Location& Location::operator=(Location&& other) noexcept {
  if (this != &other) {
    close_fd(here_);
    close_fd(root_);
    here_ = other.here_;
    root_ = other.root_;
    here_path_ = std::move(other.here_path_);
    root_path_ = std::move(other.root_path_);
    root_is_host_root_ = other.root_is_host_root_;
    other.here_ = other.root_ = -1;
  }
  return *this;
}

Location::~Location() {
  close_fd(here_);
  close_fd(root_);
}

int Location::open(int flags, mode_t mode) const {
  if (root_ < 0) {
    errno = ENOENT;
    return -1;
  }
  if (here_ >= 0) {
    const int fd = open_beneath(here_, here_path_, flags, mode, beneath);
    // A link that climbs above the current directory is taken again along the path as typed
    // from the root, where it may well stay on the drive.
    if (fd >= 0 || errno != EXDEV) return fd;
  }
  return open_beneath(root_, root_path_, flags, mode, root_is_host_root_ ? in_root : beneath);
}

Location Locator::make(const drives::Resolved& r) {
  const Drive& drive = *table.drive[r.drive];
  Location l;
  if (r.from_cwd) {
    l.here_ = duplicate(drive.cwd_fd);
    l.here_path_ = join(r.parts, r.cwd_depth);
  }
  l.root_ = duplicate(drive.root_fd);
  l.root_path_ = join(r.parts);
  l.root_is_host_root_ = drive.root == "/";
  return l;
}

std::optional<Location> locate(const char* dos_path, bool for_create) {
  const std::optional<Resolved> r = resolve(dos_path, for_create);
  if (!r) return std::nullopt;
  Location l = Locator::make(*r);
  if (!l.valid()) return std::nullopt;
  return l;
}

Parent open_parent(const char* dos_path) {
  Parent out;
  // A path that names a directory as written (`C:\`, `.`, `dir\..`) has no last name.
  const char* p = dos_path && dos_path[0] && dos_path[1] == ':' ? dos_path + 2 : dos_path;
  const std::vector<std::string> tokens = split_parts(p ? p : "");
  if (tokens.empty() || tokens.back() == "..") return out;
  std::optional<Resolved> r = resolve(dos_path, true);
  if (!r || r->parts.empty()) return out;
  out.name = r->parts.back();
  r->parts.pop_back();  // from the current directory, the path went at least one name below it
  out.fd = Locator::make(*r).open(O_RDONLY | O_DIRECTORY);
  return out;
}

std::optional<std::string> host_path(const char* dos_path, bool for_create) {
  const std::optional<Resolved> r = resolve(dos_path, for_create);
  if (!r) return std::nullopt;
  const Location l = Locator::make(*r);
  const int fd = l.open(O_PATH);
  if (fd >= 0) {
    ::close(fd);
  } else if (!(for_create && errno == ENOENT)) {
    return std::nullopt;
  }
  return host_join(table.drive[r->drive]->root, r->parts);
}

}  // namespace platform
