#include "platform/dos/typed_input.h"

#include <string_view>

#include "platform/dos/vterm_library.h"
#include "unicode/utf8.h"

namespace dos {

namespace {

using platform::ProgramInput;
using platform::ProgramKey;

VTermModifier modifiers(platform::Modifiers m) {
  int v = VTERM_MOD_NONE;
  if (m.shift) v |= VTERM_MOD_SHIFT;
  if (m.alt) v |= VTERM_MOD_ALT;
  if (m.ctrl) v |= VTERM_MOD_CTRL;
  return static_cast<VTermModifier>(v);
}

VTermModifier alt_only(platform::Modifiers m) { return m.alt ? VTERM_MOD_ALT : VTERM_MOD_NONE; }

VTermKey vterm_key(ProgramKey k) {
  switch (k) {
    case ProgramKey::enter: return VTERM_KEY_ENTER;
    case ProgramKey::tab: return VTERM_KEY_TAB;
    case ProgramKey::backspace: return VTERM_KEY_BACKSPACE;
    case ProgramKey::escape: return VTERM_KEY_ESCAPE;
    case ProgramKey::up: return VTERM_KEY_UP;
    case ProgramKey::down: return VTERM_KEY_DOWN;
    case ProgramKey::left: return VTERM_KEY_LEFT;
    case ProgramKey::right: return VTERM_KEY_RIGHT;
    case ProgramKey::home: return VTERM_KEY_HOME;
    case ProgramKey::end: return VTERM_KEY_END;
    case ProgramKey::page_up: return VTERM_KEY_PAGEUP;
    case ProgramKey::page_down: return VTERM_KEY_PAGEDOWN;
    case ProgramKey::insert: return VTERM_KEY_INS;
    case ProgramKey::del: return VTERM_KEY_DEL;
    default:
      return static_cast<VTermKey>(
          VTERM_KEY_FUNCTION(static_cast<int>(k) - static_cast<int>(ProgramKey::f1) + 1));
  }
}

// xterm gives Enter, Tab, Backspace and Escape no CSI u forms: Shift and Ctrl change
// nothing but Shift+Tab (CSI Z, whatever else is held) and Ctrl+Backspace (BS).
void send_key(VTerm* vt, ProgramKey key, platform::Modifiers m) {
  switch (key) {
    case ProgramKey::tab:
      if (m.shift) vterm_keyboard_key(vt, VTERM_KEY_TAB, VTERM_MOD_SHIFT);
      else vterm_keyboard_key(vt, VTERM_KEY_TAB, alt_only(m));
      return;
    case ProgramKey::backspace:
      if (m.ctrl) vterm_keyboard_unichar(vt, 0x08, alt_only(m));
      else vterm_keyboard_key(vt, VTERM_KEY_BACKSPACE, alt_only(m));
      return;
    case ProgramKey::enter:
    case ProgramKey::escape:
      vterm_keyboard_key(vt, vterm_key(key), alt_only(m));
      return;
    default:
      vterm_keyboard_key(vt, vterm_key(key), modifiers(m));
      return;
  }
}

// Ctrl and Alt with a character; Shift is already in the character.
void send_character(VTerm* vt, char32_t c, platform::Modifiers m) {
  if (m.ctrl) {
    const int byte = xterm_control_byte(c);
    if (byte >= 0) c = static_cast<char32_t>(byte);
  }
  vterm_keyboard_unichar(vt, c, alt_only(m));
}

// Each character of UTF-8 `text`; bytes that are no character are left out. A pasted line
// ends in CR, as Enter would end it (xterm does the same).
void send_text(VTerm* vt, std::string_view text, bool pasted) {
  unicode::Utf8Decoder decoder;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto step = decoder.put(static_cast<unsigned char>(text[i]));
    if (step == unicode::Utf8Decoder::Step::broken) {
      decoder.reset();
      --i;  // the byte was not taken: it may start a character
      continue;
    }
    if (step != unicode::Utf8Decoder::Step::character) continue;
    char32_t c = decoder.code();
    if (pasted && c == '\n') {
      if (i > 0 && text[i - 1] == '\r') continue;  // CR LF is one line end
      c = '\r';
    }
    vterm_keyboard_unichar(vt, c, VTERM_MOD_NONE);
  }
}

}  // namespace

int xterm_control_byte(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return static_cast<int>(c & 0x1F);
  switch (c) {
    case ' ': case '@': case '`': case '2': return 0;
    case '[': case '{': case '3': return 27;
    case '\\': case '|': case '4': return 28;
    case ']': case '}': case '5': return 29;
    case '^': case '~': case '6': return 30;
    case '_': case '/': case '7': return 31;
    case '?': case '8': return 127;
    default: return -1;
  }
}

void send_typed_input(VTerm* vt, const ProgramInput& in) {
  switch (in.kind) {
    case ProgramInput::Kind::key:
      send_key(vt, in.key, in.mods);
      break;
    case ProgramInput::Kind::character:
      send_character(vt, in.character, in.mods);
      break;
    case ProgramInput::Kind::text:
      send_text(vt, in.text, false);
      break;
    case ProgramInput::Kind::paste:
      vterm_keyboard_start_paste(vt);  // the marks only when the command turned 2004 on
      send_text(vt, in.text, true);
      vterm_keyboard_end_paste(vt);
      break;
    case ProgramInput::Kind::mouse_move:
      vterm_mouse_move(vt, in.row, in.column, modifiers(in.mods));
      break;
    case ProgramInput::Kind::mouse_button:
      vterm_mouse_move(vt, in.row, in.column, modifiers(in.mods));
      vterm_mouse_button(vt, in.button, in.pressed, modifiers(in.mods));
      break;
  }
}

}  // namespace dos
