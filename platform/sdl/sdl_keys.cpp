#include "platform/sdl/sdl_keys.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "unicode/typed_text.h"
#include "unicode/chart.h"

#include "platform/backend/pc_keys.h"

namespace platform::sdl {

namespace {

// The keys a PC gives as 0 and a scan code. `keypad` is the same key on the number pad
// with Num Lock off.
struct ExtendedKey {
  SDL_Keycode key;
  SDL_Keycode keypad;
  PcKey pc;
};

constexpr SDL_Keycode none = SDLK_UNKNOWN;

constexpr ExtendedKey extended_keys[] = {
    {SDLK_F1, none, PcKey::f1},
    {SDLK_F2, none, PcKey::f2},
    {SDLK_F3, none, PcKey::f3},
    {SDLK_F4, none, PcKey::f4},
    {SDLK_F5, none, PcKey::f5},
    {SDLK_F6, none, PcKey::f6},
    {SDLK_F7, none, PcKey::f7},
    {SDLK_F8, none, PcKey::f8},
    {SDLK_F9, none, PcKey::f9},
    {SDLK_F10, none, PcKey::f10},
    {SDLK_F11, none, PcKey::f11},
    {SDLK_F12, none, PcKey::f12},
    {SDLK_HOME, SDLK_KP_7, PcKey::home},
    {SDLK_UP, SDLK_KP_8, PcKey::up},
    {SDLK_PAGEUP, SDLK_KP_9, PcKey::page_up},
    {SDLK_LEFT, SDLK_KP_4, PcKey::left},
    {SDLK_RIGHT, SDLK_KP_6, PcKey::right},
    {SDLK_END, SDLK_KP_1, PcKey::end},
    {SDLK_DOWN, SDLK_KP_2, PcKey::down},
    {SDLK_PAGEDOWN, SDLK_KP_3, PcKey::page_down},
    {SDLK_INSERT, SDLK_KP_0, PcKey::insert},
    {SDLK_DELETE, SDLK_KP_PERIOD, PcKey::del},
};

void two(std::deque<int>& out, int scan) {
  out.push_back(0);
  out.push_back(scan);
}

// The digit of a number-pad key, or -1.
int keypad_digit(SDL_Keycode sym) {
  if (sym == SDLK_KP_0) return 0;
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return static_cast<int>(sym - SDLK_KP_1) + 1;
  return -1;
}

// Keys that only change what other keys give; they leave an Alt number going.
bool modifier_key(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LALT: case SDLK_RALT: case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL:
    case SDLK_RCTRL: case SDLK_MODE: case SDLK_NUMLOCKCLEAR: case SDLK_CAPSLOCK:
    case SDLK_LGUI: case SDLK_RGUI:
      return true;
    default:
      return false;
  }
}

// The character a key gives with AltGr as the chart writes it: the letter (capital with
// Shift), `\` or, with Shift, `|`; other keys unshifted as themselves. 0 for none.
char altgr_character(SDL_Keycode sym, bool shift) {
  if (sym >= SDLK_a && sym <= SDLK_z)
    return static_cast<char>((shift ? 'A' : 'a') + static_cast<int>(sym - SDLK_a));
  if (sym == SDLK_BACKSLASH) return shift ? '|' : '\\';
  if (!shift && sym > ' ' && sym < 0x7f) return static_cast<char>(sym);
  return 0;
}

// The key codes of the chart's row for AltGr with `key`, or null.
const std::vector<unsigned char>* altgr_codes(char key) {
  if (!key) return nullptr;
  for (const ztext::KeyRow& row : ztext::builtin_chart().rows)
    if (row.altgr == key) return &row.codes;
  return nullptr;
}

void type(std::string_view keys, std::deque<int>& out) {
  for (const char k : keys) out.push_back(static_cast<unsigned char>(k));
}

// The US key at a scan code, for the keys that shortcuts use; SDLK_UNKNOWN for others.
SDL_Keycode us_key(SDL_Scancode scan) {
  if (scan >= SDL_SCANCODE_A && scan <= SDL_SCANCODE_Z)
    return SDLK_a + static_cast<SDL_Keycode>(scan - SDL_SCANCODE_A);
  if (scan >= SDL_SCANCODE_1 && scan <= SDL_SCANCODE_9)
    return SDLK_1 + static_cast<SDL_Keycode>(scan - SDL_SCANCODE_1);
  switch (scan) {
    case SDL_SCANCODE_0: return SDLK_0;
    case SDL_SCANCODE_MINUS: return SDLK_MINUS;
    case SDL_SCANCODE_EQUALS: return SDLK_EQUALS;
    case SDL_SCANCODE_LEFTBRACKET: return SDLK_LEFTBRACKET;
    case SDL_SCANCODE_RIGHTBRACKET: return SDLK_RIGHTBRACKET;
    case SDL_SCANCODE_BACKSLASH: return SDLK_BACKSLASH;
    case SDL_SCANCODE_SEMICOLON: return SDLK_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE: return SDLK_QUOTE;
    case SDL_SCANCODE_GRAVE: return SDLK_BACKQUOTE;
    case SDL_SCANCODE_COMMA: return SDLK_COMMA;
    case SDL_SCANCODE_PERIOD: return SDLK_PERIOD;
    case SDL_SCANCODE_SLASH: return SDLK_SLASH;
    case SDL_SCANCODE_SPACE: return SDLK_SPACE;
    default: return SDLK_UNKNOWN;
  }
}

// A Devanagari sign that belongs to the letter before it (the nukta, vowel signs, the
// nasal signs, virama, visarga), which a layout may send on its own.
bool joins_letter_before(char32_t c) {
  return (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x094F) ||
         (c >= 0x0951 && c <= 0x0957) || c == 0x0962 || c == 0x0963;
}

// The first code point of UTF-8 that starts with a three-byte sequence, or 0.
char32_t first_of_three(std::string_view utf8) {
  if (utf8.size() < 3 || (static_cast<unsigned char>(utf8[0]) & 0xF0) != 0xE0) return 0;
  return (static_cast<char32_t>(utf8[0] & 0x0F) << 12) |
         (static_cast<char32_t>(utf8[1] & 0x3F) << 6) | static_cast<char32_t>(utf8[2] & 0x3F);
}

// How long after its key-down a press's own text may come.
constexpr std::uint32_t own_text_ms = 100;

// The text is the one character `sym` (either case for a Latin letter).
bool is_letter(const char* utf8, SDL_Keycode sym) {
  const std::string_view text = utf8;
  if (text.size() == 1) {
    const char c = text[0];
    return c == sym || (c >= 'A' && c <= 'Z' && c - 'A' + 'a' == sym);
  }
  return text.size() == 3 && static_cast<SDL_Keycode>(first_of_three(text)) == sym;
}

bool is_ascii(const char* utf8) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p)
    if (*p >= 0x80) return false;
  return true;
}

}  // namespace

