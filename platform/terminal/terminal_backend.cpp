#include "platform/terminal/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>

#include "platform/bgi/screen.h"
#include "platform/backend/queued_keys.h"
#include "platform/backend/settings.h"
#include "platform/backend/stop.h"
#include "platform/terminal/terminal_libraries.h"
#include "platform/terminal/terminal_session.h"
#include "platform/bgi/text_picture.h"

extern char** environ;

namespace platform {

std::unique_ptr<Backend> make_terminal_backend() {
  return std::make_unique<terminal::TerminalBackend>();
}

}  // namespace platform

namespace platform::terminal {

namespace {

constexpr auto frame_interval = std::chrono::milliseconds(33);  // while output flows
constexpr auto input_interval = std::chrono::milliseconds(16);  // keys looked at while drawing

// A stop (SIGTERM, SIGHUP, SIGINT) gives the terminal back at once, inside the signal
// handler, however long the run then takes to end; nothing is drawn after it.
void give_back_on_stop(int) { give_back_now(); }

// The mode the settings ask for, or the best the terminal has by chafa's detection: its
// pictures where it shows them, else the screen's text in its own font, which reads at any
// size where symbols do not.
Mode choose_mode(ChafaTermInfo* detected) {
  switch (settings().terminal) {
    case TerminalGraphics::text: return Mode::text;
    case TerminalGraphics::sixel: return Mode::sixel;
    case TerminalGraphics::kitty: return Mode::kitty;
    case TerminalGraphics::symbols: return Mode::symbols;
    case TerminalGraphics::detect: break;
  }
  if (chafa_term_info_have_seq(detected, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    return Mode::kitty;
  if (chafa_term_info_have_seq(detected, CHAFA_TERM_SEQ_BEGIN_SIXELS)) return Mode::sixel;
  return Mode::text;
}

}  // namespace

TerminalBackend::TerminalBackend(int in, int out) : in_(in), out_(out), fallback_(in) {}

TerminalBackend::~TerminalBackend() {
  if (state_ != State::open) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  drawer_.join();
  set_stop_hook(nullptr);
  leave();
}

bool TerminalBackend::open() {
  if (state_ != State::untried) return state_ == State::open;
  state_ = State::failed;
  const bool opened = take_terminal();
  // Said at once, before the banner, as the window says it has no display. The run goes on
  // as the PC's would, to the graphics error.
  if (!opened)
    std::fprintf(stderr, "zarvik: no terminal to draw in (%s); ZARVIK_VIDEO=headless runs without one\n",
                 error_.c_str());
  return opened;
}

bool TerminalBackend::take_terminal() {
  if (!::isatty(in_)) {
    error_ = "standard input is not a terminal";
    return false;
  }
  if (!::isatty(out_)) {
    error_ = "standard output is not a terminal";
    return false;
  }
  if (!load_terminal_libraries(error_)) return false;
  ChafaTermDb* db = chafa_term_db_get_default();
  ChafaTermInfo* info = chafa_term_db_detect(db, environ);
  const Mode mode = choose_mode(info);
  // A mode forced by the settings may be one the terminal's entry does not list.
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(db);
  chafa_term_info_supplement(info, fallback);
  chafa_term_info_unref(fallback);
  const char* term = std::getenv("TERM");
  const Capabilities caps = detect_capabilities(out_);
  if (mode == Mode::text) {
    text_painter_ = std::make_unique<TextPainter>(caps);
  } else {
    painter_ = std::make_unique<Painter>(mode, info, caps);
    painter_->set_zoom(settings().terminal_zoom);
  }
  chafa_term_info_unref(info);

  // The alternate screen, no cursor, pastes marked; sixel images at the cursor, scrolling
  // as usual (the picture never reaches the last row, so nothing scrolls).
  // The terminal's title is kept on its stack, for the one the end of the run shows.
  std::string enter_bytes = "\033[?1049h\033[?25l\033[?2004h\033[22;0t";
  // Giving back: end whatever string sequence a signal cut short, then undo each of them.
  std::string leave_bytes = "\033\\\033[0m\033[23;0t";
  if (mode == Mode::sixel) {
    enter_bytes += "\033[?80l";
    leave_bytes += "\033[?80l";
  }
  if (mode == Mode::kitty) leave_bytes += "\033_Ga=d,d=A\033\\";
  // Text never wraps into the next row, whatever width the terminal gives a character.
  if (mode == Mode::text) {
    enter_bytes += "\033[?7l";
    leave_bytes += "\033[?7h";
  }
  leave_bytes += "\033[?2004l\033[?25h\033[?1049l";
  // Without an alternate screen (the Linux console, a VT100) the picture would stay on the
  // terminal's own: it is cleared instead, the cursor at the top.
  if (!caps.alternate_screen) leave_bytes += "\033[H\033[2J";
  if (!enter(in_, out_, enter_bytes, leave_bytes, error_)) return false;

  set_stop_hook(give_back_on_stop);
  decoder_ = std::make_unique<KeyDecoder>(term);
  if (painter_) painter_->resize(size());
  else text_painter_->resize(size());
  resized() = false;
  state_ = State::open;
  dirty_ = true;
  next_present_ = clock::now();
  // The drawing thread takes no signal but the faults it may cause itself: the others
  // (a stop, a new size, a child's end) wake the shell's own waits.
  sigset_t all, old;
  sigfillset(&all);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&all, sig);
  ::pthread_sigmask(SIG_BLOCK, &all, &old);
  drawer_ = std::thread([this] { draw_loop(); });
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return true;
}

TermSize TerminalBackend::size() const {
  TermSize s;
  winsize w = {};
  if (::ioctl(out_, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 && w.ws_row > 0) {
    s.columns = w.ws_col;
    s.rows = w.ws_row;
    s.pixel_width = w.ws_xpixel;
    s.pixel_height = w.ws_ypixel;
  }
  return s;
}

bool TerminalBackend::start_graphics(std::string& why) {
  if (!open()) {
    why = "no terminal, " + error_;
    return false;
  }
  dirty_ = true;
  return true;
}

void TerminalBackend::end_graphics() { dirty_ = true; }

void TerminalBackend::text_output(const char* data, std::size_t size) {
  if (!open()) fallback_.text_output(data, size);
  // On the terminal the text screen, which the console has already written, is the picture.
}

void TerminalBackend::check_signals() {
  const bool again = continued().exchange(false);
  if (!again && !resized().exchange(false)) return;
  if (again) {
    wait_drawn();  // the modes and screen are taken again between frames
    reenter();
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    new_size_ = true;
    next_size_ = size();
  }
  dirty_ = true;
}

void TerminalBackend::read_input(int timeout_ms) {
  last_look_ = clock::now();
  // The wait ends for a key or for a stop, whichever comes first.
  pollfd p[2] = {{in_, POLLIN, 0}, {stop_descriptor(), POLLIN, 0}};
  const int r = ::poll(p, 2, timeout_ms);
  if (r < 0 || stop_requested()) return;  // a signal: the caller looks at it
  if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
    if (decoder_->pending() && clock::now() - last_input_ >= decoder_->wait()) {
      decoder_->flush(keys_);
      report_dropped();
    }
    return;
  }
  char buffer[4096];
  const ssize_t n = ::read(in_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // The terminal hung up: what was typed is given, then Escape for ever, so the run
    // ends as when the window is closed.
    decoder_->flush(keys_);
    hang_up();
    return;
  }
  last_input_ = clock::now();
  const std::size_t before = keys_.size();
  decoder_->feed(buffer, static_cast<std::size_t>(n), keys_);
  report_dropped();
  if (take_view_keys(keys_, before)) dirty_ = true;
  // While a file is shown, Ctrl+C breaks the display off instead of being a key, as in
  // the window (the terminal sends no Ctrl+Break).
  if (displaying()) {
    for (std::size_t i = before; i < keys_.size();) {
      const bool extended = keys_[i] == 0 && i + 1 < keys_.size();
      if (!extended && keys_[i] == 3) {
        request_break();
        keys_.erase(keys_.begin() + static_cast<long>(i));
      } else {
        i += extended ? 2 : 1;
      }
    }
  }
  // A paste that came alone into an empty queue (or behind another paste) is counted, so
  // that the prompt can take it whole; anything else with it is taken as typed.
  const std::size_t pasted = decoder_->take_pasted();
  if (pasted > 0 && keys_.size() == before + pasted && before == paste_waiting_)
    paste_waiting_ += pasted;
}

int TerminalBackend::take_key() { return take_front_key(keys_, paste_waiting_, pasted_behind_); }

void TerminalBackend::hang_up() {
  hung_up_ = true;
  // Whatever runs now ends as it would on a signal (the kernel's SIGHUP may come too).
  request_stop();
}

void TerminalBackend::report_dropped() {
  // Standard error on the same terminal would be written over the picture.
  const bool to_stderr = !::isatty(2);
  if (const std::size_t now = decoder_->dropped(); now != dropped_) {
    const std::size_t count = now - dropped_;
    dropped_ = now;
    if (to_stderr)
      std::fprintf(stderr, "zarvik: %zu typed or pasted character%s with no key left out\n",
                   count, count == 1 ? "" : "s");
  }
  // A letter with no key went in as '?': the bell says so at once.
  if (const std::size_t now = decoder_->unknown(); now != unknown_) {
    const std::size_t count = now - unknown_;
    unknown_ = now;
    if (to_stderr)
      std::fprintf(stderr, "zarvik: %zu character%s with no key typed as '?'\n", count,
                   count == 1 ? "" : "s");
    bell();
  }
}

// The terminal's own bell, audible or a flash as its user has it.
void TerminalBackend::bell() {
  if (state_ == State::open && !hung_up_) send("\a");
}

bool TerminalBackend::begin_program_input() {
  if (state_ != State::open || !decoder_) return false;
  program_queue_.clear();
  decoder_->set_program(&program_queue_);
  return true;
}

void TerminalBackend::end_program_input() {
  if (decoder_) decoder_->set_program(nullptr);
  program_queue_.clear();
}

bool TerminalBackend::poll_program_input(ProgramInput& in) {
  if (state_ != State::open) return false;
  if (program_queue_.empty() && !hung_up_) {
    read_input(0);  // a lone Escape too, once the wait for the rest of a sequence is over
    tick();
  }
  if (program_queue_.empty()) return false;
  in = std::move(program_queue_.front());
  program_queue_.pop_front();
  return true;
}

void TerminalBackend::unread(const std::vector<int>& codes) {
  keys_.insert(keys_.begin(), codes.begin(), codes.end());
  paste_waiting_ = 0;  // keys put back in front: what follows is taken as typed
}

int TerminalBackend::wait_key() {
  if (!open()) return fallback_.wait_key();
  for (;;) {
    check_signals();
    if (!keys_.empty()) {
      // Typed ahead: show the picture now and then, not once per key.
      if (!hung_up_ && needs_present() && clock::now() >= next_present_)
        present();
      return take_key();
    }
    // Hung up or stopping: Escape again and again.
    if (hung_up_ || stop_requested()) return 27;
    if (needs_present()) present();
    int timeout = -1;
    if (decoder_->pending()) {
      const auto left = decoder_->wait() - (clock::now() - last_input_);
      timeout = static_cast<int>(
          std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
    }
    read_input(timeout);
  }
}

int TerminalBackend::poll_key() {
  if (state_ != State::open) return -1;
  if (keys_.empty() && !hung_up_) {
    read_input(0);
    tick();
  }
  if (keys_.empty()) return -1;
  return take_key();
}

void TerminalBackend::tick() {
  if (state_ != State::open || hung_up_) return;
  check_signals();
  const clock::time_point now = clock::now();
  // Keys are looked at while the shell draws, so that Ctrl+C can break a display off.
  if (now - last_look_ >= input_interval) read_input(0);
  if (now >= next_present_ && needs_present()) present();
}

bool TerminalBackend::needs_present() const {
  const Screen& s = screen();
  if (text_painter_) {
    // The terminal's cursor stands where the shell types, which may move with nothing drawn.
    const TypingPoint& t = typing_point();
    if (t.set != shown_typing_.set || t.x != shown_typing_.x || t.y != shown_typing_.y) return true;
  }
  return dirty_ || s.changes != shown_changes_ || s.graphics != shown_graphics_;
}

void TerminalBackend::present() {
  if (stop_requested()) return;  // the terminal is given back, or about to be
  const Screen& s = screen();
  shown_changes_ = s.changes;
  shown_graphics_ = s.graphics;
  shown_typing_ = typing_point();
  dirty_ = false;
  if (text_painter_) {
    make_text_frame(s, text_frame_);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      // The newest over any the drawing thread has not taken yet.
      next_text_.cells.swap(text_frame_.cells);
      next_text_.columns = text_frame_.columns;
      next_text_.rows = text_frame_.rows;
      next_text_.cursor = text_frame_.cursor;
      next_text_.cursor_column = text_frame_.cursor_column;
      next_text_.cursor_row = text_frame_.cursor_row;
      have_frame_ = true;
    }
    wake_.notify_one();
    next_present_ = clock::now() + frame_interval;
    return;
  }

  const std::uint8_t* pixels = nullptr;
  int width, height;
  const bool graphics = s.graphics && s.framebuffer.width() > 0;
  if (graphics) {
    width = s.framebuffer.width();
    height = s.framebuffer.height();
    // Scrolled back, the rows at the top are the scrollback's.
    view_rows(s.framebuffer, s.memory.scrollback, s.memory.view_back, s.memory.shadow,
              screen().memory.live_selection(), view_pixels_, view_);
  } else {
    // The cursor does not blink here: a blink would send a frame twice a second.
    draw_text_picture(s, true, text_pixels_);
    width = text_picture_width;
    height = text_picture_height;
    pixels = text_pixels_.data();
  }
  {
    // A copy for the drawing thread, over any it has not taken yet: it draws the newest.
    const std::lock_guard<std::mutex> lock(mutex_);
    next_.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      std::memcpy(&next_[static_cast<std::size_t>(y) * width],
                  graphics ? view_[y] : pixels + static_cast<std::size_t>(y) * width,
                  static_cast<std::size_t>(width));
    next_width_ = width;
    next_height_ = height;
    have_frame_ = true;
  }
  wake_.notify_one();
  next_present_ = clock::now() + frame_interval;
}

// The picture stays; the terminal's title says the run is over, and so does its last row
// where the picture never reaches it (a kitty image may take every row).
void TerminalBackend::run_ended() {
  if (state_ != State::open || hung_up_) return;
  const char* const message = "ZARVIK \u2014 press a key to close";
  std::string bytes = std::string("\033]2;") + message + "\007";
  if (painter_ && painter_->mode() != Mode::kitty) {
    bytes += "\0337\033[" + std::to_string(size().rows) + ";1H\033[0;7m " + message +
             " \033[0m\0338";
  }
  send(bytes);
}

void TerminalBackend::send(const std::string& bytes) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    next_bytes_ += bytes;
  }
  wake_.notify_one();
}

