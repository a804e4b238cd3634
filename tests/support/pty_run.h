#pragma once
// Runs the zarvik program on a pseudo-terminal, as a terminal emulator would: keys are
// written to the terminal, everything drawn is read back, and the terminal's modes can be
// compared before and after.
#include <sys/types.h>
#include <termios.h>

#include <map>
#include <string>
#include <string_view>

namespace testing_support {

struct PtySize {
  unsigned short columns = 100, rows = 40, pixel_width = 1000, pixel_height = 800;
};

class PtyRun {
 public:
  // Starts the shell with ZARVIK_VIDEO=terminal; `env` adds or replaces variables (an empty
  // value removes one, ZARVIK_VIDEO too). Standard error goes to a file, read by `errors`.
  PtyRun(const std::map<std::string, std::string>& env, const std::string& cwd,
         PtySize size = {});
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  void type(std::string_view bytes);
  // Reads until `text` is in what came after byte `from` of the output; false after
  // `timeout_ms` without it.
  bool read_until(std::string_view text, std::size_t from = 0, int timeout_ms = 10000);
  // Reads for `ms` milliseconds, whatever comes.
  void read_for(int ms);
  void resize(PtySize size);
  void signal(int sig);
  // The exit status, 128 + the signal for a run ended by one; -1 after `timeout_ms`.
  int wait_exit(int timeout_ms = 10000);

  const std::string& output() const { return output_; }
  std::string errors() const;
  const termios& modes_before() const { return before_; }
  termios modes_now() const;

 private:
  void read_some(int timeout_ms);

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
  std::string error_file_;
  termios before_{};
};

// Equal in every field that tcsetattr sets.
bool same_modes(const termios& a, const termios& b);

}  // namespace testing_support
