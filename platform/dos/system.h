#pragma once
// The DOS command processor: runs a command line through $COMSPEC and waits for it.
//
// The line runs as `$COMSPEC -c LINE` in the current directory, in a pseudo-terminal of 80
// columns and the console's rows (TERM=dumb, cooked, Ctrl+C interrupts). What it prints goes
// to the console as it comes. With a window, keys typed meanwhile go to the command; headless,
// its standard input is empty. Closing the window stops it.
#include <cstddef>
#include <functional>

namespace dos {

// The shell's line buffer: a line of 1,000 keys, with room to build the command processor's
// line from its words (two spaces before each and after it). DOS's command tail of 123
// characters is not kept: a Linux command line takes far more.
inline constexpr std::size_t line_room = 2048;

// -1, with nothing run, when COMSPEC is missing or empty, the line does not fit the line
// buffer (line_room - 1 characters at most), or the processor cannot be started (fork or exec fails); otherwise 0,
// whatever the command did.
int system(const char* line);

// Tests: every later `system` call goes to `hook` instead; an empty hook runs the real one.
void set_system_hook(std::function<int(const char*)> hook);

}  // namespace dos
