// ZARVIK: a command shell drawn in stroke glyphs. The run itself is in shell/run.cpp.
#include "shell/options.h"
#include "shell/shell.h"
#include "shell/startup.h"

#include "platform/backend/stop.h"

int main(int argc, char** argv) {
  // --help, --version and a wrong command line end here, before anything is set up or drawn.
  if (const int status = shell::read_options(argc, argv); status >= 0) return status;
  platform::start_up();
  // A run ended by a signal went through its whole shutdown; the status still says why.
  return platform::exit_status(run_shell());
}
