#include "platform/sdl/sdl_backend.h"

#include <SDL_syswm.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/bgi/palette.h"
#include "platform/bgi/screen.h"
#include "platform/backend/queued_keys.h"
#include "platform/backend/settings.h"
#include "platform/backend/pc_keys.h"
#include "platform/sdl/compose_table.h"
#include "platform/sdl/sdl_icon.h"
#include "platform/backend/stop.h"
#include "platform/bgi/text_picture.h"
#include "platform/backend/typing.h"
#include "unicode/typed_text.h"
#include "platform/backend/scaled_picture.h"
#include "platform/sdl/x11_selection.h"

namespace platform {

std::unique_ptr<Backend> make_sdl_backend() { return std::make_unique<sdl::SdlBackend>(); }

}  // namespace platform

namespace platform::sdl {

namespace {

const char* const window_title = "ZARVIK 1.0";
// After Escape the picture stays as it was; the title says that the run is over.
const char* const run_ended_title = "ZARVIK \u2014 press a key to close";
constexpr int text_width = text_picture_width;
constexpr int text_height = text_picture_height;
constexpr std::uint64_t frame_ms = 16;  // presents at most about 60 times a second
// While drawing or output flows (a tick, not a wait for a key), a present waits at least this
// long after the last one, or twice as long as that one took: a screen scrolling by faster
// than it can be read costs half the presents, and a key waited for still shows at once.
constexpr std::uint64_t flow_frame_ms = 33;
constexpr std::uint64_t blink_ms = 250;  // the text cursor's half period, near the PC's
constexpr std::uint64_t flash_ms = 100;  // the visual bell: the picture shown inverted
// A stop wakes SDL's event wait through an event (stop_waker.h); should that thread not
// start, the wait looks at the stop flag this often.
constexpr int stop_look_ms = 50;

bool cursor_phase() { return (SDL_GetTicks64() / blink_ms) % 2 == 0; }

// The session bus where the D-Bus library looks for it when no address is given.
bool session_bus_socket() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st;
  return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The X connection broke (the server ended, an SSH -X link dropped). Xlib's default is to
// print a line and exit(1) from inside whatever call met it, so LIKHO's line would be lost;
// here both of its hooks return instead, Xlib's call returns with nothing done, and the run
// ends through the stop path as after a hangup.
std::atomic<bool> display_lost{false};

int on_display_lost(Display*) {
  display_lost.store(true);
  request_hangup();
  return 0;
}

void after_display_lost(Display*, void*) {}

// SDL's event wait wakes itself with an event sent to its window over a second connection.
// One sent just before the window is destroyed at the end of the run can reach the server
// after it, and the BadWindow that comes back would end the process (status 1) in the middle
// of its shutdown: SDL reads it when it closes that connection, after it has put back the
// error handler it found at SDL_Init. So this handler is put in place before SDL_Init, and
// SDL's own handlers hand on to it and end up giving it back. That error is harmless and
// passed over, and so is a BadWindow of SDL's answer to a paste elsewhere (the property it
// writes, the event it sends) whose asker's window is gone by then: a program that asked
// for the selection and gave up (or ended) must not end the shell. Every other error goes on
// to Xlib's default, which ends the run.
XErrorHandler xlib_error_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow &&
      (error->request_code == X_SendEvent || error->request_code == X_ChangeProperty))
    return 0;
  return xlib_error_handler ? xlib_error_handler(display, error) : 0;
}

void catch_late_window_errors() {
  static bool done = false;
  if (done) return;
  done = true;
  // Kept loaded for the rest of the run: the handler must outlive SDL's own reference.
  void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY);
  if (!x11) return;
  using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
  if (const auto set_error = reinterpret_cast<SetErrorHandler>(::dlsym(x11, "XSetErrorHandler")))
    xlib_error_handler = set_error(on_x_error);
}

