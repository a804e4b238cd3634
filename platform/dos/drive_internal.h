#pragma once
// Inside the drive layer, for its two halves only (nothing outside platform/dos/ includes
// this): the table of drives with their roots and current directories (drive_table.cpp), and
// the finding and opening of DOS paths beneath them (drive_paths.cpp).
#include <linux/openat2.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/drives.h"

namespace platform::drives {

// No link reached through /proc (a descriptor's or a process's "magic" link) is followed
// either: it could lead anywhere on the host.
constexpr std::uint64_t beneath = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
// For a drive whose root is the host's root nothing lies outside, and an absolute link
// means what it says.
constexpr std::uint64_t in_root = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;

// openat2(2) of `path` beneath the handle `dir` (O_CLOEXEC added), -1 with errno on failure;
// a path of any length.
int open_beneath(int dir, const std::string& path, int flags, mode_t mode, std::uint64_t resolve);
// A copy of a handle, -1 for -1.
int duplicate(int fd);
// Closes a handle that may be -1, and makes it -1.
void close_fd(int& fd);

struct Drive {
  std::string root;              // host directory, canonical (no symbolic link, no "..")
  int root_fd = -1;              // handle of the root, O_PATH
  std::vector<std::string> cwd;  // current directory: entry names below the root, as taken
  int cwd_fd = -1;               // handle of the current directory, opened beneath the root
  std::uint64_t resolve() const { return root == "/" ? in_root : beneath; }
};

struct Drives {
  std::array<std::optional<Drive>, 26> drive;
  int current = -1;  // index into `drive`; -1 only when no drive is mapped
};

// The drives; `current` is the current drive.
extern Drives table;

// 0..25 for a drive letter of either case, else -1.
int drive_index(char letter);
// Entry names joined by '/', from the `from`-th on.
std::string join(const std::vector<std::string>& parts, std::size_t from = 0);
// The host path of `parts` below the host directory `root`.
std::string host_join(const std::string& root, const std::vector<std::string>& parts);

// A DOS path found on its drive.
struct Resolved {
  int drive = -1;
  std::vector<std::string> parts;  // entry names below the drive's root
  bool from_cwd = false;           // found from the current directory's handle
  std::size_t cwd_depth = 0;       // how many of `parts` the current directory is
};

// The parts of a path after its drive letter, `.` and empty parts left out.
std::vector<std::string> split_parts(const char* p);
// Finds a DOS path (see locate); nothing, with errno, when it names nothing.
std::optional<Resolved> resolve(const char* dos_path, bool for_create);

}  // namespace platform::drives

namespace platform {

// Makes the Location of a path found (a friend of Location).
struct Locator {
  static Location make(const drives::Resolved& r);
};

}  // namespace platform
