#pragma once
// Runs the zarvik program as a user would, with keys on standard input.
#include <map>
#include <string>

namespace testing_support {

struct Run {
  int status = -1;      // exit status, or -1 when it did not exit normally
  std::string out;      // standard output
  std::string err;      // standard error
};

// Runs the shell headless in `cwd` with `keys` as standard input; `env` adds or replaces
// environment variables (an empty value removes one, ZARVIK_VIDEO too).
Run run_zarvik(const std::string& keys, const std::map<std::string, std::string>& env = {},
               const std::string& cwd = "");

}  // namespace testing_support