// SDL loads libX11 itself when it opens the window, so the hooks are taken from the library
// already loaded; libX11 before 1.7 has no exit hook, and there Xlib still exits. The X
// window's id, or 0 when SDL is not on X11.
unsigned long watch_display(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return info.info.x11.window;
  using SetIoHandler = XIOErrorHandler (*)(XIOErrorHandler);
  using SetExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);
  const auto set_io = reinterpret_cast<SetIoHandler>(::dlsym(x11, "XSetIOErrorHandler"));
  const auto set_exit = reinterpret_cast<SetExitHandler>(::dlsym(x11, "XSetIOErrorExitHandler"));
  if (set_io && set_exit) {
    set_io(on_display_lost);
    set_exit(info.info.x11.display, after_display_lost, nullptr);
  }
  ::dlclose(x11);  // SDL's own reference keeps it loaded
  return info.info.x11.window;
}

}  // namespace

SdlBackend::~SdlBackend() {
  if (state_ == State::untried || state_ == State::failed) return;
  // Over a broken connection every X call is refused, and closing SDL's second connection
  // would meet the same error again: the process ends without it.
  if (lost_) {
    stop_waker_.abandon();
    return;
  }
  stop_waker_.stop();
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlBackend::open() {
  if (state_ != State::untried) return state_ == State::open;
  const bool opened = open_window();
  // Said at once, before the banner, so that nobody waits at a start screen for a window
  // that will never come. The run itself goes on as the PC's would, to the graphics error.
  if (!opened)
    std::fprintf(stderr, "zarvik: no window can open (%s); ZARVIK_VIDEO=headless runs without one\n",
                 error_.c_str());
  return opened;
}

bool SdlBackend::open_window() {
  if (!load_sdl(error_)) {
    state_ = State::failed;
    return false;
  }
  // The window surface, not an OpenGL context: it reaches the first frame sooner and
  // costs far less memory, and the picture is a plain software blit anyway.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A shell is not a game: leave the screensaver and the desktop's compositor alone.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SIGINT and SIGTERM are the shell's own (platform/backend/stop.h), not a quit event of SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Only drivers that show a picture to someone. Left to itself SDL falls back to its
  // offscreen driver, which would leave the shell waiting for keys from an invisible window.
  // SDL_VIDEODRIVER, when set, is the user's choice and is left alone.
  const bool x11 = std::getenv("DISPLAY"), wayland = std::getenv("WAYLAND_DISPLAY");
  if (!std::getenv("SDL_VIDEODRIVER")) {
    std::string drivers = x11 ? "x11," : "";
    if (wayland) drivers += "wayland,";
    drivers += "KMSDRM";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  // SDL_Init connects to the desktop's session bus, for input methods and screensaver
  // control the shell does not use. With no bus to be found (no address in the environment
  // and none in the runtime directory) the D-Bus library would go on to start dbus-launch,
  // a fork and a search of PATH that cost more than the rest of start-up; it is told there
  // is no bus instead, for the length of the call only, so commands see our environment.
  const bool no_bus_address = !std::getenv("DBUS_SESSION_BUS_ADDRESS") && !session_bus_socket();
  if (no_bus_address) ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  if (x11) catch_late_window_errors();
  int init;
  {
    const ShortComposeTable compose;  // read when SDL opens the X input method
    init = SDL_Init(SDL_INIT_VIDEO);
  }
  if (no_bus_address) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (init != 0) {
    error_ = std::string("SDL: ") + SDL_GetError();
    if (!x11 && !wayland) error_ = "DISPLAY is not set (" + error_ + ")";
    state_ = State::failed;
    return false;
  }
  const int halves = first_scale_halves();
  window_ = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             shown_width * halves / 2, shown_height * halves / 2,
                             SDL_WINDOW_RESIZABLE);
  if (!window_) {
    error_ = SDL_GetError();
    SDL_Quit();
    state_ = State::failed;
    return false;
  }
  SDL_SetWindowMinimumSize(window_, shown_width, shown_height);
  if (settings().scale_halves == 0) fit_decorated_window(halves);
  stop_waker_.start([] { return !display_lost.load(); });
  set_window_icon(window_);
  SDL_StartTextInput();
  x11_window_ = watch_display(window_);
  state_ = State::open;
  dirty_ = true;
  last_pump_ = SDL_GetTicks64() - frame_ms;  // the first tick presents at once (unsigned wrap)
  return true;
}

// ZARVIK_SCALE, or the largest whole or half scale whose window fits the display's usable
// area (the screen without its panels); 2 (1x) where SDL cannot say.
int SdlBackend::first_scale_halves() const {
  if (settings().scale_halves > 0) return settings().scale_halves;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
  return fitting_halves(usable.w, usable.h);
}

// The window manager's frame (a title bar) takes room of the usable area too; where SDL
// knows it already, a window whose frame would not fit takes the next scale down.
void SdlBackend::fit_decorated_window(int halves) {
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_Rect usable;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 ||
      SDL_GetDisplayUsableBounds(0, &usable) != 0)
    return;
  const int framed = fitting_halves(usable.w - left - right, usable.h - top - bottom);
  if (framed >= halves) return;
  SDL_SetWindowSize(window_, shown_width * framed / 2, shown_height * framed / 2);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

bool SdlBackend::start_graphics(std::string& why) {
  open();
  if (state_ == State::failed) {
    why = "no window, " + error_;
    return false;
  }
  // After the window was closed the run goes on off-screen, so it can end normally.
  dirty_ = true;
  return true;
}

void SdlBackend::end_graphics() { dirty_ = true; }

void SdlBackend::text_output(const char* data, std::size_t size) {
  open();
  if (state_ == State::failed) fallback_.text_output(data, size);
  // In the window the text grid, which the console has already written, is the picture.
}

int SdlBackend::wait_key() {
  open();
  if (state_ == State::failed) return fallback_.wait_key();
  for (;;) {
    if (state_ == State::open) pump();
    if (!keys_.empty()) {
      // Typed ahead: show the picture now and then, not once per key.
      if (state_ == State::open && needs_present() &&
          SDL_GetTicks64() - last_present_ >= frame_ms)
        present();
      return take_key();
    }
    // Closed or stopping: Escape again and again.
    if (state_ == State::closed || stop_requested()) return 27;
    // A "press any key" (no typing point): a press the input method keeps for a syllable
    // is the key, and that syllable is dropped, since nothing would ever show it.
    if (!typing_point().set && !mapper_.preedit().empty()) {
      pasted_behind_ = 0;
      const int code = mapper_.take_preedit(SDL_GetTicks());
      forget_composition();
      dirty_ = true;
      return code;
    }
    if (needs_present()) present();
    // In text mode wake up in time to blink the cursor; during a flash, to end it; with
    // presses held behind a pre-edit, to let them go.
    int timeout = screen().graphics ? stop_look_ms : static_cast<int>(blink_ms / 2);
    if (const std::uint64_t now = SDL_GetTicks64(); now < flash_until_)
      timeout = std::min(timeout, static_cast<int>(flash_until_ - now) + 1);
    if (const std::uint32_t due = mapper_.deadline(); due != 0)
      timeout = std::min(timeout, std::max(1, static_cast<int>(due - SDL_GetTicks()) + 1));
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeout) && !notice_lost_display()) handle(e);
  }
}

