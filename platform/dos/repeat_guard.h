#pragma once
// libvterm 0.1 carries out REP (CSI n b, repeat the last character) by stepping the cursor
// by that character's width until n columns are filled: before any character, or after one
// of no width (a lone combining mark, U+200B) or of width -1 (a C1 control), the step is 0
// or -1 and the loop never ends, so one short sequence in a command's output would hang the
// shell. RepeatGuard follows libvterm's parser over the bytes it is given and finds the
// final byte of each CSI b that could meet such a character; the caller replaces it with
// CAN, which makes libvterm drop the sequence, as xterm ignores a REP with nothing to repeat.
//
// It errs one way only: a REP after anything but a plain ASCII character (for which
// libvterm's step is always 1) is dropped, although libvterm might have repeated it. The
// programs that use REP (ncurses, with terminfo's rep) send it after a one-byte character.
#include <cstddef>

namespace dos {

class RepeatGuard {
 public:
  // The byte libvterm takes for CAN, which ends any sequence and prints nothing.
  static constexpr char cancel = 0x18;

  // The offset, from `from` on, of the next byte to replace with `cancel`, or `size` when
  // there is none; the bytes before it are followed. Call again from just past it.
  std::size_t next(const char* data, std::size_t size, std::size_t from = 0);

  // The terminal was reset: nothing is there to repeat, and its parser starts afresh.
  void reset();

 private:
  enum class State {
    normal,
    escape,
    csi_leader,
    csi_arguments,
    csi_intermediate,
    string,  // OSC or DCS, up to BEL or ST
    escape_in_string,
  };
  bool step(unsigned char c);  // true when c is a REP's final byte to replace

  State state_ = State::normal;
  bool intermediate_ = false;  // the escape sequence has intermediate bytes
  bool csi_intermediate_ = false;
  bool repeatable_ = false;  // the last character printed is plain ASCII
};

}  // namespace dos
