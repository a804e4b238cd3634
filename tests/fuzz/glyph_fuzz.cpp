// The glyph-file reader: any bytes as the glyph file, then every code drawn through
// drawsingle and drawchar on a headless screen; then every code once through the index of
// records per glyph code and once by the pass over every record, which must agree in every
// line drawn, in lng and in the stream's end state, and onto the screen in every pixel
// (a difference aborts).
//
// Input: one byte choosing the adapter and the glyph origin (on the screen, or off it to the
// left and above), then the glyph file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "glyph/glyph.h"
#include "glyph/record_index.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "platform/dos/textfile.h"
#include "glyph/globals.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::quiet_stdout();
  return 0;
}

namespace {

struct Outcome {
  std::vector<bgi::Call> calls;
  unsigned char lng_bytes[sizeof(lang)];
  std::size_t pos;
  bool eof, error;
};

Outcome draw_recorded(std::int16_t kx, std::int16_t ky, std::uint8_t code, bool indexed) {
  Outcome o;
  glyph::use_record_index(indexed);
  bgi::set_recorder(&o.calls);
  std::memset(&lng, 0x5A, sizeof lng);  // so that what a partial read leaves shows
  drawsingle(kx, ky, code);
  bgi::set_recorder(nullptr);
  glyph::use_record_index(true);
  std::memcpy(o.lng_bytes, &lng, sizeof lng);
  o.pos = fp->pos;
  o.eof = dos::feof(fp) != 0;
  o.error = dos::ferror(fp) != 0;
  return o;
}

void expect_index_agrees() {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const auto kx = static_cast<std::int16_t>(code * 3 - 200);
    const auto ky = static_cast<std::int16_t>(90 - code);
    const Outcome a = draw_recorded(kx, ky, c, true), b = draw_recorded(kx, ky, c, false);
    if (a.calls != b.calls || std::memcmp(a.lng_bytes, b.lng_bytes, sizeof a.lng_bytes) != 0 ||
        a.pos != b.pos || a.eof != b.eof || a.error != b.error)
      std::abort();
  }
}

// The picture of every code drawn at one origin, each in its own colour, on a picture
// scrolled by `scrolled` rows, with the index (twice: the second time from kept pixels) and
// without; the three must be the same, and so must the count of changes.
void expect_same_pictures(std::int16_t kx, std::int16_t ky, int scrolled) {
  platform::Screen& screen = platform::screen();
  const auto picture = [&](bool indexed) {
    glyph::use_record_index(indexed);
    bgi::cleardevice();
    screen.framebuffer.scroll_up(scrolled, 0);
    const std::uint64_t before = screen.changes;
    for (int code = 0; code < 256; ++code) {
      bgi::setcolor(1 + code % 15);
      drawsingle(kx, ky, static_cast<std::uint8_t>(code));
    }
    glyph::use_record_index(true);
    return std::pair{screen.framebuffer.linear(), screen.changes - before};
  };
  const auto want = picture(false);
  if (picture(true) != want || picture(true) != want) std::abort();
}

}  // namespace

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
  // 1.3 puts some points just short of a pixel, where the origin's addition rounds up.
  constexpr float scales[] = {1.5f, 0.3f, 7.25f, 1.3f};
  const float kept = size;
  size = scales[head >> 6];
  expect_index_agrees();
  expect_same_pictures(static_cast<std::int16_t>(head * 5 % 640),
                       static_cast<std::int16_t>(head * 3 % 480), head % 200);
  size = kept;

  dos::fclose(fp);
  fp = nullptr;
  bgi::closegraph();
  return 0;
}
