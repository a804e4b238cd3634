#pragma once
// What a command writes to its terminal, read on a thread of its own. The kernel's terminal
// holds only a few KiB: read between the shell's turns at showing it, a command that
// prints fast waits on every turn. Read here, it goes on writing while what it wrote before
// is shown, up to `held` bytes ahead; beyond that it waits, as on a slow terminal, so a
// flood costs no memory and Ctrl+C still stops it at once. Where no thread (or no eventfd)
// can be had, the terminal is read straight from take(), as it was read before.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace dos {

class OutputReader {
 public:
  static constexpr std::size_t held = 256 * 1024;

  // Starts reading `master` (non-blocking, the shell's side of the terminal).
  explicit OutputReader(int master);
  ~OutputReader();  // stops reading; `master` stays open
  OutputReader(const OutputReader&) = delete;
  OutputReader& operator=(const OutputReader&) = delete;

  // Readable while output waits to be taken or the terminal has closed (poll it).
  int descriptor() const { return threaded_ ? ready_fd_ : master_; }

  enum class Took { data, nothing, closed };
  // Moves up to `most` bytes of what was read into `out` (replacing what it held):
  // `closed` once everything is taken and nobody holds the terminal's other side any more.
  Took take(std::string& out, std::size_t most);

 private:
  void run();
  void signal_ready() const;
  Took read_straight(std::string& out, std::size_t most);

  const int master_;
  int ready_fd_ = -1;  // an eventfd: output waits
  int wake_fd_ = -1;   // an eventfd: the thread is to stop
  std::mutex mutex_;
  std::condition_variable room_;  // the buffer has room again, or the thread is to stop
  std::string buffer_;            // read, not yet taken
  std::size_t taken_ = 0;         // of buffer_, from its start
  bool closed_ = false, stopping_ = false;
  bool threaded_ = false;
  std::thread thread_;
};

}  // namespace dos
