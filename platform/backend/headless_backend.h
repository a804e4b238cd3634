#pragma once
// The headless backend: no window. Keys are the bytes of standard input, one code each;
// at the end of input every further key is Escape (27), so any script ends the run cleanly.
// Text-mode console output goes to standard output byte for byte.
#include <string>

#include "platform/backend/backend.h"

namespace platform {

class HeadlessBackend : public Backend {
 public:
  // Reads keys from `fd` (standard input by default). `seen_at_end_only`: nothing looks at the
  // picture but the screenshot at the end (the headless run itself; tests that look at it on
  // the way, or at its scrollback, leave it false).
  explicit HeadlessBackend(int fd = 0, bool seen_at_end_only = false)
      : fd_(fd), seen_at_end_only_(seen_at_end_only) {}
  bool shows_while_running() const override { return !seen_at_end_only_; }
  bool start_graphics(std::string&) override { return true; }
  void end_graphics() override {}
  int wait_key() override;
  int poll_key() override { return -1; }  // a command run meanwhile gets no keys
  void text_output(const char* data, std::size_t size) override;
  void tick() override {}

 private:
  int fd_;
  bool seen_at_end_only_;
  bool ended_ = false;
  unsigned char buffer_[4096];
  long have_ = 0;
  long next_ = 0;
};

}  // namespace platform
