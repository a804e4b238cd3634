#pragma once
// The stand-in PC's power-on: settings, the command processor's variable, the drives and
// the backend. Called by main before the shell's own code runs.
namespace platform {
void start_up();
}
