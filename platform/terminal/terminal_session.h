#pragma once
// The terminal taken over for the picture and given back as it was: its termios, the
// cursor, the normal screen, bracketed paste off, sixel scrolling in its usual state.
//
// Giving it back works from every way out: `leave` at a normal end, and a signal handler
// that writes the same bytes and sets the same termios with async-signal-safe calls only,
// then lets the signal do what it would have done. SIGTERM, SIGHUP and SIGINT get this
// handler only while nobody else handles them (the shell's own stop,
// platform/backend/stop.h, ends the run normally and gives the terminal back through its stop
// hook); crash signals always get it, and it hands them on to whatever handled them before.
#include <atomic>
#include <string>

namespace platform::terminal {

// Raw mode on `in`, `enter_bytes` written to `out`; `leave_bytes` is what undoes them.
// False, with the reason in `why`, when the terminal's modes cannot be read or set.
bool enter(int in, int out, const std::string& enter_bytes, const std::string& leave_bytes,
           std::string& why);
// Gives the terminal back now (idempotent).
void leave();
// The same from a signal handler: async-signal-safe calls only.
void give_back_now();
// The bytes that give the terminal back once more, after it was given back: another thread
// may have been writing a frame meanwhile, whose rest went out after them.
void write_leave_again();
// Raw mode and the entering bytes again after the process was stopped and continued (the
// shell that resumed it set its own modes meanwhile).
void reenter();

// Set by SIGWINCH and SIGCONT; cleared by whoever reads them.
std::atomic<bool>& resized();
std::atomic<bool>& continued();

}  // namespace platform::terminal
