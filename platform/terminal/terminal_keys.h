#pragma once
// The terminal's input turned into the key codes a PC keyboard gives through getch.
// libtermkey reads the escape sequences (through the terminfo of TERM and the common CSI
// forms of xterm, VT220, rxvt and kitty); this turns its keys into DOS codes through the
// one table of extended keys (platform/backend/pc_keys.h). A control sequence that is no key it
// knows is left out, whatever bytes it holds. Text (typed or a bracketed paste) goes
// through the shared conversion of text into keys (unicode/typed_text.h), Devanagari too.
#include <termkey.h>

#include <chrono>
#include <deque>
#include <string>
#include <utility>
#include <string_view>

#include "platform/backend/program_input.h"

namespace platform::terminal {

class KeyDecoder {
 public:
  // `term` names the terminal's terminfo entry (TERM).
  explicit KeyDecoder(const char* term);
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  // Bytes read from the terminal; the codes of the whole keys among them go to `out`.
  void feed(const char* bytes, std::size_t size, std::deque<int>& out);
  // Appends the codes of every whole key fed so far to `out`. A lone ESC (or the start of
  // a sequence cut short, or a paste without its end mark) is held back: `pending()` is then
  // true, and after `wait()` without more bytes `flush` gives it as the key it is.
  void decode(std::deque<int>& out);
  void flush(std::deque<int>& out);
  bool pending() const;
  // How long a sequence may take to arrive whole (termkey's wait time).
  std::chrono::milliseconds wait() const;
  // Control characters typed or pasted that are no key, left out so far.
  std::size_t dropped() const { return dropped_; }
  // Letters typed or pasted that have no key, each typed as the placeholder '?', so far.
  std::size_t unknown() const { return unknown_; }
  // How many key codes the bracketed pastes ended since the last call gave, at the prompt.
  std::size_t take_pasted() { return std::exchange(pasted_, 0); }
  // While a command runs, keys go to `program` as its terminal's input (every modifier the
  // terminal reports, text as UTF-8, a bracketed paste whole) instead of as key codes;
  // null goes back to key codes. Shift+PgUp and Shift+PgDn still page the scrollback.
  void set_program(std::deque<ProgramInput>* program);

 private:
  // Passes what libtermkey can take safely on to it (see screen_byte), then decodes.
  void push(std::string_view bytes, std::deque<int>& out);
  void screen_byte(unsigned char b, std::string& pass);
  void key(const TermKeyKey& k, std::deque<int>& out);
  void program_key(const TermKeyKey& k, std::deque<int>& out);
  void end_text(std::deque<int>& out);

  TermKey* tk_;
  bool pasting_ = false;  // between the marks of a bracketed paste
  std::string text_;      // characters not yet turned into keys (UTF-8)
  std::deque<ProgramInput>* program_ = nullptr;
  std::size_t dropped_ = 0, unknown_ = 0;
  std::size_t pasted_ = 0;
  // Bytes held back from libtermkey until it is known what they are: up to two ESCs, then
  // the rest of a control sequence (`in_csi_`; `csi_bad_` once it holds a byte that no key
  // has there) or a UTF-8 character with `continuation_` bytes still to come.
  int escapes_ = 0;
  std::string held_;
  bool in_csi_ = false, csi_bad_ = false;
  int csi_digits_ = 0;  // digits in a row at the end of the control sequence held
  int continuation_ = 0;
};

}  // namespace platform::terminal
