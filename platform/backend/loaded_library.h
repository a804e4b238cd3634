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

// `function` of the opened library, or nullptr; the first function missing gives `missing`
// its why.
void* find_function(const LoadedLibrary& library, void* handle, const char* function,
                    std::string& missing);

// A part's loading, tried once: later calls give the first answer, and its why.
class LoadOnce {
 public:
  explicit LoadOnce(bool (*load)(std::string& why)) : load_(load) {}
  bool operator()(std::string& why) {
    if (state_ == State::untried) state_ = load_(failure_) ? State::loaded : State::failed;
    if (state_ == State::failed) why = failure_;
    return state_ == State::loaded;
  }

 private:
  enum class State { untried, loaded, failed };
  bool (*load_)(std::string&);
  State state_ = State::untried;
  std::string failure_;  // a second try would fail the same way
};

}  // namespace platform
