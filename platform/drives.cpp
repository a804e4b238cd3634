// Minimal drive layer until the real one lands: one drive, the host's own directories.
#include "platform/drives.h"

#include <unistd.h>

#include <cstring>

namespace platform {

void init_drives() {}

std::optional<std::string> host_path(const char* dos_path, bool /*for_create*/) {
  std::string p = dos_path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

}  // namespace platform

namespace dos {

int chdir(const char* path) {
  if (std::strcmp(path, "c:\\") == 0) return 0;
  const std::optional<std::string> host = platform::host_path(path, false);
  return host && ::chdir(host->c_str()) == 0 ? 0 : -1;
}

char* getcwd(char* buffer, int size) {
  if (size < 4) return nullptr;
  std::strcpy(buffer, "C:\\");
  return buffer;
}

}  // namespace dos
