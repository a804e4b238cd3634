// DOS drives on the host: the drive map, the current directory of each drive, and the
// turning of DOS paths into host paths (case-insensitive, never leaving a drive's root).
#include "platform/drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace platform {

namespace {

// ---------------------------------------------------------------------------------------
// The drive table
// ---------------------------------------------------------------------------------------

struct Drive {
  std::string root;              // host directory, canonical (no symbolic link, no "..")
  std::vector<std::string> cwd;  // current directory: entry names below the root, as taken
};

struct Drives {
  std::array<std::optional<Drive>, 26> drive;
  int current = -1;  // index into `drive`; -1 only when no drive is mapped
};

Drives table;

int drive_index(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

std::string join(const std::string& root, const std::vector<std::string>& parts) {
  std::string p = root;
  for (const std::string& part : parts) {
    if (p.empty() || p.back() != '/') p += '/';
    p += part;
  }
  return p;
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

// ---------------------------------------------------------------------------------------
// Resolving a DOS path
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

// The entry of directory `dir` that `name` stands for: itself when it exists with that
// case, else the one entry equal to it ignoring case. Nothing when missing or ambiguous.
std::optional<std::string> find_entry(const std::string& dir, const std::string& name) {
  struct stat st;
  const std::string exact = join(dir, {name});
  if (::lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  int matches = 0;
  while (const dirent* e = ::readdir(d)) {
    if (same_ignoring_case(name, e->d_name)) {
      ++matches;
      found = e->d_name;
    }
  }
  ::closedir(d);
  if (matches != 1) return std::nullopt;
  return found;
}

struct Resolved {
  int drive;
  std::vector<std::string> parts;  // entry names below the drive's root
  std::string host;
};

std::optional<Resolved> resolve(const char* dos_path, bool for_create) {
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

  Resolved r{d, {}, {}};
  if (*p != '\\' && *p != '/') r.parts = drive.cwd;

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

  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    const bool last = i + 1 == tokens.size();
    if (token == "..") {
      if (r.parts.empty()) return std::nullopt;  // above the root
      r.parts.pop_back();
      continue;
    }
    const std::string dir = join(drive.root, r.parts);
    const std::optional<std::string> entry = find_entry(dir, token);
    if (!entry) {
      if (!(last && for_create) || !is_directory(dir)) return std::nullopt;
      r.parts.push_back(token);  // a new file keeps the case typed
      continue;
    }
    r.parts.push_back(*entry);
    const std::string host = join(drive.root, r.parts);
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0) return std::nullopt;
    if (S_ISLNK(st.st_mode)) {
      // Followed only while it stays on the drive; a dangling link could create outside it.
      const std::optional<std::string> target = canonical(host);
      if (!target || !inside(drive.root, *target)) return std::nullopt;
    }
    if (!last && !is_directory(host)) return std::nullopt;
  }
  r.host = join(drive.root, r.parts);
  return r;
}

// ---------------------------------------------------------------------------------------
// Setting up
// ---------------------------------------------------------------------------------------

void install(const std::array<std::optional<std::string>, 26>& roots, const std::string& start) {
  table = Drives{};
  for (int i = 0; i < 26; ++i)
    if (roots[i]) table.drive[i] = Drive{*roots[i], {}};

  // The start drive is the one whose root holds the start directory; the deepest wins.
  const std::optional<std::string> here = canonical(start);
  std::size_t best_length = 0;
  for (int i = 0; i < 26 && here; ++i) {
    if (!table.drive[i] || !inside(table.drive[i]->root, *here)) continue;
    const std::size_t length = table.drive[i]->root == "/" ? 0 : table.drive[i]->root.size();
    if (table.current < 0 || length > best_length) {
      table.current = i;
      best_length = length;
    }
  }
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
    return;
  }
  // Started outside every drive: the lowest mapped drive, at its root.
  for (int i = 0; i < 26; ++i) {
    if (table.drive[i]) {
      table.current = i;
      if (::chdir(table.drive[i]->root.c_str()) != 0) {
        // The root vanished since it was mapped; look-ups will fail and say so.
      }
      return;
    }
  }
}

}  // namespace

void init_drives() {
  std::array<std::optional<std::string>, 26> roots;
  for (int i = 0; i < 26; ++i) {
    const char letter = static_cast<char>('A' + i);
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
      std::cerr << "zarvik: " << name << "=" << value << " is not a directory; "
                << (fallback ? "using " + *fallback : std::string("drive not mapped")) << "\n";
      roots[i] = fallback;
    }
  }
  char here[PATH_MAX];
  install(roots, ::getcwd(here, sizeof here) ? here : "/");
}

void reset_drives(const std::map<char, std::string>& roots, const std::string& start_dir) {
  std::array<std::optional<std::string>, 26> table_roots;
  for (const auto& [letter, dir] : roots)
    if (const int i = drive_index(letter); i >= 0) table_roots[i] = canonical(dir);
  install(table_roots, start_dir);
  if (table.current >= 0) {
    const Drive& drive = *table.drive[table.current];
    if (::chdir(join(drive.root, drive.cwd).c_str()) != 0) {
      // A test handing a missing start directory gets the failures it asked for.
    }
  }
}

std::optional<std::string> host_path(const char* dos_path, bool for_create) {
  std::optional<Resolved> r = resolve(dos_path, for_create);
  if (!r) return std::nullopt;
  return std::move(r->host);
}

}  // namespace platform

namespace dos {

int chdir(const char* path) {
  using platform::table;
  const std::optional<platform::Resolved> r = platform::resolve(path, false);
  if (!r || !platform::is_directory(r->host) || ::access(r->host.c_str(), X_OK) != 0) return -1;
  if (r->drive == table.current && ::chdir(r->host.c_str()) != 0) return -1;
  table.drive[r->drive]->cwd = r->parts;
  return 0;
}

char* getcwd(char* buffer, int size) {
  using platform::table;
  if (table.current < 0 || size <= 0) return nullptr;
  std::string text = {static_cast<char>('A' + table.current), ':', '\\'};
  const std::vector<std::string>& parts = table.drive[table.current]->cwd;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) text += '\\';
    text += parts[i];
  }
  if (text.size() + 1 > static_cast<std::size_t>(size)) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

}  // namespace dos
