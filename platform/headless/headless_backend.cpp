#include "platform/headless/headless_backend.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

int HeadlessBackend::wait_key() {
  std::fflush(stdout);
  while (next_ >= have_) {
    if (ended_) return 27;
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;  // end of input, or no input at all (a closed descriptor)
      return 27;
    }
    have_ = n;
    next_ = 0;
  }
  return buffer_[next_++];
}

void HeadlessBackend::text_output(const char* data, std::size_t size) {
  std::fwrite(data, 1, size, stdout);
}

}  // namespace platform
