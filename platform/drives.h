#pragma once
// DOS drives and directories on the host file system.
#include <optional>
#include <string>

namespace platform {

// Reads the drive map and finds the start drive and directory; called once at start-up.
void init_drives();

// The host path that a DOS path names, or nothing when it cannot name one (an unmapped
// drive, a path leaving its drive's root). `for_create`: the last part need not exist.
std::optional<std::string> host_path(const char* dos_path, bool for_create);

}  // namespace platform

namespace dos {

// Sets the current directory of the drive named in the path, else of the current drive;
// the current drive never changes. 0 on success, -1 (nothing changed) on failure.
int chdir(const char* path);
// "C:\" at a root, "C:\dir\sub" elsewhere. Null when the text would not fit in `size`.
char* getcwd(char* buffer, int size);

}  // namespace dos
