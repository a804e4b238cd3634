// ZARVIK: a command shell drawn in stroke glyphs. The run itself is in shell/run.cpp.
#include "shell/shell.h"
#include "shell/startup.h"

int main() {
  platform::start_up();
  return run_shell();
}
