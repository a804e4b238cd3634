#include "platform/dos/repeat_guard.h"

#include <cstring>

namespace dos {

std::size_t RepeatGuard::next(const char* data, std::size_t size, std::size_t from) {
  for (std::size_t i = from; i < size; ++i) {
    if (state_ == State::normal) {
      // Between sequences only what the last character was changes, and only ESC starts
      // anything: a run of text and controls is passed at once, and its last character
      // (or NUL or DEL, which make a REP unsafe) found from its end.
      const void* escape = std::memchr(data + i, 0x1b, size - i);
      const std::size_t end = escape ? static_cast<std::size_t>(static_cast<const char*>(escape) - data) : size;
      for (std::size_t k = end; k > i; --k) {
        const unsigned char c = static_cast<unsigned char>(data[k - 1]);
        if (c >= 0x20 || c == 0x00) {
          repeatable_ = c >= 0x20 && c < 0x7f;
          break;
        }
      }
      if (end == size) return size;
      i = end;
    }
    if (step(static_cast<unsigned char>(data[i]))) return i;
  }
  return size;
}

void RepeatGuard::reset() {
  state_ = State::normal;
  intermediate_ = csi_intermediate_ = repeatable_ = false;
}

// The states and their changes are libvterm 0.1's parser's in UTF-8 mode (no 8-bit C1).
bool RepeatGuard::step(unsigned char c) {
  if (c == 0x00 || c == 0x7f) {
    // Passed over by the parser; DEL may yet reach the text decoder, as a character of
    // width -1.
    if (state_ == State::normal) repeatable_ = false;
    return false;
  }
  if (c == 0x18 || c == 0x1a) {  // CAN, SUB
    state_ = State::normal;
    return false;
  }
  if (c == 0x1b) {
    intermediate_ = false;
    state_ = state_ == State::string ? State::escape_in_string : State::escape;
    return false;
  }
  if (c == 0x07 && state_ == State::string) {  // BEL ends a string
    state_ = State::normal;
    return false;
  }
  if (c < 0x20) return false;  // other controls are carried out in any state

  if (state_ == State::escape_in_string) {
    if (c == '\\') {  // ST
      state_ = State::normal;
      return false;
    }
    state_ = State::escape;  // the string is dropped and an escape sequence begins
  }
  switch (state_) {
    case State::escape:
      if (c == 'P' || c == ']') {  // DCS, OSC
        state_ = State::string;
      } else if (c == '[') {
        csi_intermediate_ = false;
        state_ = State::csi_leader;
      } else if (c >= 0x20 && c <= 0x2f) {
        intermediate_ = true;
      } else if (c >= 0x30 && c <= 0x7e) {
        if (c == 'c' && !intermediate_) repeatable_ = false;  // RIS resets the terminal
        state_ = State::normal;
      }
      return false;
    case State::csi_leader:
      if (c >= 0x3c && c <= 0x3f) return false;
      state_ = State::csi_arguments;
      [[fallthrough]];
    case State::csi_arguments:
      if ((c >= '0' && c <= '9') || c == ':' || c == ';') return false;
      state_ = State::csi_intermediate;
      [[fallthrough]];
    case State::csi_intermediate:
      if (c >= 0x20 && c <= 0x2f) {
        csi_intermediate_ = true;
        return false;
      }
      state_ = State::normal;  // the sequence ends here, carried out or not
      if (c == 'p' && csi_intermediate_) repeatable_ = false;  // DECSTR, a soft reset
      return c == 'b' && !repeatable_;
    case State::string:
      return false;
    case State::normal:
      repeatable_ = c < 0x80;  // text: UTF-8 of any width, or ASCII of width 1
      return false;
    case State::escape_in_string:
      break;
  }
  return false;
}

}  // namespace dos
