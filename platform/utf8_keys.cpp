#include "platform/utf8_keys.h"

#include "tools/zarvik-text/convert.h"

namespace platform {

namespace {

// A run longer than this is converted in pieces, so a huge line of Devanagari with no space
// still streams (a syllable cut at the seam loses nothing but its shaping).
constexpr std::size_t longest_run = 4096;

// Continuation bytes a lead byte asks for, or -1 when it cannot start a character.
int continuation_bytes(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 1;
  if (b >= 0xE0 && b <= 0xEF) return 2;
  if (b >= 0xF0 && b <= 0xF4) return 3;
  return -1;
}

// Whether the second byte may follow the lead byte (no overlong forms, no surrogates, nothing
// above U+10FFFF).
bool second_byte_fits(unsigned char lead, unsigned char b) {
  if ((b & 0xC0) != 0x80) return false;
  if (lead == 0xE0) return b >= 0xA0;
  if (lead == 0xED) return b <= 0x9F;
  if (lead == 0xF0) return b >= 0x90;
  if (lead == 0xF4) return b <= 0x8F;
  return true;
}

}  // namespace

void Utf8Keys::put(unsigned char byte, std::string& out) {
  if (mode_ == Mode::bytes) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  if (needed_ > 0) {
    const bool fits = character_.size() == 1
                          ? second_byte_fits(static_cast<unsigned char>(character_[0]), byte)
                          : (byte & 0xC0) == 0x80;
    if (!fits) {
      malformed(out);
      put(byte, out);  // this byte starts afresh
      return;
    }
    character_.push_back(static_cast<char>(byte));
    if (--needed_ == 0) end_character(out);
    return;
  }
  if (byte < 0x80) {
    flush_run(out);
    out.push_back(static_cast<char>(byte));
    return;
  }
  const int more = continuation_bytes(byte);
  if (more < 0) {
    character_.assign(1, static_cast<char>(byte));
    malformed(out);
    return;
  }
  character_.assign(1, static_cast<char>(byte));
  needed_ = static_cast<std::size_t>(more);
}

void Utf8Keys::end_character(std::string& out) {
  mode_ = Mode::utf8;
  run_ += character_;
  character_.clear();
  if (run_.size() >= longest_run) flush_run(out);
}

void Utf8Keys::flush_run(std::string& out) {
  if (run_.empty()) return;
  out += ztext::builtin_converter().from_unicode(run_).keys;
  run_.clear();
}

void Utf8Keys::malformed(std::string& out) {
  flush_run(out);
  // Before any UTF-8 was seen this is a file of bytes (the shell's own codes among them).
  if (mode_ == Mode::undecided) mode_ = Mode::bytes;
  out += character_;
  character_.clear();
  needed_ = 0;
}

void Utf8Keys::finish(std::string& out) {
  if (!character_.empty()) malformed(out);
  flush_run(out);
}

std::string display_keys(std::string_view text) {
  Utf8Keys keys;
  std::string out;
  for (const char c : text) keys.put(static_cast<unsigned char>(c), out);
  keys.finish(out);
  return out;
}

}  // namespace platform
