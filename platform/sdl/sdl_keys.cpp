#include "platform/sdl/sdl_keys.h"

#include <cstdint>
#include <cstdio>
#include <string>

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

}  // namespace

bool is_break(const SDL_Keysym& key, bool displaying) {
  if (!(key.mod & KMOD_CTRL)) return false;
  if (key.sym == SDLK_PAUSE || key.scancode == SDL_SCANCODE_PAUSE) return true;
  return displaying && key.sym == SDLK_c && !(key.mod & (KMOD_ALT | KMOD_SHIFT));
}

void KeyMapper::translate(const SDL_Event& event, std::deque<int>& out) {
  if (event.type == SDL_KEYDOWN) key_down(event.key.keysym, out);
  else if (event.type == SDL_KEYUP) key_up(event.key.keysym, out);
  else if (event.type == SDL_TEXTINPUT) text(event.text.text, out);
}

std::size_t KeyMapper::paste(std::string_view utf8, std::deque<int>& out) {
  const platform::TypedKeys typed = platform::keys_from_text(utf8);
  type(typed.keys, out);
  return typed.dropped;
}

void KeyMapper::key_up(const SDL_Keysym& key, std::deque<int>& out) {
  if (key.sym != SDLK_LALT || alt_number_ < 0) return;
  // The number modulo 256, as the BIOS keeps it in one byte; 0 gives nothing.
  if (alt_number_ > 0) out.push_back(alt_number_);
  alt_number_ = -1;
}

void KeyMapper::key_down(const SDL_Keysym& key, std::deque<int>& out) {
  const std::size_t before = out.size();
  const bool ctrl = key.mod & KMOD_CTRL;
  // Only the left Alt is Alt: the right one is AltGr on many layouts, and what it makes
  // of a key comes as text.
  const bool alt = key.mod & KMOD_LALT;
  const bool shift = key.mod & KMOD_SHIFT;
  const bool num_lock = key.mod & KMOD_NUM;
  const SDL_Keycode sym = key.sym;
  // AltGr is the right Alt, or the mode switch that layouts with a third level make of it.
  const bool altgr = !ctrl && !alt && (key.mod & (KMOD_RALT | KMOD_MODE));

  const int digit = keypad_digit(sym);
  if (alt && !ctrl && digit >= 0) {
    alt_number_ = ((alt_number_ < 0 ? 0 : alt_number_) * 10 + digit) % 256;
    text_blocked_ = true;
    return;
  }
  if (!modifier_key(sym)) alt_number_ = -1;  // any other key ends the number

  if (altgr) {
    if (const std::vector<unsigned char>* codes = altgr_codes(altgr_character(sym, shift))) {
      for (const unsigned char c : *codes) out.push_back(c);
      text_blocked_ = true;
      return;
    }
  }

  for (const ExtendedKey& k : extended_keys) {
    // With Num Lock on the number pad types digits, which come as text.
    if (sym == k.key || (sym == k.keypad && k.keypad != none && !num_lock)) {
      push_extended(k.pc, {shift, ctrl, alt}, out);
      break;
    }
  }
  if (out.size() == before) {
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
      out.push_back(ctrl ? 10 : 13);
    } else if (sym == SDLK_ESCAPE) {
      out.push_back(27);
    } else if (sym == SDLK_TAB) {
      if (shift) two(out, shift_tab_scan);
      else out.push_back(9);
    } else if (ctrl && alt) {
      // Ctrl+Alt with a key gives nothing on a PC, and desktops keep most of them.
    } else if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {
      out.push_back(static_cast<int>(sym - SDLK_a) + 1);
    } else if (ctrl && sym == SDLK_BACKSPACE) {
      out.push_back(127);
    } else if (ctrl) {
      if (const int code = ctrl_code(static_cast<char32_t>(sym)); code >= 0) out.push_back(code);
    } else if (sym == SDLK_BACKSPACE) {
      out.push_back(8);
    } else if (alt && sym >= 0 && sym < 128) {
      push_alt_key(static_cast<char32_t>(sym), out);
    }
  }
  // Whatever text this press still sends is dropped: it was read as a key already, or it
  // was pressed with Ctrl or Alt, where a PC gives no printable character.
  text_blocked_ = out.size() != before || ctrl || alt;
}

void KeyMapper::text(const char* utf8, std::deque<int>& out) {
  if (text_blocked_) return;
  bool ascii = true;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p)
    ascii = ascii && *p < 0x80;
  if (ascii) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p)
      if (*p >= 0x20 && *p < 0x7f) out.push_back(*p);
    return;
  }
  // A Devanagari layout or an input method: the keys that draw what it sent.
  if (const std::size_t dropped = paste(utf8, out))
    std::fprintf(stderr, "zarvik: %zu typed character%s with no key left out\n", dropped,
                 dropped == 1 ? "" : "s");
}

}  // namespace platform::sdl