int SdlBackend::poll_key() {
  // Called on every turn of a command's output loop: the window's events are looked at
  // (and the picture shown) at most once a frame, as tick does.
  if (keys_.empty()) tick();
  if (keys_.empty()) return -1;
  return take_key();
}

int SdlBackend::take_key() { return take_front_key(keys_, paste_waiting_, pasted_behind_); }

void SdlBackend::tick() {
  // Drawing the pre-edit into the picture ticks too; that present is already under way.
  if (state_ != State::open || drawing_preedit_) return;
  const std::uint64_t now = SDL_GetTicks64();
  if (now - last_pump_ < frame_ms) return;
  last_pump_ = now;
  pump();
  if (state_ == State::open && needs_present() &&
      now - last_present_ >= std::max(flow_frame_ms, 2 * present_took_))
    present();
}

// A visual bell, so that a refused key is seen; it needs no sound device.
void SdlBackend::bell() {
  if (state_ != State::open) return;
  flash_until_ = SDL_GetTicks64() + flash_ms;
}

bool SdlBackend::flashing() const { return SDL_GetTicks64() < flash_until_; }

void SdlBackend::pump() {
  SDL_Event e;
  while (state_ == State::open && SDL_PollEvent(&e)) {
    handle(e);
    notice_lost_display();
  }
  notice_lost_display();
  if (state_ == State::open && program_input_) {
    program_keys_.settle(program_queue_);
    if (program_keys_.expire(SDL_GetTicks(), program_queue_)) {
      forget_composition();  // its syllable is sent: the input method's copy goes
      dirty_ = true;
    }
    return;
  }
  if (state_ == State::open) mapper_.settle(keys_);
  if (state_ == State::open && mapper_.expire(SDL_GetTicks(), keys_)) {
    forget_composition();  // its syllable is typed: the input method's copy goes
    dirty_ = true;
  }
  ring_for_unknown();
}

