#include "platform/backend/loaded_library.h"

#include <dlfcn.h>

namespace platform {

void* open_library(const LoadedLibrary& library, std::string& why) {
  void* const handle = ::dlopen(library.file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    why = std::string(library.file) + " could not be loaded (" +
          (error ? error : "no reason given") + "); " + library.purpose + " (Debian: " +
          library.package + ")";
  }
  return handle;
}

std::string lacks(const LoadedLibrary& library, const char* function) {
  return std::string(library.file) + " has no " + function + "; " + library.purpose + " " +
         library.version + " or later";
}

void* find_function(const LoadedLibrary& library, void* handle, const char* function,
                    std::string& missing) {
  void* const found = ::dlsym(handle, function);
  if (!found && missing.empty()) missing = lacks(library, function);
  return found;
}

}  // namespace platform
