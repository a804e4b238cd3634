#pragma once
// Text that reaches the shell from outside the keyboard's own keys (a paste, a desktop's
// Devanagari layout or input method, a terminal's UTF-8 input) turned into the key codes
// that draw it, through the one key table and the conversion of `zarvik-text from-unicode`.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct TypedKeys {
  std::string keys;         // key codes, to be typed one by one
  std::size_t unknown = 0;  // characters with no key, each typed as the placeholder '?'
  std::size_t dropped = 0;  // control codes other than Tab and the line ends, left out
};

// ASCII stays as it is; Devanagari becomes its keys; every line end (CR LF, LF or CR) becomes
// Enter (13). A character with no key is typed as the converter writes it, the placeholder
// '?', and counted, so that what was lost shows where it was (the caller rings the bell).
// Every other control code is left out and counted, because a pasted Escape or 0 would end
// or cut what is being typed.
TypedKeys keys_from_text(std::string_view utf8);

}  // namespace platform
