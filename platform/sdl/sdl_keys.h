#pragma once
// SDL keyboard events turned into the key codes a PC keyboard gives through getch.
//
// Printable ASCII comes from text input, so the keyboard layout, Shift and Caps Lock are
// the system's; everything else (Enter, Escape, Ctrl+letter, arrows, function keys,
// Alt+letter) comes from key-down events, because SDL sends no text for those. One press
// never gives both: text that follows a key-down already read as a key is dropped.
#include <SDL.h>

#include <deque>

namespace platform::sdl {

class KeyMapper {
 public:
  // Appends the codes of one event (none, one, or 0 and a scan code) to `out`.
  // Events other than key-down and text input are ignored.
  void translate(const SDL_Event& event, std::deque<int>& out);

 private:
  void key_down(const SDL_Keysym& key, std::deque<int>& out);
  void text(const char* utf8, std::deque<int>& out);

  bool text_blocked_ = false;  // the last key-down was read as a key, or held Ctrl or Alt
};

}  // namespace platform::sdl
