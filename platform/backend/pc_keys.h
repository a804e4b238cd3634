#pragma once
// The codes a PC keyboard gives through getch for the keys that are not characters, with
// Shift, Ctrl and Alt as the enhanced keyboard's BIOS gives them. Every backend that reads
// a keyboard turns its own key names into these, so all of them give the same codes.
#include <cstdint>
#include <deque>

namespace platform {

enum class PcKey : std::uint8_t {
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  home, up, page_up, left, right, end, down, page_down, insert, del,
};

struct Modifiers {
  bool shift = false, ctrl = false, alt = false;
};

inline constexpr int shift_tab_scan = 15;  // Shift+Tab: 0, 15

// Shift+PgUp and Shift+PgDn: no codes of the PC's but the backend's own, for the scrollback
// view; they never reach getch (platform::take_view_keys takes them out).
inline constexpr int view_back_key = 0x100, view_forward_key = 0x101;

// 0 then the scan code for `key` (Alt before Ctrl before Shift, as the BIOS chooses).
void push_extended(PcKey key, Modifiers mods, std::deque<int>& out);

// Alt with a letter (either case), a digit, '-' or '=': 0 and the scan code. False, with
// nothing pushed, for any other character.
bool push_alt_key(char32_t c, std::deque<int>& out);

// The control code Ctrl gives with a character that is no letter ('[' 27, '\\' 28, ']' 29,
// '6' or '^' 30, '-' or '_' 31), or -1 when a PC gives none.
int ctrl_code(char32_t c);

}  // namespace platform