bool SdlBackend::notice_lost_display() {
  if (state_ != State::open || !display_lost.load()) return lost_;
  std::fprintf(stderr, "zarvik: the connection to the display was lost; the run ends\n");
  state_ = State::closed;
  lost_ = true;
  return true;
}

void SdlBackend::handle(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) key_mods_ = e.key.keysym.mod;
  switch (e.type) {
    case SDL_KEYDOWN: {
      if (state_ != State::open) break;
      if (window_key(e.key.keysym)) break;
      if (is_break(e.key.keysym, displaying())) {
        mapper_.taken(e.key);
        request_break();
        break;
      }
      // Ctrl+Shift+V pastes, as in a terminal; Ctrl+V alone stays the control code 22.
      // The V key is found by its place, so a Devanagari layout pastes too.
      if (latin_key(e.key.keysym) == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) &&
          (e.key.keysym.mod & KMOD_SHIFT) && !(e.key.keysym.mod & KMOD_ALT)) {
        if (program_input_) program_keys_.taken(e.key);
        else mapper_.taken(e.key);
        paste(false);
        break;
      }
      if (program_input_) {
        program_keys_.translate(e, program_queue_);
        typed_for_program();
        break;
      }
      const std::size_t before = keys_.size();
      mapper_.translate(e, keys_);
      view_keys(before);
      break;
    }
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      if (state_ == State::open && program_input_) {
        program_keys_.translate(e, program_queue_);
        if (e.type == SDL_TEXTINPUT) typed_for_program();
      } else if (state_ == State::open) {
        const std::size_t before = keys_.size();
        mapper_.translate(e, keys_);
        view_keys(before);
      }
      break;
    case SDL_TEXTEDITING:
      if (state_ == State::open) {
        // Both keep the input method's syllable, whichever of them takes the typing now.
        mapper_.translate(e, keys_);
        program_keys_.translate(e, program_queue_);
        dirty_ = true;  // the pre-edit is drawn anew
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (state_ != State::open || program_mouse(e)) break;
      // The middle button pastes the X primary selection, as X programs do.
      if (e.button.button == SDL_BUTTON_MIDDLE) paste(true);
      else select(e);
      break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
      if (state_ == State::open && !program_mouse(e)) select(e);
      break;
    case SDL_MOUSEWHEEL:
      // Three text rows a notch, as terminals scroll, unless the command takes the wheel.
      if (state_ == State::open && !program_mouse(e) && screen().graphics &&
          move_view(e.wheel.y * 3 * screen().memory.scrollback.cell_height()))
        dirty_ = true;
      break;
    case SDL_QUIT:
      close_window();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) close_window();
      else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        mapper_.reset();
        key_mods_ = 0;
      }
      else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
               e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
               e.window.event == SDL_WINDOWEVENT_RESTORED)
        dirty_ = true;
      break;
    default:
      break;
  }
  ring_for_unknown();
}

bool SdlBackend::window_key(const SDL_Keysym& key) {
  const bool ctrl = key.mod & KMOD_CTRL, shift = key.mod & KMOD_SHIFT, alt = key.mod & KMOD_ALT;
  // Ctrl+Shift+C copies the selection to the clipboard, as in a terminal.
  if (key.sym == SDLK_c && ctrl && shift && !alt) {
    const std::string text = selected_text(screen().memory.shadow, screen().memory.live_selection());
    if (!text.empty()) SDL_SetClipboardText(text.c_str());
    return true;
  }
  // Shift+PgUp and Shift+PgDn page through the scrollback.
  if ((key.sym == SDLK_PAGEUP || key.sym == SDLK_PAGEDOWN) && shift && !ctrl && !alt &&
      screen().graphics) {
    std::deque<int> page{key.sym == SDLK_PAGEUP ? view_back_key : view_forward_key};
    if (take_view_keys(page, 0)) dirty_ = true;
    return true;
  }
  return false;
}

