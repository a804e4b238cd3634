#include "shell/complete.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "commands/commands.h"
#include "platform/dos/drives.h"
#include "unicode/utf8_keys.h"

namespace shell {

namespace {

unsigned char folded(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether `name` (as it would be typed) begins with `prefix`: ignoring the case of Latin
// letters, or, for a name drawn from Devanagari, exactly, since keys differing in case draw
// different letters.
bool begins_with(std::string_view name, std::string_view prefix, bool ignore_case) {
  if (prefix.size() > name.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto a = static_cast<unsigned char>(name[i]), b = static_cast<unsigned char>(prefix[i]);
    if (ignore_case ? folded(a) != folded(b) : a != b) return false;
  }
  return true;
}

// Whether `name`, typed after `dir`, is read back as that one name: no space or control in
// it, no backslash (a separator here), and no colon that would make its start a drive.
bool typable(std::string_view name, const std::string& dir) {
  if (dir.empty() && name.size() >= 2 && name[1] == ':') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == '\\';
  });
}

// Whether the entry is a directory as the drive sees it. A link is followed only as the
// drive's own lookup follows it, beneath the drive: one that leads out of it is no
// directory, whatever is at its end (so completion tells nothing of what lies outside).
bool directory(int dir_fd, const std::string& dir, const char* entry) {
  struct stat st;
  if (::fstatat(dir_fd, entry, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISLNK(st.st_mode)) return S_ISDIR(st.st_mode);
  const std::optional<platform::Location> at = platform::locate((dir + entry).c_str(), false);
  if (!at) return false;
  const int fd = at->open(O_RDONLY | O_DIRECTORY | O_NONBLOCK);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The names of the directory that `dir` (a DOS path, empty for the current directory)
// names which begin with `prefix`, as they would be typed.
void directory_matches(const std::string& dir, std::string_view prefix,
                       std::vector<std::string>& out) {
  const std::optional<platform::Location> where = platform::locate(dir.empty() ? "." : dir.c_str(), false);
  if (!where) return;
  const int fd = where->open(O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return;
  }
  const bool dots = !prefix.empty() && prefix[0] == '.';
  while (const dirent* e = ::readdir(d)) {
    const std::string_view entry = e->d_name;
    if (entry == "." || entry == ".." || (entry[0] == '.' && !dots)) continue;
    const bool latin = ascii(entry);
    std::string name = latin ? std::string(entry) : platform::display_keys(entry);
    if (!typable(name, dir) || !begins_with(name, prefix, latin)) continue;
    if (directory(::dirfd(d), dir, e->d_name)) name += '\\';
    out.push_back(std::move(name));
  }
  ::closedir(d);
}

// The programs on PATH whose names begin with `prefix` (a Latin name ignoring case, as a
// file's), spelt as on disk: regular files this user may run. An empty or relative entry of
// PATH stands for a directory the file names already come from, or for none: passed over.
void program_matches(std::string_view prefix, std::vector<std::string>& out) {
  const char* path = std::getenv("PATH");
  if (!path) return;
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty() || dir[0] != '/') continue;
    DIR* d = ::opendir(dir.c_str());
    if (!d) continue;
    while (const dirent* e = ::readdir(d)) {
      const std::string_view name = e->d_name;
      if (name[0] == '.' || !ascii(name) || !typable(name, {}) || !begins_with(name, prefix, true))
        continue;
      struct stat st;
      if (::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode) &&
          ::faccessat(::dirfd(d), e->d_name, X_OK, AT_EACCESS) == 0)
        out.emplace_back(name);
    }
    ::closedir(d);
  }
}

}  // namespace

Completion complete(std::string_view line) {
  Completion c;
  const std::size_t space = line.rfind(' ');
  c.word = space == std::string_view::npos ? 0 : space + 1;
  const std::string_view word = line.substr(c.word);
  c.text = std::string(word);
  const bool first = line.substr(0, c.word).find_first_not_of(' ') == std::string_view::npos;

  // The directory part, up to the last separator (or a drive's colon), and the name begun.
  std::size_t cut = word.find_last_of("\\/");
  if (cut == std::string_view::npos && word.size() >= 2 && word[1] == ':') cut = 1;
  const std::size_t name_at = cut == std::string_view::npos ? 0 : cut + 1;
  const std::string dir(word.substr(0, name_at));
  const std::string_view prefix = word.substr(name_at);

  directory_matches(dir, prefix, c.matches);
  if (first && dir.empty()) {
    for (const std::string_view name : cmd::builtin_names())
      if (begins_with(name, prefix, true)) c.matches.emplace_back(name);
    // Every program would be offered for nothing typed: some letters first.
    if (!prefix.empty()) program_matches(prefix, c.matches);
  }
  std::sort(c.matches.begin(), c.matches.end());
  // One name for each spelling ignoring case: sAF is only another way to type SAF.
  c.matches.erase(std::unique(c.matches.begin(), c.matches.end(),
                              [](const std::string& a, const std::string& b) {
                                return a.size() == b.size() && begins_with(a, b, true);
                              }),
                  c.matches.end());
  if (c.matches.empty()) return c;

  if (c.matches.size() == 1) {
    const std::string& only = c.matches[0];
    c.text = dir + only + (only.back() == '\\' ? "" : " ");
    return c;
  }
  // The common part, ignoring case as the matching did, spelt as the first match has it.
  std::size_t common = c.matches[0].size();
  for (const std::string& m : c.matches) {
    std::size_t i = 0;
    while (i < common && i < m.size() && folded(static_cast<unsigned char>(m[i])) ==
                                             folded(static_cast<unsigned char>(c.matches[0][i])))
      ++i;
    common = i;
  }
  if (common > prefix.size()) c.text = dir + c.matches[0].substr(0, common);
  return c;
}

}  // namespace shell
