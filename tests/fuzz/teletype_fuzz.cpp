// The teletype's byte stream: whatever a command prints must leave the text cursor inside
// the window and the picture in the console's two colours, on both screens it draws on.
//
// Input: one byte choosing the adapter and where the stream is cut into two writes (so a
// sequence or a UTF-8 character can straddle them), then the bytes themselves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/bgi/framebuffer.h"
#include "platform/bgi/screen.h"
#include "platform/bgi/teletype.h"

namespace {

void check_cursor(const platform::Teletype& tty, const platform::CellTarget& target) {
  if (tty.column() < 0 || tty.column() >= target.columns() || tty.row() < 0 ||
      tty.row() >= target.rows())
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
  if (length < 1) return 0;
  const std::uint8_t head = data[0];
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const std::size_t n = length - 1;
  const std::size_t cut = n == 0 ? 0 : (head >> 1) % (n + 1);

  static platform::Framebuffer fb;
  const platform::Geometry g =
      platform::geometry(head & 1 ? platform::Adapter::ega : platform::Adapter::vga);
  fb.reset(g.width, g.height);
  platform::GraphicsCells cells(fb);
  cells.set_geometry(g);
  platform::TextGrid grid;

  platform::Teletype on_picture(cells);
  platform::Teletype on_text(grid);
  for (platform::Teletype* tty : {&on_picture, &on_text}) {
    tty->write(bytes, cut);
    tty->write(bytes + cut, n - cut);
  }
  check_cursor(on_picture, cells);
  check_cursor(on_text, grid);

  for (int y = 0; y < fb.height(); ++y) {
    const std::uint8_t* row = fb.row(y);
    for (int x = 0; x < fb.width(); ++x)
      if (row[x] != 0 && row[x] != platform::console_colour) std::abort();
  }
  return 0;
}
