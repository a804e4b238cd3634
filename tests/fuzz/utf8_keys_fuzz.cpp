// Text from outside the shell into keys, on any bytes: a stream shown as Hindi (ZHAP, a
// command's output, a name in a listing) and typed text (a paste, a terminal's input).
//
// The stream fed byte by byte gives what the whole text gives, and what it gives fed in
// pieces; text with nothing beyond ASCII
// passes as it is; a stream of well-formed UTF-8 gives the converter's keys for each run
// beyond ASCII. Typed text never yields a control code but Tab and Enter, nor a 0 that would
// start an extended key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "unicode/convert.h"
#include "unicode/typed_text.h"
#include "unicode/utf8_keys.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

// Well-formed UTF-8 (no overlong form, surrogate or code point past U+10FFFF).
bool well_formed(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                  : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    const auto b1 = static_cast<unsigned char>(n > 1 ? s[i + 1] : 0);
    if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F) || (b == 0xF0 && b1 < 0x90) ||
        (b == 0xF4 && b1 > 0x8F))
      return false;
    i += n;
  }
  return true;
}

// What a well-formed text must show: ASCII as it is, each run beyond it converted whole.
std::string expected_keys(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      out += s[i++];
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && static_cast<unsigned char>(s[end]) >= 0x80) ++end;
    out += ztext::builtin_converter().from_unicode(s.substr(i, end - i)).keys;
    i = end;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  platform::Utf8Keys stream;
  std::string streamed;
  for (const char c : text) stream.put(static_cast<unsigned char>(c), streamed);
  stream.finish(streamed);
  require(streamed == platform::display_keys(text));

  // Fed in pieces (of a length the input picks), with the Latin mask, after the same look
  // ahead: the same keys and mask as byte by byte.
  {
    const bool ahead = size > 0 && data[0] % 2;
    platform::Utf8Keys bytewise, piecewise;
    if (ahead) {
      bytewise.look_ahead(text.substr(0, 64), size <= 64);
      piecewise.look_ahead(text.substr(0, 64), size <= 64);
    }
    std::string keys1, mask1, keys2, mask2;
    for (const char c : text) bytewise.put(static_cast<unsigned char>(c), keys1, &mask1);
    bytewise.finish(keys1, &mask1);
    const std::size_t piece = 1 + (size > 1 ? data[1] % 97 : 0);
    for (std::size_t at = 0; at < size; at += piece) piecewise.put(text.substr(at, piece), keys2, &mask2);
    piecewise.finish(keys2, &mask2);
    require(keys1 == keys2 && mask1 == mask2);
  }

  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) require(streamed == text);
  // Runs are converted in pieces past a few thousand bytes; below that, whole.
  if (size < 2048 && well_formed(text)) require(streamed == expected_keys(text));

  const platform::TypedKeys typed = platform::keys_from_text(text);
  for (const char c : typed.keys) {
    const auto k = static_cast<unsigned char>(c);
    require(k != 0 && (k >= 0x20 || k == 9 || k == 13));
  }
  return 0;
}
