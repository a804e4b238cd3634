// The drive table: which host directory each drive letter stands for, each drive's current
// directory (held as names and as a handle), and setting them up and changing them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/dos/drive_internal.h"

namespace platform::drives {

Drives table;

}  // namespace platform::drives

namespace platform {

using namespace drives;

namespace {

void clear_table() {
  for (std::optional<Drive>& d : table.drive) {
    if (!d) continue;
    close_fd(d->root_fd);
    close_fd(d->cwd_fd);
  }
  table = Drives{};
}

std::optional<std::string> canonical(const std::string& path) {
  char buffer[PATH_MAX];
  if (!::realpath(path.c_str(), buffer)) return std::nullopt;
  return std::string(buffer);
}

// True when the canonical path `p` is `root` or lies below it.
bool inside(const std::string& root, const std::string& p) {
  if (root == "/") return true;
  return p.compare(0, root.size(), root) == 0 && (p.size() == root.size() || p[root.size()] == '/');
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

char letter_of(int i) { return static_cast<char>('A' + i); }

// A host path as a message shows it: a control character (an escape sequence in a folder's
// name would act on the terminal reading the message) as \xHH.
std::string shown(const std::string& path) {
  std::string out;
  for (const char ch : path) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b != 0x7F) {
      out += ch;
      continue;
    }
    static const char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// The start drive is the one whose root holds the start directory, the deepest winning, with
// the rest of the path as its directory. Otherwise the lowest mapped drive, at its root. The
// process moves to whatever directory the current drive ends up in, so the prompt and where
// files land agree.
// `start_canonical`: the start directory is the process's own, as getcwd gives it (no link,
// no ".."), which is taken as it is: realpath refuses one longer than PATH_MAX.
void install(const std::array<std::optional<std::string>, 26>& roots,
             const std::optional<std::string>& start, bool start_canonical,
             const std::string& why_no_start) {
  clear_table();
  for (int i = 0; i < 26; ++i) {
    if (!roots[i]) continue;
    Drive drive;
    drive.root = *roots[i];
    drive.root_fd = ::open(drive.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (drive.root_fd < 0) {
      std::cerr << "zarvik: drive " << letter_of(i) << ": " << shown(drive.root)
                << " cannot be opened (" << std::strerror(errno) << "); drive not mapped\n";
      continue;
    }
    drive.cwd_fd = duplicate(drive.root_fd);
    table.drive[i] = std::move(drive);
  }

  const std::optional<std::string> here =
      !start ? std::nullopt : start_canonical ? start : canonical(*start);
  std::size_t best_length = 0;
  for (int i = 0; i < 26 && here; ++i) {
    if (!table.drive[i] || !inside(table.drive[i]->root, *here)) continue;
    const std::size_t length = table.drive[i]->root == "/" ? 0 : table.drive[i]->root.size();
    if (table.current < 0 || length > best_length) {
      table.current = i;
      best_length = length;
    }
  }
  std::string problem;
  if (table.current >= 0) {
    Drive& drive = *table.drive[table.current];
    std::string part;
    for (std::size_t i = best_length; i <= here->size(); ++i) {
      if (i == here->size() || (*here)[i] == '/') {
        if (!part.empty()) drive.cwd.push_back(part);
        part.clear();
      } else {
        part += (*here)[i];
      }
    }
    const int fd =
        open_beneath(drive.root_fd, join(drive.cwd), O_PATH | O_DIRECTORY, 0, drive.resolve());
    if (fd >= 0) {
      close_fd(drive.cwd_fd);
      drive.cwd_fd = fd;
    } else {
      problem = shown(*here) + " cannot be opened (" + std::strerror(errno) + ")";
      drive.cwd.clear();
    }
  } else {
    for (int i = 0; i < 26 && table.current < 0; ++i)
      if (table.drive[i]) table.current = i;
    if (!here) problem = why_no_start;
    else if (table.current >= 0) problem = shown(*here) + " is on no drive";
  }
  if (table.current < 0) return;
  const Drive& drive = *table.drive[table.current];
  if (!problem.empty())
    std::cerr << "zarvik: the start directory " << problem << "; starting at "
              << letter_of(table.current) << ":\\\n";
  if (::fchdir(drive.cwd_fd) != 0)
    std::cerr << "zarvik: cannot enter " << shown(host_join(drive.root, drive.cwd)) << ": "
              << std::strerror(errno) << "\n";
}

}  // namespace

void init_drives() {
  std::array<std::optional<std::string>, 26> roots;
  for (int i = 0; i < 26; ++i) {
    const char letter = letter_of(i);
    std::optional<std::string> fallback;
    if (letter == 'C') {
      if (const char* home = std::getenv("HOME"); home && *home) fallback = canonical(home);
    } else if (letter == 'Z') {
      fallback = "/";
    }
    const std::string name = std::string("ZARVIK_DRIVE_") + letter;
    const char* value = std::getenv(name.c_str());
    if (!value) {
      roots[i] = fallback;
    } else if (!*value) {
      // Set but empty: the drive is not mapped, so a default drive can be taken away.
    } else if (const std::optional<std::string> root = canonical(value); root && is_directory(*root)) {
      roots[i] = root;
    } else {
      std::cerr << "zarvik: " << name << "=" << shown(value) << " is not a directory; "
                << (fallback ? "using " + shown(*fallback) : std::string("drive not mapped")) << "\n";
      roots[i] = fallback;
    }
  }
  // A deleted start directory has no path to map; one of any depth has (glibc's getcwd walks
  // up where the kernel's path is too long).
  if (char* here = ::getcwd(nullptr, 0)) {
    install(roots, std::string(here), true, "");
    std::free(here);
  } else {
    install(roots, std::nullopt, false,
            std::string("cannot be found (") + std::strerror(errno) + ")");
  }
}

void reset_drives(const std::map<char, std::string>& roots, const std::string& start_dir) {
  std::array<std::optional<std::string>, 26> table_roots;
  for (const auto& [letter, dir] : roots)
    if (const int i = drive_index(letter); i >= 0) table_roots[i] = canonical(dir);
  install(table_roots, start_dir, false, start_dir + " cannot be found");
}

}  // namespace platform

namespace dos {

int chdir(const char* path) {
  using platform::drives::table;
  const std::optional<platform::drives::Resolved> r = platform::drives::resolve(path, false);
  if (!r) return -1;
  const platform::Location l = platform::Locator::make(*r);
  const int found = l.open(O_PATH | O_DIRECTORY);
  if (found < 0) return -1;
  // Looking up "." in it needs search permission, as entering it does.
  int fd = ::openat(found, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ::close(found);
  if (fd < 0) return -1;
  platform::drives::Drive& drive = *table.drive[r->drive];
  if (r->drive == table.current && ::fchdir(fd) != 0) {
    ::close(fd);
    return -1;
  }
  platform::drives::close_fd(drive.cwd_fd);
  drive.cwd_fd = fd;
  drive.cwd = r->parts;
  return 0;
}

std::string current_directory() {
  using platform::drives::table;
  if (table.current < 0) return {};
  std::string text = {static_cast<char>('A' + table.current), ':', '\\'};
  const std::vector<std::string>& parts = table.drive[table.current]->cwd;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) text += '\\';
    text += parts[i];
  }
  return text;
}

char* getcwd(char* buffer, int size) {
  const std::string text = current_directory();
  if (text.empty() || size <= 0) return nullptr;
  if (text.size() + 1 > static_cast<std::size_t>(size)) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

}  // namespace dos