void TerminalBackend::wait_drawn() {
  std::unique_lock<std::mutex> lock(mutex_);
  drawn_.wait(lock, [this] {
    return quit_ || (!drawing_ && !have_frame_ && next_bytes_.empty() && !new_size_);
  });
}

void TerminalBackend::draw_loop() {
  std::vector<const std::uint8_t*> rows;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || have_frame_ || new_size_ || !next_bytes_.empty(); });
    if (quit_) break;
    drawing_ = true;
    frame_.swap(next_bytes_);
    next_bytes_.clear();
    const bool resize = new_size_;
    const TermSize size = next_size_;
    new_size_ = false;
    const bool draw = have_frame_;
    have_frame_ = false;
    const int width = next_width_, height = next_height_;
    if (draw && text_painter_) std::swap(drawing_text_, next_text_);
    else if (draw) drawing_picture_.swap(next_);
    lock.unlock();

    if (resize && painter_) painter_->resize(size);
    if (resize && text_painter_) text_painter_->resize(size);
    if (draw && text_painter_) {
      text_painter_->paint(drawing_text_, frame_);
    } else if (draw) {
      rows.resize(static_cast<std::size_t>(height));
      for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = &drawing_picture_[static_cast<std::size_t>(y) * width];
      painter_->paint(rows.data(), width, height, frame_);
    }
    write_out(frame_);
    // A stop gives the terminal back from its signal handler at once, perhaps while a piece
    // of this frame was being written: that piece may have gone out after the bytes that
    // end a sixel or kitty string and leave the alternate screen, so they go again.
    if (stop_requested() && !frame_.empty()) write_leave_again();
    frame_.clear();

    lock.lock();
    drawing_ = false;
    drawn_.notify_all();
  }
  drawing_ = false;
  drawn_.notify_all();
}

void TerminalBackend::write_out(const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0 && !hung_up_ && !stop_requested()) {
    // In pieces, so that a stop is seen between them.
    const ssize_t n = ::write(out_, p, std::min<std::size_t>(left, 16384));
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      if (stop_requested()) return;  // the frame is dropped: the run is ending
    } else if (n < 0 && errno == EAGAIN) {
      pollfd w = {out_, POLLOUT, 0};
      ::poll(&w, 1, 100);
    } else {
      hang_up();  // the terminal is gone
    }
  }
}

}  // namespace platform::terminal