void SdlBackend::view_keys(std::size_t before) {
  if (take_view_keys(keys_, before)) dirty_ = true;
}

bool SdlBackend::shadow_point(int wx, int wy, int& x, std::int64_t& line) const {
  const Screen& s = screen();
  if (!s.graphics || s.framebuffer.width() <= 0) return false;
  int w, h;
  SDL_GetWindowSize(window_, &w, &h);
  const Placement at = fit(w, h);
  if (at.width <= 0 || at.height <= 0) return false;
  const int px = (wx - at.x) * s.framebuffer.width() / at.width;
  const int py = (wy - at.y) * s.framebuffer.height() / at.height;
  x = std::clamp(px, 0, s.framebuffer.width());
  line = s.memory.shadow.offset() - s.memory.view_back +
         std::clamp(py, 0, s.framebuffer.height() - 1);
  return true;
}

void SdlBackend::select(const SDL_Event& e) {
  Selection& sel = screen().memory.selection;
  int x;
  std::int64_t line;
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    if (e.button.button != SDL_BUTTON_LEFT || !shadow_point(e.button.x, e.button.y, x, line)) return;
    selecting_ = true;
    sel = {true, x, x, line, line};
    screen().memory.watch_selection();
    dirty_ = true;
  } else if (e.type == SDL_MOUSEMOTION) {
    if (!selecting_ || !shadow_point(e.motion.x, e.motion.y, x, line)) return;
    sel.hx = x;
    sel.hy = line;
    screen().memory.watch_selection();
    dirty_ = true;
  } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && selecting_) {
    selecting_ = false;
    if (shadow_point(e.button.x, e.button.y, x, line)) {
      sel.hx = x;
      sel.hy = line;
    }
    // What is selected is the X primary selection at once, as in a terminal; a click
    // without a drag selects nothing.
    screen().memory.watch_selection();
    const std::string text = selected_text(screen().memory.shadow, sel);
    if (text.empty()) sel.active = false;
    else SDL_SetPrimarySelectionText(text.c_str());
    dirty_ = true;
  }
}

void SdlBackend::paste(bool primary) {
  std::string text;
  // The selection may be this window's own, which SDL answers for only while its events are
  // pumped: they are, while the answer is awaited (and stay queued for after the paste).
  SelectionText selection = read_x11_selection(primary, [] { SDL_PumpEvents(); });
  if (selection.outcome == SelectionText::Outcome::too_large) {
    bell();
    std::fprintf(stderr, "zarvik: a paste of more than %zu MiB is left out\n", largest_paste >> 20);
    return;
  }
  if (selection.outcome == SelectionText::Outcome::read) {
    text = std::move(selection.text);
  } else {
    char* utf8 = primary ? SDL_GetPrimarySelectionText() : SDL_GetClipboardText();
    if (!utf8) return;
    text = utf8;
    SDL_free(utf8);
  }
  if (program_input_) {
    // The command gets the text as it is (its line ends as Enter, bracketed when it asks).
    ProgramInput in;
    in.kind = ProgramInput::Kind::paste;
    in.text = std::move(text);
    program_queue_.push_back(std::move(in));
    typed_for_program();
    return;
  }
  // A paste into an empty queue (or behind another paste) is known as one: its keys are
  // counted so that the prompt can take them whole. Behind typed keys it is typed keys.
  const std::size_t before = keys_.size();
  const bool counted = before == paste_waiting_;
  const std::size_t dropped = mapper_.paste(text, keys_);
  if (counted && keys_.size() > before) paste_waiting_ += keys_.size() - before;
  if (dropped)
    std::fprintf(stderr, "zarvik: %zu pasted character%s with no key left out\n", dropped,
                 dropped == 1 ? "" : "s");
}

