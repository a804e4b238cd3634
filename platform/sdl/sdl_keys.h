#pragma once
// SDL keyboard events turned into the key codes a PC keyboard gives through getch.
//
// Printable ASCII comes from text input, so the keyboard layout, Shift and Caps Lock are
// the system's; everything else (Enter, Escape, Ctrl+letter, arrows, function keys,
// Alt+letter) comes from key-down events, because SDL sends no text for those. One press
// never gives both: text that follows a key-down already read as a key is dropped.
//
// Text that is not ASCII (a Devanagari layout, an input method) becomes the keys that draw
// it, as a paste does. Left Alt held with digits on the number pad gives that byte when Alt
// is released, as the PC's BIOS does; AltGr (the right Alt) with a key types the letters
// that have no key of their own (the altgr column of data/keys.tsv).
#include <SDL.h>

#include <cstddef>
#include <deque>
#include <string_view>

namespace platform::sdl {

// Ctrl+Break (Ctrl with Pause), and Ctrl+C while a file is being shown: a break, no key.
bool is_break(const SDL_Keysym& key, bool displaying);

class KeyMapper {
 public:
  // Appends the codes of one event (none, one, or 0 and a scan code) to `out`.
  // Events other than key-down, key-up and text input are ignored.
  void translate(const SDL_Event& event, std::deque<int>& out);
  // Pasted text, typed key by key; returns how many characters had no key.
  std::size_t paste(std::string_view utf8, std::deque<int>& out);
  // The window lost the keyboard: a half-typed Alt number is forgotten.
  void reset() { alt_number_ = -1; }

 private:
  void key_down(const SDL_Keysym& key, std::deque<int>& out);
  void key_up(const SDL_Keysym& key, std::deque<int>& out);
  void text(const char* utf8, std::deque<int>& out);

  bool text_blocked_ = false;  // the last key-down was read as a key, or held Ctrl or Alt
  int alt_number_ = -1;        // keypad digits typed with left Alt held (mod 256), or -1
};

}  // namespace platform::sdl
