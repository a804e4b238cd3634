#pragma once
// DOS drives and directories on the host file system.
//
// Each mapped drive letter stands for one host directory, its root, held open as a directory
// handle from start-up on. A DOS path `[L:][\]part\part...` (`/` works as a separator too) is
// taken part by part: `.` stays, `..` goes up one part of the path as typed (and fails at the
// root), and a name is looked up case-insensitively when its exact case is not there. Every
// name is then opened with openat2 beneath a directory handle (the drive's current directory,
// or its root), so the kernel refuses any link, `..` or rename that would lead outside the
// drive, however the file system changes meanwhile. Every drive keeps its own current
// directory as the list of entry names the user went through plus a handle of it; the
// current drive's is also the process's working directory, so commands run there.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

namespace platform {

// Reads the drive map (ZARVIK_DRIVE_A..Z; C: is $HOME and Z: is / unless set) and finds the
// start drive and directory from the process's working directory; called once at start-up.
// A start directory that lies on no drive or cannot be found any more (deleted)
// is left for a drive root, said on standard error.
void init_drives();

// Tests: replaces the whole drive layer by `roots` (letter -> host directory), started as if
// the program had been started in the host directory `start_dir`. Changes the process's
// working directory to the new current directory.
void reset_drives(const std::map<char, std::string>& roots, const std::string& start_dir);

// A name found beneath a drive: the handles it is opened from and the paths below them, kept
// so that the same name can be opened again the same way (a stream re-checking its file).
class Location {
 public:
  Location() = default;
  Location(Location&& other) noexcept;
  Location& operator=(Location&& other) noexcept;
  Location(const Location&) = delete;
  Location& operator=(const Location&) = delete;
  ~Location();

  // open(2) of the name beneath the drive (O_CLOEXEC added; `mode` only with O_CREAT). -1
  // with errno on failure: EXDEV or ELOOP for a link that would leave the drive, ENOSYS on
  // a kernel without openat2.
  int open(int flags, mode_t mode = 0) const;
  bool valid() const { return root_ >= 0; }

 private:
  friend struct Locator;
  int here_ = -1;          // the current directory's handle, when the path starts there
  std::string here_path_;  // the path below it
  int root_ = -1;          // the drive root's handle: for paths above the current directory,
  std::string root_path_;  // and for a link that climbs above it
  bool root_is_host_root_ = false;
};

// Finds a DOS path on its drive. Nothing when it names nothing: an unmapped drive, a part that
// is missing or ambiguous, a path above its drive's root. `for_create`: the last part need not
// exist (it then keeps the case typed), but the directory holding it must. Finding opens only
// directories; what the last part is gets known when it is opened.
std::optional<Location> locate(const char* dos_path, bool for_create);

// The directory holding a DOS path's last part, opened for reading, and that part's name in
// it (the entry found ignoring case, or as typed when there is none); -1 when the directory
// cannot be found. A path that is a directory itself (`C:\`, `.`, `dir\..`) gives -1 too.
struct Parent {
  int fd = -1;
  std::string name;
};
Parent open_parent(const char* dos_path);

// The host path a DOS path names, for messages and tests only: everything is opened through
// a Location, never by this text.
std::optional<std::string> host_path(const char* dos_path, bool for_create);

}  // namespace platform

namespace dos {

// Sets the current directory of the drive named in the path, else of the current drive;
// the current drive never changes. 0 on success, -1 (nothing changed) on failure.
int chdir(const char* path);
// "C:\" at a root, "C:\dir\sub" elsewhere. Null when the text would not fit in `size`, or
// when no drive is mapped at all.
char* getcwd(char* buffer, int size);
// The same text however long it is; empty when no drive is mapped.
std::string current_directory();

}  // namespace dos
