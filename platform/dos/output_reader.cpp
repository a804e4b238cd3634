/*
 * Drains a terminal's master descriptor on a thread of its own into a shared buffer, from which
 * the consumer takes bounded pieces. The mutex guards the buffer, its consumed prefix and the
 * closed and stopping flags. One eventfd tells the consumer there is something to take, the other
 * gets the thread out of poll. Without eventfds or a thread, the consumer reads the terminal
 * directly.
 */
#include "platform/dos/output_reader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace dos {

OutputReader::OutputReader(int master)
    : master_(master),
      ready_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (ready_fd_ < 0 || wake_fd_ < 0) return;
  try {
    thread_ = std::thread([this] { run(); });
    threaded_ = true;
  } catch (const std::system_error&) {
    // No thread to be had (a limit on them): read straight.
  }
}

OutputReader::~OutputReader() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // The thread may be waiting for room or sitting in poll, so both are woken; the descriptors are
  // closed only after the join, since the thread still uses them.
  room_.notify_all();
  const std::uint64_t one = 1;
  if (wake_fd_ >= 0) (void)!::write(wake_fd_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  if (ready_fd_ >= 0) ::close(ready_fd_);
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void OutputReader::signal_ready() const {
  const std::uint64_t one = 1;
  if (ready_fd_ >= 0) (void)!::write(ready_fd_, &one, sizeof one);
}

void OutputReader::run() {
  static constexpr std::size_t chunk = 64 * 1024;
  char bytes[chunk];
  for (;;) {
    {
      // Room first: a command ahead by `held` bytes waits on its terminal.
      std::unique_lock<std::mutex> lock(mutex_);
      // The limit is checked before reading, so unread bytes can reach held - 1 + 65536.
      room_.wait(lock, [this] { return stopping_ || buffer_.size() - taken_ < held; });
      if (stopping_) return;
    }
    pollfd p[2] = {{master_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (p[1].revents) return;
    // Whatever the terminal holds, read whole before it is handed over.
    std::size_t got = 0;
    // Needs a non-blocking master: EAGAIN is what ends this loop when the terminal has no more for
    // now.
    ssize_t n = 0;
    while (got < chunk && (n = ::read(master_, bytes + got, chunk - got)) > 0) got += static_cast<std::size_t>(n);
    const bool gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);  // EIO: hung up
    if (got == 0 && !gone) continue;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (taken_ > 0 && taken_ == buffer_.size()) {
        buffer_.clear();
        taken_ = 0;
      }
      buffer_.append(bytes, got);
      // Set together with the last bytes, so the consumer gets those before it hears of the end.
      closed_ = closed_ || gone;
    }
    signal_ready();
    if (gone) return;
  }
  // poll itself failed: as a terminal nobody holds.
  const std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  signal_ready();
}

OutputReader::Took OutputReader::read_straight(std::string& out, std::size_t most) {
  out.resize(most);
  std::size_t got = 0;
  ssize_t n = 0;
  while (got < most && (n = ::read(master_, out.data() + got, most - got)) > 0) got += static_cast<std::size_t>(n);
  out.resize(got);
  if (got > 0) return Took::data;
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Took::nothing;
  return Took::closed;  // EIO: nobody holds the terminal any more
}

OutputReader::Took OutputReader::take(std::string& out, std::size_t most) {
  if (!threaded_) return read_straight(out, most);
  out.clear();
  bool more = false, closed = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Cleared under the lock, so bytes appended later bring a fresh signal. A signal for bytes
    // already taken may still arrive, and that call returns nothing.
    std::uint64_t count;
    (void)!::read(ready_fd_, &count, sizeof count);  // taken now; signalled again below if not all
    const std::size_t n = std::min(most, buffer_.size() - taken_);
    out.assign(buffer_, taken_, n);
    taken_ += n;
    if (taken_ == buffer_.size()) {
      buffer_.clear();
      taken_ = 0;
    } else if (taken_ > held) {
      buffer_.erase(0, taken_);
      taken_ = 0;
    }
    more = taken_ < buffer_.size();
    closed = closed_ && !more;
  }
  room_.notify_one();
  // After the end, every take signals again, so the ready descriptor stays readable.
  if (more || closed) signal_ready();
  if (!out.empty()) return Took::data;
  return closed ? Took::closed : Took::nothing;
}

}  // namespace dos
