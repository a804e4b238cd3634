#pragma once
// Ending the run early, and breaking off a display.
//
// SIGTERM, SIGHUP, SIGINT or the window's close ask the shell to stop. Nothing is cut off
// in the middle: from then on every key wait reads Escape, the loops that can run long (a
// file being shown, a glyph scan, a command being run) look at stop_requested() and end,
// and the run goes through its normal shutdown, so a file being written is saved and the
// screen is restored. The exit status then says which signal it was.
//
// A backend that waits in poll() adds stop_descriptor() to what it waits for; one that must
// act inside the signal handler itself (a terminal's mode) sets a stop hook.
namespace platform {

// Installs the handlers of SIGTERM, SIGHUP and SIGINT (no SA_RESTART, so a blocking call
// returns EINTR). Once, at start-up; the run's children get the default actions back.
void catch_stop_signals();

// True once a stop was asked for. One relaxed atomic load: cheap enough for every glyph.
bool stop_requested();

// The signal that asked for the stop, or 0 when none did (the window was closed).
int stop_signal();

// Asks for a stop without a signal: the window was closed.
void request_stop();
// Asks for a stop that ends the run as a hangup would (status 129): the window's display went
// away under it, as a terminal hangs up when its line drops.
void request_hangup();

// A descriptor that is readable once a stop has been asked for, for poll() beside input;
// -1 until catch_stop_signals.
int stop_descriptor();

// Runs inside the signal handler after the flag is set: async-signal-safe calls only.
// One hook; null removes it.
using StopHook = void (*)(int signal);
void set_stop_hook(StopHook hook);

// The exit status of a run whose own status was `status`: 128 + the signal when a signal
// stopped it, else `status` (a closed window ends normally).
int exit_status(int status);

// Ctrl+Break: breaks off the display under way (ZHAP, FEH) and interrupts a running
// command; the shell goes back to the prompt. A break not taken by the next key wait
// belongs to nothing and is forgotten there.
void request_break();
bool break_requested();
void clear_break();

// Set while ZHAP or FEH shows a file: Ctrl+C then breaks off the display as Ctrl+Break
// does, instead of being a key.
class DisplayScope {
 public:
  DisplayScope();
  ~DisplayScope();
  DisplayScope(const DisplayScope&) = delete;
  DisplayScope& operator=(const DisplayScope&) = delete;
};
bool displaying();

}  // namespace platform
