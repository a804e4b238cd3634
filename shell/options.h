#pragma once
// The command line: --help and --version, and nothing else. The shell is set up through its
// environment (the settings, platform/backend/settings.h); the options are read before
// anything starts, so a wrong one ends the run before a window opens or a byte is drawn.
namespace shell {

// -1 when the run goes on; else the exit status the program ends with at once (0 after
// --help or --version, which print to standard output; 2 after a wrong command line, with
// one line on standard error).
int read_options(int argc, char** argv);

}  // namespace shell
