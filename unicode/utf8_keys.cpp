#include "unicode/utf8_keys.h"

#include "unicode/convert.h"

namespace platform {

namespace {

// A run longer than this is converted in pieces, so a huge line of Devanagari with no space
// still streams (a syllable cut at the seam loses nothing but its shaping).
constexpr std::size_t longest_run = 4096;

}  // namespace

void Utf8Keys::put(unsigned char byte, std::string& out) {
  if (mode_ == Mode::bytes) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  using Step = unicode::Utf8Decoder::Step;
  switch (decoder_.put(byte)) {
    case Step::partial:
      return;
    case Step::character:
      if (decoder_.held_size() == 0) {  // ASCII
        flush_run(out);
        out.push_back(static_cast<char>(byte));
      } else {
        end_character(out);
      }
      return;
    case Step::stray:
      malformed(reinterpret_cast<const char*>(&byte), 1, out);
      return;
    case Step::broken:
      malformed(reinterpret_cast<const char*>(decoder_.held()),
                static_cast<std::size_t>(decoder_.held_size()), out);
      put(byte, out);  // this byte starts afresh
      return;
  }
}

void Utf8Keys::end_character(std::string& out) {
  mode_ = Mode::utf8;
  run_.append(reinterpret_cast<const char*>(decoder_.held()),
              static_cast<std::size_t>(decoder_.held_size()));
  if (run_.size() >= longest_run) flush_run(out);
}

void Utf8Keys::flush_run(std::string& out) {
  if (run_.empty()) return;
  ztext::builtin_converter().append_keys(run_, out);
  run_.clear();
}

void Utf8Keys::malformed(const char* bytes, std::size_t count, std::string& out) {
  flush_run(out);
  // Before any UTF-8 was seen this is a file of bytes (the shell's own codes among them).
  if (mode_ == Mode::undecided) mode_ = Mode::bytes;
  out.append(bytes, count);
}

void Utf8Keys::finish(std::string& out) {
  if (decoder_.pending()) {
    malformed(reinterpret_cast<const char*>(decoder_.held()),
              static_cast<std::size_t>(decoder_.held_size()), out);
    decoder_.reset();
  }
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
