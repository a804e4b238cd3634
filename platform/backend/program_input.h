#pragma once
// What the user types, clicks or pastes while a command runs in the emulated terminal, as
// the command's terminal takes it: keys by name with every modifier, text as the characters
// it is (UTF-8), pastes whole, and the mouse in text cells. The terminal (platform/dos/
// typed_input.h) makes xterm's bytes of them; the shell's own key codes never come in.
#include <cstdint>
#include <string>

#include "platform/backend/pc_keys.h"

namespace platform {

// The keys that are no characters.
enum class ProgramKey : std::uint8_t {
  enter, tab, backspace, escape,
  up, down, left, right, home, end, page_up, page_down, insert, del,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

struct ProgramInput {
  enum class Kind : std::uint8_t {
    key,        // `key` with `mods`
    character,  // `character` typed with Ctrl or Alt (`mods`)
    text,       // `text` as typed (a layout's letters, an input method's commit)
    paste,      // `text` pasted: bracketed when the program asks for it
    mouse_button,  // `button` (1 left, 2 middle, 3 right, 4 and 5 the wheel) `pressed` or not
    mouse_move,    // the pointer is over another cell (with a button held, a drag)
  };
  Kind kind = Kind::text;
  Modifiers mods;
  ProgramKey key = ProgramKey::enter;
  char32_t character = 0;
  std::string text;
  int row = 0, column = 0;  // the mouse's cell, from 0 at the top left
  int button = 0;
  bool pressed = false;
};

}  // namespace platform
