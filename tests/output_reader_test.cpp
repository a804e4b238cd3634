// A command's output read on a thread of its own: all of it arrives, in order and whole,
// then the hang-up; and a command that prints while nobody takes its output is held back,
// so a flood costs bounded memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/dos/output_reader.h"

namespace {

struct Pty {
  int master = -1, slave = -1;
  Pty() {
    termios raw{};
    cfmakeraw(&raw);
    EXPECT_EQ(::openpty(&master, &slave, nullptr, &raw, nullptr), 0);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
};

// Takes from `reader` until it says the terminal closed (or nothing comes for a while).
std::string take_all(dos::OutputReader& reader, std::size_t most, bool& closed) {
  std::string all, piece;
  closed = false;
  for (int idle = 0; idle < 200;) {
    pollfd p = {reader.descriptor(), POLLIN, 0};
    ::poll(&p, 1, 20);
    const dos::OutputReader::Took took = reader.take(piece, most);
    if (took == dos::OutputReader::Took::closed) {
      closed = true;
      break;
    }
    if (took == dos::OutputReader::Took::data) {
      EXPECT_LE(piece.size(), most);
      all += piece;
      idle = 0;
    } else {
      ++idle;
    }
  }
  return all;
}

TEST(OutputReader, EverythingArrivesInOrderThenTheHangUp) {
  for (const std::size_t most : {std::size_t{100}, std::size_t{65536}}) {
    Pty pty;
    std::string sent;
    for (int i = 0; sent.size() < 3 * dos::OutputReader::held; ++i) sent += std::to_string(i) + ' ';
    dos::OutputReader reader(pty.master);
    std::thread writer([&] {
      for (std::size_t done = 0; done < sent.size();) {
        const ssize_t n = ::write(pty.slave, sent.data() + done, std::min<std::size_t>(sent.size() - done, 4093));
        ASSERT_GT(n, 0);
        done += static_cast<std::size_t>(n);
      }
      ::close(pty.slave);  // the command's side gone: the terminal hangs up
      pty.slave = -1;
    });
    bool closed = false;
    const std::string got = take_all(reader, most, closed);
    writer.join();
    EXPECT_TRUE(closed);
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
  }
}

TEST(OutputReader, ACommandAheadByWhatItHoldsWaits) {
  Pty pty;
  ::fcntl(pty.slave, F_SETFL, ::fcntl(pty.slave, F_GETFL) | O_NONBLOCK);
  dos::OutputReader reader(pty.master);
  // Nobody takes: the writer is let on only as far as the reader holds and the kernel's
  // terminal buffers, then its terminal is full.
  const std::string block(4096, 'x');
  std::size_t written = 0;
  for (int idle = 0; idle < 50 && written < 64u * 1024 * 1024;) {
    const ssize_t n = ::write(pty.slave, block.data(), block.size());
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      idle = 0;
    } else {
      ++idle;
      ::usleep(2000);
    }
  }
  EXPECT_LT(written, dos::OutputReader::held + 4u * 1024 * 1024);
  // Taken, it goes on.
  std::string piece;
  std::size_t taken = 0;
  for (int i = 0; i < 100 && taken < written; ++i) {
    pollfd p = {reader.descriptor(), POLLIN, 0};
    ::poll(&p, 1, 20);
    if (reader.take(piece, 65536) == dos::OutputReader::Took::data) taken += piece.size();
  }
  EXPECT_EQ(taken, written);
}

}  // namespace
