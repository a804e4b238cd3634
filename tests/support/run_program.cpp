/*
 * Builds one shell command line that runs the program with its three standard streams redirected
 * to files in a fresh directory, waits for it, and returns the status and the captured text.
 */
#include "tests/support/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/graphics_fixture.h"

namespace testing_support {

Run run_zarvik(const std::string& keys, const std::map<std::string, std::string>& env,
               const std::string& cwd) {
  const std::string dir = temp_dir("run");
  write_file(dir + "/keys", keys);
  std::string command = "cd '" + (cwd.empty() ? dir : cwd) + "' && env";
  // The removals go first because env stops reading options at the first NAME=value.
  for (const auto& [name, value] : env)
    if (value.empty()) command += " -u " + name;
  // Headless unless the test sets the backend (or, with an empty value, leaves it unset).
  if (!env.count("ZARVIK_VIDEO")) command += " ZARVIK_VIDEO=headless";
  for (const auto& [name, value] : env)
    if (!value.empty()) command += " '" + name + "=" + value + "'";
  command += " '" + std::string(ZARVIK_BINARY) + "' <'" + dir + "/keys' >'" + dir +
             "/out' 2>'" + dir + "/err'";
  Run r;
  // std::system returns only when the run has ended, so both output files are complete when read.
  const int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_file(dir + "/out");
  r.err = read_file(dir + "/err");
  return r;
}

}  // namespace testing_support