SDL_Keycode latin_key(const SDL_Keysym& key) {
  if (key.sym >= 0 && key.sym < 0x80) return key.sym;
  // Keys such as F1 or the arrows are no letters, whatever their scan code.
  if (key.sym & SDLK_SCANCODE_MASK) return SDLK_UNKNOWN;
  return us_key(key.scancode);
}

bool is_break(const SDL_Keysym& key, bool displaying) {
  if (!(key.mod & KMOD_CTRL)) return false;
  if (key.sym == SDLK_PAUSE || key.scancode == SDL_SCANCODE_PAUSE) return true;
  return displaying && latin_key(key) == SDLK_c && !(key.mod & (KMOD_ALT | KMOD_SHIFT));
}

void KeyMapper::translate(const SDL_Event& event, std::deque<int>& out) {
  // Only the event right behind a key-down can be that press's own text.
  const bool expected = own_text_expected_;
  own_text_expected_ = false;
  switch (event.type) {
    case SDL_KEYDOWN:
      key_down(event.key, out);
      break;
    case SDL_KEYUP:
      key_up(event.key.keysym, out);
      break;
    case SDL_TEXTINPUT:
      own_text_expected_ = expected;
      text(event.text, out);
      own_text_expected_ = false;
      break;
    case SDL_TEXTEDITING:
      // Only an input method edits; IBus and fcitx5 send an empty pre-edit as the window
      // gets the keyboard, also for engines that commit every key at once.
      preedit_ = event.edit.text;
      ime_seen_ = true;
      if (holding_) {
        ime_since_held_ = true;
        // The syllable the held presses wait for (SDL's pre-edit at the press can be behind).
        if (!preedit_.empty() && !committed_since_held_) held_preedit_ = preedit_;
      }
      break;
    default:
      break;
  }
}

void KeyMapper::taken(const SDL_KeyboardEvent& key) {
  own_text_expected_ = true;
  own_text_dropped_ = true;
  own_text_time_ = key.timestamp;
  own_text_letter_ = SDLK_UNKNOWN;  // whatever the layout gives with Shift
  last_text_.clear();
}

std::size_t KeyMapper::paste(std::string_view utf8, std::deque<int>& out) {
  const platform::TypedKeys typed = platform::keys_from_text(utf8);
  type(typed.keys, out);
  last_text_.clear();
  unknown_ += typed.unknown;
  return typed.dropped;
}

