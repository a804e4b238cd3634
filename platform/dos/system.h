#pragma once
// The DOS command processor: runs a command line through $COMSPEC and waits for it.
//
// The line runs as `$COMSPEC -c LINE` in the current directory, in a pseudo-terminal of 80
// columns and the console's rows (TERM=dumb, cooked, Ctrl+C interrupts). What it prints goes
// to the console as it comes. With a window, keys typed meanwhile go to the command; headless,
// its standard input is empty. Closing the window stops it.
#include <functional>

namespace dos {

// -1, with nothing run, when COMSPEC is missing or empty, the line is longer than 123
// characters, or the processor cannot be started (fork or exec fails); otherwise 0,
// whatever the command did.
int system(const char* line);

// Tests: every later `system` call goes to `hook` instead; an empty hook runs the real one.
void set_system_hook(std::function<int(const char*)> hook);

}  // namespace dos
