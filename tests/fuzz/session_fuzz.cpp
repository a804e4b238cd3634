// Whole key streams through a headless session: run_shell from the start screen to the end,
// with the keys read from memory, the command processor a recording stand-in and drive C: a
// scratch directory. Every stream must end the run normally (the keys end in Escapes), with
// graphics closed and no file left open.
//
// Input: one byte choosing the adapter, then the keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "commands/commands.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/drives.h"
#include "platform/dos/system.h"
#include "glyph/globals.h"
#include "shell/shell.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string drive;

// The line must be a terminated text that fits the prompt loop's line buffer, which the
// real command processor takes whole.
int stand_in(const char* line) {
  if (std::strlen(line) >= dos::line_room) std::abort();
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::quiet_stdout();
  drive = fuzz_support::temp_dir("session-fuzz");
  // The history the shell keeps goes to a directory of the run's own.
  ::setenv("XDG_STATE_HOME", fuzz_support::temp_dir("session-fuzz-state").c_str(), 1);
  dos::set_system_hook(stand_in);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
  if (length < 1) return 0;
  fuzz_support::empty_dir(drive);
  platform::reset_drives({{'C', drive}}, drive);
  const int keys = fuzz_support::key_file(data + 1, length - 1);
  fuzz_support::power_on(data[0] & 1 ? platform::Adapter::ega : platform::Adapter::vga, keys);

  if (run_shell() != 0) std::abort();
  if (fp != nullptr || fp1 != nullptr || bgi::graphics_initialised()) std::abort();
  ::close(keys);
  return 0;
}
