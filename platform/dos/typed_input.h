#pragma once
// What a command's terminal sends for what the user types, clicks and pastes while the
// command runs, as xterm sends it (with its Alt sending Escape first, as readline, nano and
// mc expect): libvterm's keyboard and mouse calls with every modifier, after the few
// changes below that xterm makes where libvterm's own CSI u forms would differ. The
// terminal's modes (application cursor keys, mouse reporting, its SGR form, bracketed
// paste) are libvterm's, set by what the command printed.
#include <vterm.h>

#include "platform/backend/program_input.h"

namespace dos {

// The bytes for `in` go to libvterm's output (the terminal's reply to the command).
void send_typed_input(VTerm* vt, const platform::ProgramInput& in);

// The byte xterm sends for Ctrl with the character `c` (Ctrl+A 1, Ctrl+Space and Ctrl+2
// NUL, Ctrl+[ and Ctrl+3 ESC, Ctrl+/ 31, Ctrl+? and Ctrl+8 DEL...), or -1 where it sends
// the character itself (Ctrl+1, Ctrl+;).
int xterm_control_byte(char32_t c);

}  // namespace dos