// A bar in white at the left of where the next glyph goes, as tall as a typed glyph: in the
// window's pixels only, so the framebuffer and its screenshot stay the shell's picture.
void SdlBackend::draw_cursor(const Placement& at, int width, int height, SDL_Surface* canvas) {
  const TypingPoint& point = typing_point();
  if (!point.set || width <= 0 || height <= 0) return;
  const int tall = std::max(1, point.line_height * 6 / 7);
  if (point.x < 0 || point.x >= width || point.y + tall <= 0 || point.y >= height) return;
  SDL_Rect bar;
  bar.x = at.x + point.x * at.width / width;
  bar.y = at.y + std::max(0, point.y) * at.height / height;
  bar.w = std::max(2, 2 * at.width / width);
  bar.h = std::max(1, (std::min(height, point.y + tall) - std::max(0, point.y)) * at.height / height);
  SDL_FillRect(canvas, &bar, SDL_MapRGB(canvas->format, 255, 255, 255));
}

void SdlBackend::run_ended() {
  if (state_ != State::open) return;
  // X11 writes the title in the locale's encoding as well as in UTF-8, and gives up on its
  // UTF-8 name when the locale cannot hold the dash: for that call the locale is UTF-8.
  const char* now = std::setlocale(LC_CTYPE, nullptr);
  const std::string kept = now ? now : "C";
  const bool utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  SDL_SetWindowTitle(window_, run_ended_title);
  if (utf8) std::setlocale(LC_CTYPE, kept.c_str());
  dirty_ = true;
}

// A letter with no key that was typed, pasted or committed went in as '?': the bell says
// so at once, and standard error how many.
void SdlBackend::ring_for_unknown() {
  const std::size_t now = mapper_.unknown();
  if (now == unknown_rung_) return;
  std::fprintf(stderr, "zarvik: %zu character%s with no key typed as '?'\n", now - unknown_rung_,
               now - unknown_rung_ == 1 ? "" : "s");
  unknown_rung_ = now;
  bell();
}

bool SdlBackend::begin_program_input() {
  if (state_ != State::open) return false;
  program_input_ = true;
  program_keys_.reset();
  program_queue_.clear();
  program_mouse_ = program_buttons_ = false;
  mouse_row_ = mouse_column_ = -1;
  return true;
}

void SdlBackend::end_program_input() {
  program_input_ = program_mouse_ = program_buttons_ = false;
  program_keys_.reset();
  program_queue_.clear();
}

bool SdlBackend::poll_program_input(ProgramInput& in) {
  if (program_queue_.empty()) tick();
  if (program_queue_.empty()) return false;
  in = std::move(program_queue_.front());
  program_queue_.pop_front();
  return true;
}

void SdlBackend::typed_for_program() {
  if (screen().memory.view_back != 0 && move_view(-screen().memory.view_back)) dirty_ = true;
}

bool SdlBackend::program_cell(int wx, int wy, int& row, int& column) const {
  const Screen& s = screen();
  if (!s.graphics || s.framebuffer.width() <= 0) return false;
  int w, h;
  SDL_GetWindowSize(window_, &w, &h);
  const Placement at = fit(w, h);
  if (at.width <= 0 || at.height <= 0) return false;
  const int px = (wx - at.x) * s.framebuffer.width() / at.width;
  const int py = (wy - at.y) * s.framebuffer.height() / at.height;
  const int cell_height = s.cells.cell_height();
  if (px < 0 || py < 0 || cell_height <= 0) return false;
  column = std::min(px / 8, s.cells.columns() - 1);
  row = std::min(py / cell_height, s.cells.rows() - 1);
  return px < s.framebuffer.width() && py < s.framebuffer.height();
}

