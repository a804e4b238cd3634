#pragma once
// DOS drives and directories on the host file system.
//
// Each mapped drive letter stands for one host directory, its root. A DOS path
// `[L:][\]part\part...` (`/` works as a separator too) is resolved part by part below that
// root: `.` stays, `..` goes up one part of the path as typed (and fails at the root), and a
// name is looked up case-insensitively when its exact case is not there. Symbolic links are
// followed only while they stay inside the drive's root. Every drive keeps its own current
// directory as the list of entry names the user went through; the current drive's is also
// the process's working directory, so commands run there.
#include <map>
#include <optional>
#include <string>

namespace platform {

// Reads the drive map (ZARVIK_DRIVE_A..Z; C: is $HOME and Z: is / unless set) and finds the
// start drive and directory from the process's working directory; called once at start-up.
void init_drives();

// Tests: replaces the whole drive layer by `roots` (letter -> host directory), started as if
// the program had been started in the host directory `start_dir`. Changes the process's
// working directory to the new current directory.
void reset_drives(const std::map<char, std::string>& roots, const std::string& start_dir);

// The host path that a DOS path names, or nothing when it names nothing: an unmapped drive,
// a part that is missing or ambiguous, a path leaving its drive's root. `for_create`: the last
// part need not exist (it then keeps the case typed), but the directory holding it must.
std::optional<std::string> host_path(const char* dos_path, bool for_create);

}  // namespace platform

namespace dos {

// Sets the current directory of the drive named in the path, else of the current drive;
// the current drive never changes. 0 on success, -1 (nothing changed) on failure.
int chdir(const char* path);
// "C:\" at a root, "C:\dir\sub" elsewhere. Null when the text would not fit in `size`, or
// when no drive is mapped at all.
char* getcwd(char* buffer, int size);

}  // namespace dos
