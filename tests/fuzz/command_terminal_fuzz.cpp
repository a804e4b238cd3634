// What a command prints, through its terminal (libvterm) onto the graphics screen: whatever
// the bytes, the picture holds only the palette's 16 colours, the console's cursor ends
// inside the window, and the row the output is said to end on is one of the screen's. Keys
// typed meanwhile are read too, and every reply must turn back into keys without a stray
// Escape.
//
// Input: one byte choosing the adapter, where the stream is cut into two writes and
// whether keys come between them; then the bytes the command prints.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/bgi/screen.h"
#include "platform/dos/command_terminal.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::quiet_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
  if (length < 1) return 0;
  const std::uint8_t head = data[0];
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const std::size_t n = length - 1;
  const std::size_t cut = n == 0 ? 0 : (head >> 2) % (n + 1);
  fuzz_support::start_graphics(head & 1 ? platform::Adapter::ega : platform::Adapter::vga);
  platform::Screen& s = platform::screen();
  const int rows = platform::geometry(s.adapter).text_rows;

  int result;
  {
    dos::CommandTerminal terminal;
    terminal.show_cursor(true);
    terminal.write(bytes, cut);
    if (head & 2) {
      // Every key the window can give, typed in the middle of the output.
      for (const int code : {int{'a'}, 13, 8, 9, 27, 3, 0, 72, 0, 80, 0, 59, 0, 134, 0, 45, 200})
        terminal.key(code);
    }
    terminal.write(bytes + cut, n - cut);
    for (const int k : dos::keys_from_terminal(terminal.take_reply()))
      if (k < 0 || k > 255) std::abort();
    result = terminal.finish();
  }
  if (result != dos::CommandTerminal::nothing && (result < -1 || result >= rows)) std::abort();
  const platform::Teletype& tty = s.graphics_tty;
  if (tty.column() < 0 || tty.column() >= platform::text_columns || tty.row() < 0 ||
      tty.row() >= rows)
    std::abort();
  for (int y = 0; y < s.framebuffer.height(); ++y) {
    const std::uint8_t* row = s.framebuffer.row(y);
    for (int x = 0; x < s.framebuffer.width(); ++x)
      if (row[x] > 15) std::abort();
  }
  return 0;
}
