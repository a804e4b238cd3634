// What a command prints, through its terminal (libvterm) onto the graphics screen: whatever
// the bytes, the picture holds only the palette's 16 colours, the console's cursor ends
// inside the window, and the row the output is said to end on is one of the screen's. Keys
// typed meanwhile are read too, and every reply must turn back into keys without a stray
// Escape.
//
// Input: one byte choosing the adapter, where the stream is cut into two writes and
// whether keys come between them; then the bytes the command prints.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bgi/screen.h"
#include "platform/dos/command_terminal.h"
#include "platform/dos/vterm_library.h"
#include "tests/fuzz/fuzz_support.h"

// libvterm is loaded at once, so its coverage counts from the first input; when the fuzz
// test names the sanitizer build of it (ZARVIK_FUZZ_VTERM), that must be the one loaded.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::quiet_stdout();
  std::string why;
  if (!dos::load_vterm(why)) {
    std::fprintf(stderr, "command_terminal_fuzz: %s\n", why.c_str());
    std::abort();
  }
  if (const char* wanted = std::getenv("ZARVIK_FUZZ_VTERM")) {
    Dl_info info = {};
    char real_wanted[PATH_MAX], real_loaded[PATH_MAX];
    if (!::dladdr(reinterpret_cast<void*>(::zarvik_vterm_new), &info) || !info.dli_fname ||
        !::realpath(wanted, real_wanted) || !::realpath(info.dli_fname, real_loaded) ||
        std::strcmp(real_wanted, real_loaded) != 0) {
      std::fprintf(stderr, "command_terminal_fuzz: libvterm is %s, not %s\n",
                   info.dli_fname ? info.dli_fname : "(unknown)", wanted);
      std::abort();
    }
  }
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
      // A paste of the output's bytes, and clicks and the wheel in the corner cells, with
      // whatever modes the output set so far.
      platform::ProgramInput in;
      in.kind = platform::ProgramInput::Kind::paste;
      in.text.assign(bytes, cut);
      terminal.input(in);
      in.kind = platform::ProgramInput::Kind::mouse_button;
      for (const int button : {1, 3, 4, 5}) {
        in.button = button;
        in.row = button == 1 ? 0 : rows - 1;
        in.column = button == 1 ? 0 : platform::text_columns - 1;
        in.pressed = true;
        terminal.input(in);
        in.pressed = false;
        terminal.input(in);
      }
    }
    terminal.write(bytes + cut, n - cut);
    // Without keys typed, what the terminal sends is answers only, and none of them may
    // read as a key.
    const std::vector<int> keys = dos::keys_from_terminal(terminal.take_reply());
    if (!(head & 2) && !keys.empty()) std::abort();
    for (const int k : keys)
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
