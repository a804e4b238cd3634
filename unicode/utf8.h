#pragma once
// The one UTF-8 decoder: every stream of bytes from outside (a command's output, a listing,
// a file shown as Hindi, text to convert) is read through it, a byte at a time, so that all
// of them agree on what is a character and what is a stray byte.
//
// Only well-formed UTF-8 is taken: no overlong forms, no surrogates, nothing above U+10FFFF;
// a sequence is refused at the first byte that cannot continue it.
#include <cstdint>

namespace unicode {

class Utf8Decoder {
 public:
  enum class Step {
    partial,    // inside a character: more bytes to come
    character,  // code() is a whole character
    stray,      // the byte cannot start a character (and nothing was held)
    broken,     // the bytes held (held(), held_size()) are no character; the byte just given
                // was not taken and must be given again: it may start or be a character
  };

  Step put(unsigned char b) {
    if (needed_ == 0 && b < 0x80) [[likely]] {  // ASCII, by far the most of any text
      count_ = 0;
      code_ = b;
      return Step::character;
    }
    return put_beyond_ascii(b);
  }

  char32_t code() const { return code_; }
  // The bytes of the character begun so far (after `broken`: the refused ones).
  const unsigned char* held() const { return held_; }
  int held_size() const { return count_; }
  // A character begun and not finished (at the end of a stream its bytes are no character).
  bool pending() const { return needed_ > 0; }
  // Forgets a character begun; the next byte starts afresh.
  void reset() { needed_ = 0; count_ = 0; }

 private:
  Step put_beyond_ascii(unsigned char b);
  unsigned char held_[4] = {};
  int count_ = 0;   // bytes in held_
  int needed_ = 0;  // continuation bytes still to come
  char32_t code_ = 0;
};

}  // namespace unicode