bool SdlBackend::program_mouse(const SDL_Event& e) {
  if (!program_input_) return false;
  const std::uint16_t held = key_mods_;
  const bool for_program = program_mouse_ && !(held & KMOD_SHIFT) && !selecting_ &&
                           screen().memory.view_back == 0;
  // A release or drag of a button the command got is its own, whatever is held now.
  const bool drag_of_program = program_buttons_ && e.type != SDL_MOUSEBUTTONDOWN &&
                               e.type != SDL_MOUSEWHEEL;
  if (!for_program && !drag_of_program) return false;
  ProgramInput in;
  in.mods = {false, (held & KMOD_CTRL) != 0, (held & KMOD_LALT) != 0};
  int x = 0, y = 0;
  if (e.type == SDL_MOUSEWHEEL) SDL_GetMouseState(&x, &y);
  else if (e.type == SDL_MOUSEMOTION) x = e.motion.x, y = e.motion.y;
  else x = e.button.x, y = e.button.y;
  if (!program_cell(x, y, in.row, in.column)) {
    // Off the picture: a release still ends the drag, at the cell last reported.
    if (e.type != SDL_MOUSEBUTTONUP || mouse_row_ < 0) return true;
    in.row = mouse_row_;
    in.column = mouse_column_;
  }
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (in.row == mouse_row_ && in.column == mouse_column_) return true;
      in.kind = ProgramInput::Kind::mouse_move;
      break;
    case SDL_MOUSEWHEEL: {
      const int notches = e.wheel.y;
      in.kind = ProgramInput::Kind::mouse_button;
      in.button = notches > 0 ? 4 : 5;
      in.pressed = true;
      for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) program_queue_.push_back(in);
      mouse_row_ = in.row;
      mouse_column_ = in.column;
      return true;
    }
    default:
      if (e.button.button < SDL_BUTTON_LEFT || e.button.button > SDL_BUTTON_RIGHT) return true;
      in.kind = ProgramInput::Kind::mouse_button;
      in.button = e.button.button;  // SDL's 1, 2, 3 are xterm's left, middle, right
      in.pressed = e.type == SDL_MOUSEBUTTONDOWN;
      if (in.pressed) program_buttons_ = true;
      else program_buttons_ = (SDL_GetMouseState(nullptr, nullptr) != 0);
      break;
  }
  mouse_row_ = in.row;
  mouse_column_ = in.column;
  program_queue_.push_back(std::move(in));
  return true;
}

void SdlBackend::unread(const std::vector<int>& codes) {
  keys_.insert(keys_.begin(), codes.begin(), codes.end());
  paste_waiting_ = 0;  // keys put back in front: what follows is taken as typed
}

void SdlBackend::close_window() {
  if (state_ != State::open) return;
  // Hidden now, destroyed at the end. SDL's X11 event wait wakes itself with an event sent
  // to the window over a second connection, also for the close event it has just read; a
  // window destroyed at once can be gone before the server takes that event, and the
  // BadWindow error then ends the process (status 1) before a file being written is saved.
  SDL_HideWindow(window_);
  state_ = State::closed;
  // Whatever runs now ends as it would on a signal, but the run's status stays 0.
  request_stop();
}

// The input method lets go of the syllable it composes. SDL's X11 driver has no call that
// clears a composition (SDL_ClearComposition does nothing there); text input stopped and
// started again resets the input method's context, which m17n answers with a commit.
void SdlBackend::forget_composition() {
  SDL_StopTextInput();
  SDL_StartTextInput();
  input_rect_ = {-1, -1, 0, 0};  // told again at the next present
}

// The input method's candidate window goes beside the typing point: its rectangle in
// window pixels, told to SDL when it moves.
void SdlBackend::place_text_input(const Placement& at, int width, int height) {
  const TypingPoint& point = typing_point();
  if (!point.set || width <= 0 || height <= 0) return;
  SDL_Rect rect;
  rect.x = at.x + point.x * at.width / width;
  rect.y = at.y + point.y * at.height / height;
  rect.w = std::max(1, at.width / width * 8);
  rect.h = std::max(1, point.line_height * at.height / height);
  if (rect.x == input_rect_.x && rect.y == input_rect_.y && rect.w == input_rect_.w &&
      rect.h == input_rect_.h)
    return;
  input_rect_ = rect;
  SDL_SetTextInputRect(&rect);
}

bool SdlBackend::needs_present() const {
  const Screen& s = screen();
  // The cursor stands where the shell types, which may move with nothing drawn.
  const TypingPoint& t = typing_point();
  if (s.graphics && (t.set != shown_typing_.set || t.x != shown_typing_.x || t.y != shown_typing_.y))
    return true;
  return dirty_ || s.changes != shown_changes_ || s.graphics != shown_graphics_ ||
         (!s.graphics && cursor_phase() != shown_cursor_) || flashing() != shown_flash_;
}

void SdlBackend::draw_text_grid(bool cursor) { draw_text_picture(screen(), cursor, text_pixels_); }

