#pragma once
// SDL keyboard events turned into the key codes a PC keyboard gives through getch.
//
// Printable ASCII comes from text input, so the keyboard layout, Shift and Caps Lock are
// the system's; everything else (Enter, Escape, Ctrl+letter, arrows, function keys,
// Alt+letter) comes from key-down events, because SDL sends no text for those. One press
// never gives both: the text that SDL sends right behind a key-down already read as a key
// (the next event, sent right behind it) is dropped, and only that text.
//
// Text that is not ASCII (a Devanagari layout, an input method) becomes the keys that draw
// it, as a paste does; the Devanagari digits are the digits, and a letter with no key is the
// placeholder '?' (counted, for the bell). A nukta or sign that comes on
// its own right behind its letter joins it where the chart has the pair (क then ़ is क़).
// Left Alt held with digits on the number pad gives that byte when Alt is released, as the
// PC's BIOS does; AltGr (the right Alt) with a key types the letters that have no key of
// their own (the altgr column of data/keys.tsv). Ctrl and Alt shortcuts go by the physical
// key where the layout's letter is not Latin (InScript's V key is still Ctrl+V).
//
// An input method sends the syllable being composed (the pre-edit) as text editing, and
// commits it as text. SDL hands on what the input method sent only after all the key events
// it read at the same time, so a key the input method lets through (space, Enter, Escape)
// comes before the commits of the keys typed before it, its own commit included. With an
// input method about, presses are held back until those events are in and then follow
// them: the syllable lands before the space, and Enter or Escape act on the committed text.
// Letters typed after such a press and read with it commit before it as well: SDL keeps no
// order between the two kinds, and one reading holds several presses only when the shell
// is slower than the typist.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace platform::sdl {

// Ctrl+Break (Ctrl with Pause), and Ctrl+C while a file is being shown: a break, no key.
bool is_break(const SDL_Keysym& key, bool displaying);

// The key's own symbol when it is ASCII, else the US letter or symbol at the same place
// (the scan code), so that shortcuts work with any layout; SDLK_UNKNOWN for none.
SDL_Keycode latin_key(const SDL_Keysym& key);

// How long keys pressed behind a pending pre-edit wait for its commit at most.
inline constexpr std::uint32_t commit_wait_ms = 1000;

class KeyMapper {
 public:
  // Appends the codes of one event (none, one, or 0 and a scan code) to `out`.
  // Events other than key-down, key-up, text input and text editing are ignored.
  void translate(const SDL_Event& event, std::deque<int>& out);
  // A key-down that the window took for itself (a paste, a break): its text is dropped.
  void taken(const SDL_KeyboardEvent& key);
  // Pasted text, typed key by key; returns how many control characters were left out.
  std::size_t paste(std::string_view utf8, std::deque<int>& out);
  // Characters typed, pasted or committed so far that have no key: each went in as the
  // placeholder '?', which the window answers with the bell.
  std::size_t unknown() const { return unknown_; }
  // The window lost the keyboard: a half-typed Alt number is forgotten.
  void reset() { alt_number_ = -1; }

  // The input method's syllable being composed (UTF-8), empty when there is none.
  const std::string& preedit() const { return preedit_; }
  // Every waiting event has been read: held presses go, behind the commits read with them,
  // unless a syllable is pending and nothing was committed since (its commit is to come).
  void settle(std::deque<int>& out);
  // Presses held behind a pre-edit whose commit did not come within commit_wait_ms of
  // them: Enter or Escape first types the pre-edit that was pending (as if committed), then
  // every held press follows. True when that pre-edit was typed here (the input method's
  // copy is then to be cleared). `now` in SDL ticks.
  bool expire(std::uint32_t now, std::deque<int>& out);
  // SDL ticks at which expire has something to do, or 0.
  std::uint32_t deadline() const { return holding_ ? held_at_ + commit_wait_ms : 0; }
  // The pre-edit taken as the press that made it (a "press any key" wait): its first key,
  // or a space when it has none, and the pre-edit forgotten; the input method, told to
  // let go of it, may still commit it, and that commit (coming by `now` +
  // commit_wait_ms) is dropped. -1 when there is none.
  int take_preedit(std::uint32_t now);

 private:
  void key_down(const SDL_KeyboardEvent& key, std::deque<int>& out);
  void key_up(const SDL_Keysym& key, std::deque<int>& out);
  void text(const SDL_TextInputEvent& text, std::deque<int>& out);
  // The codes of one key-down; `gives_text` is cleared for keys SDL sends no text for.
  void codes_of(const SDL_Keysym& key, std::string& codes, bool& gives_text);
  void type_text(const char* utf8, std::deque<int>& out);
  void release(std::deque<int>& out);

  int alt_number_ = -1;        // keypad digits typed with left Alt held (mod 256), or -1
  std::size_t unknown_ = 0;    // as unknown()

  // The text event that may follow the last key-down as that press's own text.
  bool own_text_expected_ = false;
  bool own_text_dropped_ = false;  // the press was read as a key, or held Ctrl or Alt
  std::uint32_t own_text_time_ = 0;
  SDL_Keycode own_text_letter_ = SDLK_UNKNOWN;  // with Ctrl: the only text that is its own

  // The last character typed from text and how many keys it gave, while they are the last
  // keys typed: a lone nukta or sign after it may join it.
  std::string last_text_;
  std::size_t last_keys_ = 0;

  std::string preedit_;           // the input method's pending syllable
  bool ime_seen_ = false;         // an input method has sent a pre-edit (empty or not)
  bool holding_ = false;          // presses are held until the input method's events are in
  bool ime_since_held_ = false;        // the input method sent something since they were
  bool committed_since_held_ = false;  // it committed text since they were
  std::string held_;              // their codes, in order
  std::string held_preedit_;      // the syllable pending when they came
  bool held_commit_key_ = false;  // Enter or Escape is among them
  std::uint32_t held_at_ = 0;     // the first one's time stamp

  std::string taken_preedit_;     // a pre-edit taken as a key, whose late commit is dropped
  std::uint32_t taken_at_ = 0;
};

}  // namespace platform::sdl
