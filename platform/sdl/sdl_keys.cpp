#include "platform/sdl/sdl_keys.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/typed_text.h"
#include "tools/zarvik-text/chart.h"

namespace platform::sdl {

namespace {

// The keys a PC gives as 0 and a scan code, with the codes of the enhanced keyboard's BIOS
// for Shift, Ctrl and Alt. `keypad` is the same key on the number pad with Num Lock off.
struct ExtendedKey {
  SDL_Keycode key;
  SDL_Keycode keypad;
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr SDL_Keycode none = SDLK_UNKNOWN;

constexpr ExtendedKey extended_keys[] = {
    {SDLK_F1, none, 59, 84, 94, 104},
    {SDLK_F2, none, 60, 85, 95, 105},
    {SDLK_F3, none, 61, 86, 96, 106},
    {SDLK_F4, none, 62, 87, 97, 107},
    {SDLK_F5, none, 63, 88, 98, 108},
    {SDLK_F6, none, 64, 89, 99, 109},
    {SDLK_F7, none, 65, 90, 100, 110},
    {SDLK_F8, none, 66, 91, 101, 111},
    {SDLK_F9, none, 67, 92, 102, 112},
    {SDLK_F10, none, 68, 93, 103, 113},
    {SDLK_F11, none, 133, 135, 137, 139},
    {SDLK_F12, none, 134, 136, 138, 140},
    {SDLK_HOME, SDLK_KP_7, 71, 71, 119, 151},
    {SDLK_UP, SDLK_KP_8, 72, 72, 141, 152},
    {SDLK_PAGEUP, SDLK_KP_9, 73, 73, 132, 153},
    {SDLK_LEFT, SDLK_KP_4, 75, 75, 115, 155},
    {SDLK_RIGHT, SDLK_KP_6, 77, 77, 116, 157},
    {SDLK_END, SDLK_KP_1, 79, 79, 117, 159},
    {SDLK_DOWN, SDLK_KP_2, 80, 80, 145, 160},
    {SDLK_PAGEDOWN, SDLK_KP_3, 81, 81, 118, 161},
    {SDLK_INSERT, SDLK_KP_0, 82, 82, 146, 162},
    {SDLK_DELETE, SDLK_KP_PERIOD, 83, 83, 147, 163},
};

// Scan codes of the letter keys a..z, for Alt+letter.
constexpr std::uint8_t letter_scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Ctrl with a key other than a letter: the control characters a PC gives for them.
struct CtrlKey {
  SDL_Keycode key;
  int code;
};
constexpr CtrlKey ctrl_keys[] = {
    {SDLK_LEFTBRACKET, 27}, {SDLK_BACKSLASH, 28}, {SDLK_RIGHTBRACKET, 29},
    {SDLK_6, 30},           {SDLK_MINUS, 31},     {SDLK_BACKSPACE, 127},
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
      two(out, alt ? k.alt : ctrl ? k.ctrl : shift ? k.shift : k.plain);
      break;
    }
  }
  if (out.size() == before) {
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
      out.push_back(ctrl ? 10 : 13);
    } else if (sym == SDLK_ESCAPE) {
      out.push_back(27);
    } else if (sym == SDLK_TAB) {
      if (shift) two(out, 15);
      else out.push_back(9);
    } else if (ctrl && alt) {
      // Ctrl+Alt with a key gives nothing on a PC, and desktops keep most of them.
    } else if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {
      out.push_back(static_cast<int>(sym - SDLK_a) + 1);
    } else if (ctrl) {
      for (const CtrlKey& k : ctrl_keys)
        if (sym == k.key) out.push_back(k.code);
    } else if (sym == SDLK_BACKSPACE) {
      out.push_back(8);
    } else if (alt && sym >= SDLK_a && sym <= SDLK_z) {
      two(out, letter_scan[sym - SDLK_a]);
    } else if (alt && sym >= SDLK_1 && sym <= SDLK_9) {
      two(out, 120 + static_cast<int>(sym - SDLK_1));
    } else if (alt && sym == SDLK_0) {
      two(out, 129);
    } else if (alt && sym == SDLK_MINUS) {
      two(out, 130);
    } else if (alt && sym == SDLK_EQUALS) {
      two(out, 131);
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