void KeyMapper::key_up(const SDL_Keysym& key, std::deque<int>& out) {
  if (key.sym != SDLK_LALT || alt_number_ < 0) return;
  // The number modulo 256, as the BIOS keeps it in one byte; 0 gives nothing.
  if (alt_number_ > 0) {
    if (holding_) held_.push_back(static_cast<char>(alt_number_));
    else out.push_back(alt_number_);
    last_text_.clear();
  }
  alt_number_ = -1;
}

void KeyMapper::key_down(const SDL_KeyboardEvent& event, std::deque<int>& out) {
  const SDL_Keysym& key = event.keysym;
  if (modifier_key(key.sym)) return;  // Shift, Ctrl, Alt alone: nothing, and no text
  taken_preedit_.clear();
  std::string codes;
  bool gives_text = true;
  codes_of(key, codes, gives_text);
  own_text_expected_ = gives_text;
  // With Ctrl the only text a press can give is its own letter (X gives a control
  // character, which SDL drops, for a Latin one): other text right behind it is a commit.
  own_text_letter_ = (key.mod & KMOD_CTRL) ? key.sym : SDLK_UNKNOWN;
  // Whatever text this press still sends is dropped: it was read as a key already, or it
  // was pressed with Ctrl or Alt, where a PC gives no printable character.
  own_text_dropped_ = !codes.empty() || (key.mod & (KMOD_CTRL | KMOD_LALT)) ||
                      alt_number_ >= 0;
  own_text_time_ = event.timestamp;
  if (!codes.empty()) last_text_.clear();
  // SDL reads the key events waiting on the display first and only then what the input
  // method sent for them, so a press that the input method let through comes before the
  // commits of the keys it took before it (and the commit of the syllable this press
  // ends). With an input method about, every press waits until the events read with it
  // are in (settle). A press behind the input method's events begins the next reading:
  // the presses held before it go first.
  if (holding_ && ime_since_held_) settle(out);
  if (!holding_ && ime_seen_) {
    holding_ = true;
    held_at_ = event.timestamp;
    held_preedit_ = preedit_;
  }
  if (holding_) {
    held_ += codes;
    if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER || key.sym == SDLK_ESCAPE)
      held_commit_key_ = true;
  } else {
    type(codes, out);
  }
}

void KeyMapper::codes_of(const SDL_Keysym& key, std::string& codes, bool& gives_text) {
  std::deque<int> out;
  const bool ctrl = key.mod & KMOD_CTRL;
  // Only the left Alt is Alt: the right one is AltGr on many layouts, and what it makes
  // of a key comes as text.
  const bool alt = key.mod & KMOD_LALT;
  const bool shift = key.mod & KMOD_SHIFT;
  const bool num_lock = key.mod & KMOD_NUM;
  const SDL_Keycode sym = key.sym;
  const SDL_Keycode latin = latin_key(key);
  // AltGr is the right Alt, or the mode switch that layouts with a third level make of it.
  const bool altgr = !ctrl && !alt && (key.mod & (KMOD_RALT | KMOD_MODE));

  const int digit = keypad_digit(sym);
  if (alt && !ctrl && digit >= 0) {
    alt_number_ = ((alt_number_ < 0 ? 0 : alt_number_) * 10 + digit) % 256;
    return;
  }
  alt_number_ = -1;  // any other key ends the number

  if (altgr) {
    if (const std::vector<unsigned char>* codes_of_row = altgr_codes(altgr_character(sym, shift))) {
      for (const unsigned char c : *codes_of_row) codes.push_back(static_cast<char>(c));
      return;
    }
  }

  for (const ExtendedKey& k : extended_keys) {
    // With Num Lock on the number pad types digits, which come as text.
    if (sym == k.key || (sym == k.keypad && k.keypad != none && !num_lock)) {
      push_extended(k.pc, {shift, ctrl, alt}, out);
      gives_text = false;
      break;
    }
  }
  if (out.empty()) {
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
      out.push_back(ctrl ? 10 : 13);
      gives_text = false;
    } else if (sym == SDLK_ESCAPE) {
      out.push_back(27);
      gives_text = false;
    } else if (sym == SDLK_TAB) {
      if (shift) two(out, shift_tab_scan);
      else out.push_back(9);
      gives_text = false;
    } else if (ctrl && alt) {
      // Ctrl+Alt with a key gives nothing on a PC, and desktops keep most of them.
    } else if (ctrl && latin >= SDLK_a && latin <= SDLK_z) {
      out.push_back(static_cast<int>(latin - SDLK_a) + 1);
    } else if (ctrl && sym == SDLK_BACKSPACE) {
      out.push_back(127);
      gives_text = false;
    } else if (ctrl) {
      if (const int code = ctrl_code(static_cast<char32_t>(latin)); code >= 0) out.push_back(code);
    } else if (sym == SDLK_BACKSPACE) {
      out.push_back(8);
      gives_text = false;
    } else if (alt && latin > 0 && latin < 128) {
      push_alt_key(static_cast<char32_t>(latin), out);
    }
  }
  for (const int c : out) codes.push_back(static_cast<char>(c));
}

