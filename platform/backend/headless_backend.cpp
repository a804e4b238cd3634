#include "platform/backend/headless_backend.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/backend/stop.h"

namespace platform {

int HeadlessBackend::wait_key() {
  std::fflush(stdout);
  while (next_ >= have_) {
    if (ended_ || stop_requested()) return 27;
    // The wait ends for a key or for a stop, whichever comes first.
    pollfd p[2] = {{fd_, POLLIN, 0}, {stop_descriptor(), POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR) {
      ended_ = true;
      return 27;
    }
    if (stop_requested()) return 27;
    if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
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
