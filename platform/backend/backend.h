#pragma once
// What shows the screen and delivers keys: a window (sdl) or nothing at all (headless).
// The rest of the platform talks to it only through this contract.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/program_input.h"

namespace platform {

class Backend {
 public:
  virtual ~Backend() = default;

  // Called by initgraph once the framebuffer has its size. False, with the reason in `why`,
  // when nothing can show a picture; graphics then stay uninitialised.
  virtual bool start_graphics(std::string& why) = 0;
  // Called by closegraph after the screenshot; the screen is back in text mode.
  virtual void end_graphics() = 0;

  // Blocks until a key code (0..255) is there. Shows the latest picture first.
  virtual int wait_key() = 0;
  // A key code if one is waiting, else -1; never blocks (keys typed while a command runs).
  virtual int poll_key() = 0;
  // True once the window has been closed: keys then read as Escape, and commands are stopped.
  virtual bool closed() const { return false; }

  // Keys a command was given but never read, back to the front of the queue in order, as
  // the PC's keyboard buffer would have kept them.
  virtual void unread(const std::vector<int>& codes) { (void)codes; }

  // While a command runs in the emulated terminal, what is typed, clicked and pasted goes to
  // it as the terminal's input (program_input.h) instead of as key codes. False when this
  // backend has key codes only; the command then gets those (poll_key). Keys queued before
  // the start still come through poll_key first.
  virtual bool begin_program_input() { return false; }
  // Back to key codes; what was not polled by then is dropped.
  virtual void end_program_input() {}
  // The next input for the command, or false when none is waiting; never blocks.
  virtual bool poll_program_input(ProgramInput& in) {
    (void)in;
    return false;
  }
  // The command asked for the mouse (xterm's 1000, 1002 or 1003): clicks and the wheel go
  // to it, and only Shift with a drag selects.
  virtual void set_program_mouse(bool wanted) { (void)wanted; }

  // Whether anything can see the picture before the run ends (a window's presents, a
  // terminal's frames, their scrollback views). Headless, only the screenshot at the end does.
  virtual bool shows_while_running() const { return true; }

  // A BEL reached the console in graphics mode (a refused key, or a command's output): the
  // window flashes; headless there is nothing to ring.
  virtual void bell() {}

  // How many of the keys waiting behind the key last read came in the same paste as it: the
  // prompt takes a paste whole or refuses it whole. 0 when that key was typed, or ended its
  // paste.
  virtual std::size_t pasted_behind() const { return 0; }

  // The shell's run has ended and waits for its last key: the window says so in its title,
  // a terminal on its title and below the picture. The picture stays as it is.
  virtual void run_ended() {}

  // Console output in text mode; headless writes it to standard output byte for byte.
  virtual void text_output(const char* data, std::size_t size) = 0;

  // Called often while drawing or while a command prints: may present the picture (at most
  // about 60 times a second) and look at window events. Cheap when there is nothing to do.
  virtual void tick() = 0;
};

// The active backend; set once by start-up or by a test fixture.
Backend& backend();
void set_backend(std::unique_ptr<Backend> b);

// Drawing calls count themselves here; every so often the backend gets a tick.
inline unsigned long& drawing_counter() {
  static unsigned long n = 0;
  return n;
}
inline void note_drawing() {
  if ((++drawing_counter() & 1023) == 0) backend().tick();
}
// `n` drawing calls at once: a tick when the count passes a multiple of 1024, as one by one.
inline void note_drawings(unsigned long n) {
  unsigned long& count = drawing_counter();
  const unsigned long before = count;
  count += n;
  if ((before >> 10) != (count >> 10)) backend().tick();
}

}  // namespace platform
