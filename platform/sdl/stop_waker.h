#pragma once
// A stop (SIGTERM, SIGHUP, SIGINT) while the window waits for an event: SDL's wait does not
// return for a signal, so a thread of its own waits on the stop's descriptor, which the
// signal handler makes readable, and pushes an event into SDL's queue, which wakes the wait
// at once. SDL calls are not safe inside a signal handler; SDL_PushEvent is from a thread.
#include <thread>

namespace platform::sdl {

class StopWaker {
 public:
  StopWaker() = default;
  ~StopWaker() { stop(); }
  StopWaker(const StopWaker&) = delete;
  StopWaker& operator=(const StopWaker&) = delete;

  // Starts the thread, once SDL's events are up; false (nothing started) when the stop has
  // no descriptor or no event type is left. At the stop the event is pushed only while
  // `display_there` says so: SDL sends it to the display over a connection of its own, and
  // on one that is gone Xlib would end the process from this thread.
  bool start(bool (*display_there)());
  // Ends the thread; before SDL_Quit.
  void stop();
  // Lets the thread be, for a process that ends without closing SDL (its display is gone,
  // and the thread may be inside an SDL call that will not come back).
  void abandon();

 private:
  void watch(unsigned event_type, bool (*display_there)());
  std::thread thread_;
  int quit_[2] = {-1, -1};  // the thread's own end: written by stop()
};

}  // namespace platform::sdl
