// ZARVIK: a command shell drawn in stroke glyphs. The run itself is in shell/run.cpp.
#include "shell/shell.h"
#include "shell/startup.h"

#include "platform/backend/stop.h"

int main() {
  platform::start_up();
  // A run ended by a signal went through its whole shutdown; the status still says why.
  return platform::exit_status(run_shell());
}
