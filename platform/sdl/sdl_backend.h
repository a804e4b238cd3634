#pragma once
// The sdl backend: a real window. It shows the text grid (before initgraph and after
// closegraph) or the framebuffer, and reads the keyboard. The window opens at the first
// console output or key wait; with no display, text goes to standard output and keys come
// from standard input as in headless, and graphics do not start.
#include "platform/sdl/sdl_library.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/headless_backend.h"
#include "platform/backend/scaled_picture.h"
#include "platform/backend/typing.h"
#include "platform/sdl/program_keys.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/stop_waker.h"

namespace platform::sdl {

class SdlBackend final : public Backend {
 public:
  SdlBackend() = default;
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool start_graphics(std::string& why) override;
  void end_graphics() override;
  int wait_key() override;
  int poll_key() override;
  bool closed() const override { return state_ == State::closed; }
  void text_output(const char* data, std::size_t size) override;
  void tick() override;
  void unread(const std::vector<int>& codes) override;
  void bell() override;
  std::size_t pasted_behind() const override { return pasted_behind_; }
  void run_ended() override;
  bool begin_program_input() override;
  void end_program_input() override;
  bool poll_program_input(ProgramInput& in) override;
  void set_program_mouse(bool wanted) override { program_mouse_ = wanted; }

  // Opens the window now if it is not open yet; false when there is none (no display).
  bool open();
  // open() without the report of a failure on standard error.
  bool open_quietly() { return state_ == State::untried ? open_window() : state_ == State::open; }
  // Why open() failed: the SDL error, with a word on DISPLAY when it is not set.
  const std::string& open_error() const { return error_; }

 private:
  enum class State { untried, open, failed, closed };

  bool open_window();               // open() without the report of a failure
  int first_scale_halves() const;   // the window's first scale: the setting, or what fits
  void fit_decorated_window(int halves);  // smaller when its frame would not fit the display
  void pump();                      // every waiting window event handled, keys queued
  void handle(const SDL_Event& e);
  bool needs_present() const;
  bool flashing() const;            // the bell's flash is on
  void present();
  void close_window();
  // True once the X connection has broken; the window then counts as closed, for good.
  bool notice_lost_display();
  void paste(bool primary);  // the clipboard, or the primary selection
  void ring_for_unknown();   // the bell for letters with no key typed since the last time
  // Keys handled by the window itself: Ctrl+Shift+C, Shift+PgUp and Shift+PgDn.
  bool window_key(const SDL_Keysym& key);
  void view_keys(std::size_t before);  // keys_[before..] as typed: the view goes home
  // A point of the window as a line row and x of the text shadow; false off the picture
  // or outside graphics mode.
  bool shadow_point(int wx, int wy, int& x, std::int64_t& line) const;
  void select(const SDL_Event& e);    // a drag of the left button
  // A mouse event for the running command, when it asked for the mouse, Shift is not held
  // (Shift with the mouse selects, as in xterm) and the picture is the live one: true
  // when it was taken.
  bool program_mouse(const SDL_Event& e);
  // A point of the window as the command terminal's cell; false off the picture.
  bool program_cell(int wx, int wy, int& row, int& column) const;
  void typed_for_program();  // the view goes home, as for a typed key
  void draw_text_grid(bool cursor);  // the 80x25 grid into text_pixels_
  void place_text_input(const Placement& at, int width, int height);
  void forget_composition();
  int take_key();  // the front of keys_, noting whether it was pasted
  // The shell's cursor at the typing point, drawn into the window's picture only (never
  // into the framebuffer, so a screenshot shows none).
  void draw_cursor(const Placement& at, int width, int height, SDL_Surface* canvas);

  State state_ = State::untried;
  std::string error_;         // why the window could not open
  SDL_Window* window_ = nullptr;
  StopWaker stop_waker_;      // a stop wakes the wait for events
  KeyMapper mapper_;
  std::deque<int> keys_;      // codes read from events, not yet taken by the shell
  std::size_t paste_waiting_ = 0;  // keys at the front of keys_ that are one paste
  std::size_t pasted_behind_ = 0;  // of the key last taken: its paste's keys still waiting
  HeadlessBackend fallback_;  // text and keys when there is no window

  std::vector<std::uint8_t> text_pixels_;  // the text screen, 640x400 palette indices
  std::uint64_t shown_changes_ = ~0ull;    // screen().changes when last presented
  bool shown_graphics_ = false;
  bool shown_cursor_ = false;
  TypingPoint shown_typing_;               // where the shell's cursor was when last presented
  bool dirty_ = true;                      // the window needs a redraw whatever changed
  std::uint64_t last_present_ = 0;         // SDL_GetTicks64 of the last present
  std::uint64_t present_took_ = 0;         // how many milliseconds it took
  std::uint64_t last_pump_ = 0;
  std::uint64_t flash_until_ = 0;          // SDL_GetTicks64 at which the bell's flash ends
  std::size_t unknown_rung_ = 0;           // mapper_.unknown() when the bell last rang for it
  bool shown_flash_ = false;
  std::vector<std::uint8_t> preedit_saved_;  // the framebuffer under the drawn pre-edit
  bool drawing_preedit_ = false;
  SDL_Rect input_rect_ = {-1, -1, 0, 0};     // last told to SDL_SetTextInputRect
  unsigned long x11_window_ = 0;            // the X window's id; 0 when not on X11
  bool lost_ = false;                      // the display connection broke: no SDL call is safe
  bool selecting_ = false;                 // the left button is down on the picture
  std::vector<std::uint8_t> view_pixels_;  // rows of the view that are not the framebuffer's

  // While a command runs: its terminal's input, and whether it takes the mouse.
  bool program_input_ = false;
  bool program_mouse_ = false;
  ProgramKeys program_keys_;
  std::deque<ProgramInput> program_queue_;
  bool program_buttons_ = false;  // a button pressed went to the command (its drag too)
  int mouse_row_ = -1, mouse_column_ = -1;  // the cell last reported
  std::uint16_t key_mods_ = 0;  // Shift, Ctrl and Alt held, as the last key event left them
};

}  // namespace platform::sdl

namespace platform {
// The window backend, for the backend choice.
std::unique_ptr<Backend> make_sdl_backend();
}  // namespace platform
