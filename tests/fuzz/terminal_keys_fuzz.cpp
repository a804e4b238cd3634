// The terminal's key decoding (libtermkey behind the screen of unknown sequences) on any
// bytes, in reads of any size with the wait for the rest of a sequence over at any point.
//
// Input: one byte choosing the terminal, then pieces: a byte n (its low 6 bits the length,
// its top bit: the wait ends after the piece), then n bytes. Whatever the bytes, the codes
// are PC keys: 1..255, or 0 with the scan code after it, or one of the scrollback view's
// keys (Shift+PgUp, Shift+PgDn).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "platform/backend/pc_keys.h"
#include "platform/terminal/terminal_keys.h"

namespace {

const char* const terms[] = {"xterm-256color", "xterm", "vt220", "rxvt", "xterm-kitty",
                             "linux", "screen", "dumb"};

void require(bool ok) {
  if (!ok) std::abort();
}

void check(const std::deque<int>& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == platform::view_back_key || out[i] == platform::view_forward_key) continue;
    require(out[i] >= 0 && out[i] <= 255);
    if (out[i] == 0) require(++i < out.size() && out[i] > 0 && out[i] <= 255);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  platform::terminal::KeyDecoder decoder(terms[data[0] % (sizeof terms / sizeof terms[0])]);
  std::deque<int> out;
  for (std::size_t i = 1; i < size;) {
    const std::uint8_t head = data[i++];
    const std::size_t n = std::min<std::size_t>(head & 0x3F, size - i);
    decoder.feed(reinterpret_cast<const char*>(data + i), n, out);
    i += n;
    if (head & 0x80) decoder.flush(out);
  }
  decoder.flush(out);
  require(!decoder.pending());
  check(out);
  return 0;
}
