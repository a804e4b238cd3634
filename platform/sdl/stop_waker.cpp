#include "platform/sdl/stop_waker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/backend/stop.h"
#include "platform/sdl/sdl_library.h"

namespace platform::sdl {

bool StopWaker::start(bool (*display_there)()) {
  if (thread_.joinable() || stop_descriptor() < 0) return false;
  const Uint32 type = SDL_RegisterEvents(1);
  if (type == static_cast<Uint32>(-1)) return false;
  if (::pipe2(quit_, O_CLOEXEC) != 0) return false;
  // The signals go to the shell's own thread, whose blocking calls they interrupt, never to
  // this one: it starts with them blocked.
  sigset_t stops, before;
  sigemptyset(&stops);
  for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&stops, s);
  ::pthread_sigmask(SIG_BLOCK, &stops, &before);
  thread_ = std::thread(&StopWaker::watch, this, type, display_there);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return true;
}

void StopWaker::stop() {
  if (thread_.joinable()) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(quit_[1], &byte, 1);
    thread_.join();
  }
  for (int& fd : quit_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void StopWaker::abandon() {
  if (thread_.joinable()) thread_.detach();
  quit_[0] = quit_[1] = -1;  // still the thread's
}

// The stop's descriptor stays readable (the shell's other waits look at it too), so the
// thread pushes one event and is done.
void StopWaker::watch(unsigned event_type, bool (*display_there)()) {
  pollfd fds[2] = {{stop_descriptor(), POLLIN, 0}, {quit_[0], POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[1].revents != 0) return;
    if (fds[0].revents != 0) break;
  }
  if (!display_there()) return;  // a lost display stops the run itself, awake
  SDL_Event e{};
  e.type = event_type;
  SDL_PushEvent(&e);
}

}  // namespace platform::sdl
