#include "unicode/utf8.h"

namespace unicode {

namespace {

// Continuation bytes a lead byte asks for, or -1 when it cannot start a character.
int continuation_bytes(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 1;
  if (b >= 0xE0 && b <= 0xEF) return 2;
  if (b >= 0xF0 && b <= 0xF4) return 3;
  return -1;
}

// Whether `b` may follow `lead` as its second byte (this is where overlong forms, surrogates
// and what lies above U+10FFFF show).
bool second_byte_fits(unsigned char lead, unsigned char b) {
  if ((b & 0xC0) != 0x80) return false;
  if (lead == 0xE0) return b >= 0xA0;
  if (lead == 0xED) return b <= 0x9F;
  if (lead == 0xF0) return b >= 0x90;
  if (lead == 0xF4) return b <= 0x8F;
  return true;
}

}  // namespace

Utf8Decoder::Step Utf8Decoder::put_beyond_ascii(unsigned char b) {
  if (needed_ > 0) {
    const bool fits = count_ == 1 ? second_byte_fits(held_[0], b) : (b & 0xC0) == 0x80;
    if (!fits) {
      needed_ = 0;
      return Step::broken;  // count_ still says how many bytes are refused
    }
    held_[count_++] = b;
    code_ = (code_ << 6) | (b & 0x3Fu);
    if (--needed_ > 0) return Step::partial;
    return Step::character;
  }
  count_ = 0;
  if (b < 0x80) {
    code_ = b;
    return Step::character;
  }
  const int more = continuation_bytes(b);
  if (more < 0) return Step::stray;
  held_[0] = b;
  count_ = 1;
  needed_ = more;
  code_ = b & (more == 1 ? 0x1Fu : more == 2 ? 0x0Fu : 0x07u);
  return Step::partial;
}

}  // namespace unicode
