#pragma once
// The DOS command processor: runs a command line through $COMSPEC and waits for it.

namespace dos {

// -1, with nothing run, when COMSPEC is missing or empty, the line is longer than 123
// characters, or the processor cannot be started; otherwise 0, whatever the command did.
int system(const char* line);

}  // namespace dos
