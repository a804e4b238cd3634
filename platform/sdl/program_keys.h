#pragma once
// SDL keyboard events turned into a running command's terminal input (program_input.h), as
// xterm takes its keys: text as the characters typed (a Latin layout's letters, a
// Devanagari layout's, an input method's commits), and the keys that are no text by name
// with Shift, Ctrl and Alt. The shell's key chart plays no part here; it is for its prompt
// (sdl_keys.h).
//
// Ctrl with a key goes by the key's Latin letter at its place, as the shell's shortcuts do
// (InScript's C key is still Ctrl+C). The left Alt is Alt: the character the press types
// (its text, which SDL sends right behind it) goes with Alt, and xterm's Escape comes
// first; the right Alt is AltGr on many layouts, and what it types is text.
//
// An input method's commit comes after the key-downs read at the same time, so, as at the
// prompt, presses wait behind a pending syllable until its commit is in (or until
// commit_wait_ms, when Enter or Escape commits it themselves).
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>

#include "platform/backend/program_input.h"
#include "platform/sdl/sdl_keys.h"  // commit_wait_ms, latin_key

namespace platform::sdl {

class ProgramKeys {
 public:
  // Appends the input of one event (key-down, key-up, text input or text editing) to `out`. Text
  // editing is given here at the prompt too, so that an input method seen there counts.
  void translate(const SDL_Event& event, std::deque<ProgramInput>& out);
  // A key-down that the window took for itself (a paste, a break): its text is dropped.
  void taken(const SDL_KeyboardEvent& key);
  // Every waiting event has been read: held presses go behind the commits read with them,
  // unless a syllable is pending and nothing was committed since.
  void settle(std::deque<ProgramInput>& out);
  // Presses held longer than commit_wait_ms go; Enter or Escape among them first sends the
  // syllable that was pending, as committed. True when it did (the input method's copy is
  // then to be cleared).
  bool expire(std::uint32_t now, std::deque<ProgramInput>& out);
  // Forgets what is held and pending (the command ended, or the window lost the keyboard).
  void reset();

 private:
  void key_down(const SDL_KeyboardEvent& key, std::deque<ProgramInput>& out);
  void text(const SDL_TextInputEvent& text, std::deque<ProgramInput>& out);
  // The text an Alt press was to send did not come: its Latin letter goes with Alt.
  void alt_without_text(std::deque<ProgramInput>& out);
  void emit(ProgramInput in, std::deque<ProgramInput>& out);
  void release(std::deque<ProgramInput>& out);

  // The text event that may follow the last key-down as that press's own text.
  bool own_text_expected_ = false;
  bool own_text_dropped_ = false;  // the press was sent as a key already
  std::uint32_t own_text_time_ = 0;
  SDL_Keycode own_text_letter_ = SDLK_UNKNOWN;  // with Ctrl: the only text that is its own
  // An Alt press whose character is its text, still to come.
  bool alt_pending_ = false;
  ProgramInput alt_press_;

  std::string preedit_;           // the input method's pending syllable
  bool ime_seen_ = false;         // an input method has sent a pre-edit (empty or not)
  bool holding_ = false;          // presses are held until the input method's events are in
  bool ime_since_held_ = false;
  bool committed_since_held_ = false;
  std::deque<ProgramInput> held_;
  std::string held_preedit_;
  bool held_commit_key_ = false;  // Enter or Escape is among them
  std::uint32_t held_at_ = 0;
  std::string sent_preedit_;  // a syllable expire sent itself, whose late commit is dropped
  std::uint32_t sent_at_ = 0;
};

}  // namespace platform::sdl