void KeyMapper::text(const SDL_TextInputEvent& event, std::deque<int>& out) {
  if (!taken_preedit_.empty()) {
    const bool late_commit =
        taken_preedit_ == event.text && event.timestamp - taken_at_ <= commit_wait_ms;
    taken_preedit_.clear();
    if (late_commit) return;  // the syllable was the key already
  }
  // SDL sends a press and its text one right after the other, so the order of the events
  // pairs them; on a busy machine their stamps can lie apart, and the stamp only bounds
  // how far, for a press that turns out to give no text.
  const bool own = own_text_expected_ && event.timestamp - own_text_time_ <= own_text_ms &&
                   (own_text_letter_ == SDLK_UNKNOWN || is_letter(event.text, own_text_letter_));
  if (own && own_text_dropped_) return;
  if (own && holding_) {
    // The text of a press held behind the pre-edit (the space that commits it) waits too.
    const platform::TypedKeys typed = platform::keys_from_text(event.text);
    held_ += typed.keys;
    unknown_ += typed.unknown;
    return;
  }
  // Text that no press of ours gave while presses are held is the input method's commit,
  // of keys typed before them: it goes first, and they follow once all is read.
  type_text(event.text, out);
  if (!own && holding_) ime_since_held_ = committed_since_held_ = true;
}

void KeyMapper::type_text(const char* utf8, std::deque<int>& out) {
  if (is_ascii(utf8)) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p)
      if (*p >= 0x20 && *p < 0x7f) out.push_back(*p);
    last_text_.clear();
    return;
  }
  // A Devanagari layout or an input method: the keys that draw what it sent.
  platform::TypedKeys typed = platform::keys_from_text(utf8);
  std::string text = utf8;
  // A sign sent on its own behind its letter (InScript's nukta key after क): where the
  // letter and the sign have one key together, the letter's keys are taken back.
  if (typed.unknown > 0 && !last_text_.empty() && joins_letter_before(first_of_three(utf8))) {
    const std::string joined_text = last_text_ + utf8;
    platform::TypedKeys joined = platform::keys_from_text(joined_text);
    if (joined.unknown < typed.unknown) {
      std::size_t back = last_keys_;
      // Those keys still waiting in the queue go; those the shell took are rubbed out.
      while (back > 0 && !out.empty()) {
        out.pop_back();
        --back;
      }
      for (; back > 0; --back) out.push_back(8);
      typed = std::move(joined);
      text = joined_text;
    }
  }
  type(typed.keys, out);
  if (typed.keys.empty()) {
    last_text_.clear();
  } else {
    last_text_ = text;
    last_keys_ = typed.keys.size();
  }
  unknown_ += typed.unknown;
}

void KeyMapper::release(std::deque<int>& out) {
  type(held_, out);
  if (!held_.empty()) last_text_.clear();
  held_.clear();
  held_preedit_.clear();
  holding_ = false;
  held_commit_key_ = false;
  ime_since_held_ = committed_since_held_ = false;
}

void KeyMapper::settle(std::deque<int>& out) {
  // Every event read with the presses is in. They go unless the input method still has a
  // syllable pending and has committed nothing since: then their own commit is still to
  // come (a slow input method), and they wait for it.
  if (holding_ && (preedit_.empty() || committed_since_held_)) release(out);
}

bool KeyMapper::expire(std::uint32_t now, std::deque<int>& out) {
  if (!holding_ || now - held_at_ < commit_wait_ms) return false;
  // No commit came: Enter or Escape commits the syllable itself, as a terminal does.
  const bool commit = held_commit_key_ && !held_preedit_.empty();
  if (commit) {
    type_text(held_preedit_.c_str(), out);
    preedit_.clear();
    // The input method is told to let go of it, and may commit it then: dropped.
    taken_preedit_ = held_preedit_;
    taken_at_ = now;
  }
  release(out);
  return commit;
}

int KeyMapper::take_preedit(std::uint32_t now) {
  if (preedit_.empty()) return -1;
  const platform::TypedKeys typed = platform::keys_from_text(preedit_);
  taken_preedit_ = preedit_;
  taken_at_ = now;
  preedit_.clear();
  return typed.keys.empty() ? ' ' : static_cast<unsigned char>(typed.keys.front());
}

}  // namespace platform::sdl
