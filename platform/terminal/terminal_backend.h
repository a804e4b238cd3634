#pragma once
// The terminal backend: the picture drawn into the terminal the shell runs in (sixel, kitty
// graphics or colour symbols, through libchafa) and keys read from it (libtermkey). The
// terminal is taken over at the first console output or key wait and given back at the
// end. Without a terminal (standard input or output not one), text goes to standard output
// and keys come from standard input as in headless, and graphics do not start.
#include <chafa.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/headless_backend.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_picture.h"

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
  void bell() override;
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
  void write_out(const std::string& bytes);

  int in_, out_;
  State state_ = State::untried;
  std::string error_;
  HeadlessBackend fallback_;
  std::unique_ptr<KeyDecoder> decoder_;
  std::unique_ptr<Painter> painter_;
  std::deque<int> keys_;
  bool hung_up_ = false;                 // the terminal went away: keys read as Escape
  std::size_t dropped_ = 0;              // characters without a key, already reported
  clock::time_point last_input_{};        // when bytes last came (a sequence's wait)
  clock::time_point last_look_{};         // when the input was last looked at
  clock::time_point next_present_{};      // no frame before this while output flows
  std::uint64_t shown_changes_ = ~0ull;
  bool shown_graphics_ = false;
  bool dirty_ = true;
  std::vector<std::uint8_t> text_pixels_;
  std::vector<std::uint8_t> view_pixels_;  // rows of the scrollback view
  std::string frame_;                    // the bytes of one present
};

}  // namespace platform::terminal

namespace platform {
// The terminal backend, for the backend choice.
std::unique_ptr<Backend> make_terminal_backend();
}  // namespace platform
