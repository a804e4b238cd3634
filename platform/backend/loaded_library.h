#pragma once
// A library that only one part of the shell needs (a backend, the terminal a command prints
// to, the font of a command's Devanagari) is loaded with dlopen when that part first runs,
// not with the program: a run that never uses it neither maps nor relocates it. Each part
// keeps its functions in a pointer table of its own; this is what they share.
#include <string>

namespace platform {

struct LoadedLibrary {
  const char* file;     // the soname the loader looks for
  const char* purpose;  // who needs it, for the messages: "the terminal's keys need libtermkey"
  const char* package;  // Debian's package of it
  const char* version;  // the oldest release with every function used
};

// The library opened (every symbol bound now, none made global); nullptr with why (the
// loader's own reason, what needs it and its package) when it cannot be.
void* open_library(const LoadedLibrary& library, std::string& why);

// Why, when `function` is not in the library.
std::string lacks(const LoadedLibrary& library, const char* function);

}  // namespace platform
