// The glyph-file reader: any bytes as the glyph file, then every code drawn through
// drawsingle and drawchar on a headless screen.
//
// Input: one byte choosing the adapter and the glyph origin (on the screen, or off it to the
// left and above), then the glyph file's bytes.
#include <cstddef>
#include <cstdint>

#include "glyph/glyph.h"
#include "platform/bgi.h"
#include "platform/textfile.h"
#include "shell/globals.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::quiet_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
  if (length < 1) return 0;
  const std::uint8_t head = data[0];
  fuzz_support::start_graphics(head & 1 ? platform::Adapter::ega : platform::Adapter::vga);
  fp = dos::fopen_memory(data + 1, length - 1);

  const std::int16_t kx = head & 2 ? -40 : 300, ky = head & 4 ? -30 : 200;
  for (int code = 0; code < 256; ++code) drawsingle(kx, ky, static_cast<std::uint8_t>(code));

  // drawchar composes vowel signs against the glyph before; walk every code along a line
  // that runs off the right edge.
  std::int16_t x = static_cast<std::int16_t>(head >> 3), y = ky;
  for (int code = 0; code < 256; ++code) drawchar(&x, &y, static_cast<std::uint8_t>(code));
  const unsigned char text[] = "kaiIoOeEuU Feh\\>";
  drawstr(kx, ky, text);

  dos::fclose(fp);
  fp = nullptr;
  bgi::closegraph();
  return 0;
}