void SdlBackend::present() {
  Screen& s = screen();
  const bool cursor = cursor_phase();
  shown_changes_ = s.changes;
  shown_graphics_ = s.graphics;
  shown_cursor_ = cursor;
  shown_flash_ = flashing();
  shown_typing_ = typing_point();
  dirty_ = false;
  last_present_ = SDL_GetTicks64();

  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;

  // Source rows: the framebuffer in graphics mode, the drawn text grid otherwise.
  static thread_local std::vector<const std::uint8_t*> rows;
  int width, height;
  // The input method's syllable, drawn into the picture for this present only: the
  // framebuffer is put back afterwards, so it is gone once it commits or is cancelled.
  const TypingPoint& point = typing_point();
  const bool preedit = s.graphics && s.framebuffer.width() > 0 && point.set &&
                       !mapper_.preedit().empty() && preedit_drawer();
  const std::uint64_t changes = s.changes;
  if (preedit) {
    const int w = s.framebuffer.width(), h = s.framebuffer.height();
    preedit_saved_.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      std::memcpy(&preedit_saved_[static_cast<std::size_t>(y) * w], s.framebuffer.row(y), w);
    drawing_preedit_ = true;
    preedit_drawer()(point.x, point.y, keys_from_text(mapper_.preedit()).keys);
    drawing_preedit_ = false;
  }
  if (s.graphics && s.framebuffer.width() > 0) {
    width = s.framebuffer.width();
    height = s.framebuffer.height();
    // Scrolled back or with a selection shown, some rows are the view's own.
    view_rows(s.framebuffer, s.memory.scrollback, s.memory.view_back, s.memory.shadow,
              s.memory.live_selection(), view_pixels_, rows);
  } else {
    draw_text_grid(cursor);
    width = text_width;
    height = text_height;
    rows.resize(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[y] = &text_pixels_[static_cast<std::size_t>(y) * width];
  }

  // Straight into a 32-bit window surface; any other depth through a 32-bit copy.
  SDL_Surface* canvas = surface;
  SDL_Surface* converted = nullptr;
  if (surface->format->BytesPerPixel != 4) {
    converted = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                               SDL_PIXELFORMAT_RGB888);
    if (!converted) return;
    canvas = converted;
  }
  std::uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    const Rgb c = palette[i];
    colours[i] = shown_flash_ ? SDL_MapRGB(canvas->format, static_cast<std::uint8_t>(255 - c.r),
                                           static_cast<std::uint8_t>(255 - c.g),
                                           static_cast<std::uint8_t>(255 - c.b))
                              : SDL_MapRGB(canvas->format, c.r, c.g, c.b);
  }

  const Placement at = fit(canvas->w, canvas->h);
  // The bars around the picture.
  const std::uint32_t black = SDL_MapRGB(canvas->format, 0, 0, 0);
  const SDL_Rect bars[4] = {
      {0, 0, canvas->w, at.y},
      {0, at.y + at.height, canvas->w, canvas->h - at.y - at.height},
      {0, at.y, at.x, at.height},
      {at.x + at.width, at.y, canvas->w - at.x - at.width, at.height},
  };
  for (const SDL_Rect& r : bars)
    if (r.w > 0 && r.h > 0) SDL_FillRect(canvas, &r, black);

  if (SDL_MUSTLOCK(canvas)) SDL_LockSurface(canvas);
  draw_scaled(rows.data(), width, height, colours, at,
              {static_cast<std::uint32_t*>(canvas->pixels), canvas->pitch, canvas->w, canvas->h});
  if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
  if (s.graphics && !preedit && s.memory.view_back == 0) draw_cursor(at, width, height, canvas);
  if (preedit) {
    const int w = s.framebuffer.width();
    for (int y = 0; y < height; ++y)
      std::memcpy(s.framebuffer.row(y), &preedit_saved_[static_cast<std::size_t>(y) * w], w);
    s.changes = changes;
  }
  place_text_input(at, width, height);
  if (converted) {
    SDL_BlitSurface(converted, nullptr, surface, nullptr);
    SDL_FreeSurface(converted);
  }
  SDL_UpdateWindowSurface(window_);
  present_took_ = SDL_GetTicks64() - last_present_;
  notice_lost_display();
}

}  // namespace platform::sdl
