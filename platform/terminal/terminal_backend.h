#pragma once
// The terminal backend: the screen drawn into the terminal the shell runs in (as text in
// its own cells, or a picture: sixel, kitty graphics or colour symbols, through libchafa)
// and keys read from it (libtermkey). The
// terminal is taken over at the first console output or key wait and given back at the
// end. Frames are made and written on a thread of their own, so that the shell never waits
// for the terminal: it hands over a copy of the picture, and the thread draws the newest it
// was given once the one before is out. Without a terminal (standard input or output not one), text goes to standard output
// and keys come from standard input as in headless, and graphics do not start.
#include <chafa.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/headless_backend.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/backend/typing.h"
#include "platform/terminal/terminal_picture.h"
#include "platform/terminal/text_frame.h"
#include "platform/terminal/text_painter.h"

namespace platform::terminal {

class TerminalBackend final : public Backend {
 public:
  TerminalBackend(int in = 0, int out = 1);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  bool start_graphics(std::string& why) override;
  void end_graphics() override;
  int wait_key() override;
  int poll_key() override;
  bool closed() const override { return hung_up_; }
  void unread(const std::vector<int>& codes) override;
  bool begin_program_input() override;
  void end_program_input() override;
  bool poll_program_input(ProgramInput& in) override;
  void bell() override;
  void run_ended() override;
  std::size_t pasted_behind() const override { return pasted_behind_; }
  void text_output(const char* data, std::size_t size) override;
  void tick() override;

  // Takes the terminal over now if that was not tried yet; false when there is none.
  bool open();
  const std::string& open_error() const { return error_; }

 private:
  enum class State { untried, open, failed };
  using clock = std::chrono::steady_clock;

  bool take_terminal();  // open() without the report of a failure
  void read_input(int timeout_ms);
  void report_dropped();
  void hang_up();
  void check_signals();
  TermSize size() const;
  bool needs_present() const;
  void present();
  // To the terminal through the drawing thread, after what it was given before.
  void send(const std::string& bytes);
  // Until the drawing thread has written all it was given.
  void wait_drawn();
  void draw_loop();  // the drawing thread
  void write_out(const std::string& bytes);

  int in_, out_;
  State state_ = State::untried;
  std::string error_;
  HeadlessBackend fallback_;
  std::unique_ptr<KeyDecoder> decoder_;
  std::unique_ptr<Painter> painter_;           // a picture, or
  std::unique_ptr<TextPainter> text_painter_;  // the screen's text
  std::deque<int> keys_;
  std::size_t paste_waiting_ = 0;  // keys at the front of keys_ that are one paste
  std::size_t pasted_behind_ = 0;  // of the key last taken: its paste's keys still waiting
  int take_key();                  // the front of keys_, noting whether it was pasted
  std::deque<ProgramInput> program_queue_;  // while a command runs: its terminal's input
  std::atomic<bool> hung_up_{false};     // the terminal went away: keys read as Escape
  std::size_t dropped_ = 0;              // control characters left out, already reported
  std::size_t unknown_ = 0;              // letters with no key typed as '?', already rung for
  clock::time_point last_input_{};        // when bytes last came (a sequence's wait)
  clock::time_point last_look_{};         // when the input was last looked at
  clock::time_point next_present_{};      // no frame before this while output flows
  std::uint64_t shown_changes_ = ~0ull;
  bool shown_graphics_ = false;
  bool dirty_ = true;
  std::vector<std::uint8_t> text_pixels_;
  std::vector<std::uint8_t> view_pixels_;       // rows of the scrollback view
  std::vector<const std::uint8_t*> view_;        // the rows shown, top to bottom
  TextFrame text_frame_;                         // the text shown, being made
  TypingPoint shown_typing_;                     // where the cursor was when last shown

  // Handed to the drawing thread, under `mutex_`.
  std::thread drawer_;
  std::mutex mutex_;
  std::condition_variable wake_;        // something to draw, or the end
  std::condition_variable drawn_;       // the thread has nothing left to write
  bool quit_ = false;
  bool drawing_ = false;                // the thread is making or writing a frame
  bool have_frame_ = false;             // `next_` holds a picture not drawn yet
  bool new_size_ = false;               // `next_size_` is the terminal's new size
  TermSize next_size_;
  std::vector<std::uint8_t> next_;      // the newest picture, `next_width_` x `next_height_`
  TextFrame next_text_;                 // or the newest text
  int next_width_ = 0, next_height_ = 0;
  std::string next_bytes_;              // bytes to write before the next frame (the bell)
  // The drawing thread's own.
  std::vector<std::uint8_t> drawing_picture_;
  TextFrame drawing_text_;
  std::string frame_;                    // the bytes of one frame
};

}  // namespace platform::terminal

namespace platform {
// The terminal backend, for the backend choice.
std::unique_ptr<Backend> make_terminal_backend();
}  // namespace platform
