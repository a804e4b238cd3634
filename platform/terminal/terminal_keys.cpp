#include "platform/terminal/terminal_keys.h"

#include "platform/backend/pc_keys.h"
#include "unicode/typed_text.h"

namespace platform::terminal {

namespace {

// xterm's terminfo names F13 and up for the function keys with modifiers: Shift F13-F24,
// Ctrl F25-F36, Ctrl+Shift F37-F48, Alt F49-F60.
bool function_key(int number, int mods, std::deque<int>& out) {
  Modifiers m = {(mods & TERMKEY_KEYMOD_SHIFT) != 0, (mods & TERMKEY_KEYMOD_CTRL) != 0,
                 (mods & TERMKEY_KEYMOD_ALT) != 0};
  if (number < 1 || number > 60) return false;
  const int bank = (number - 1) / 12;
  if (bank == 1) m.shift = true;
  if (bank == 2 || bank == 3) m.ctrl = true;
  if (bank == 4) m.alt = true;
  push_extended(static_cast<PcKey>(static_cast<int>(PcKey::f1) + (number - 1) % 12), m, out);
  return true;
}

void utf8_append(std::string& s, long c) {
  const auto u = static_cast<unsigned long>(c);
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (u >> 18));
    s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

KeyDecoder::KeyDecoder(const char* term)
    : tk_(termkey_new_abstract(term && *term ? term : "xterm",
                               TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CONVERTKP)) {
  termkey_set_buffer_size(tk_, 4096);
  // Del is Backspace on most keyboards' terminals; the Delete key has its own sequence.
  termkey_set_canonflags(tk_, termkey_get_canonflags(tk_) | TERMKEY_CANON_DELBS);
}

KeyDecoder::~KeyDecoder() { termkey_destroy(tk_); }

void KeyDecoder::feed(const char* bytes, std::size_t size, std::deque<int>& out) {
  while (size > 0) {
    const std::size_t n = termkey_push_bytes(tk_, bytes, size);
    bytes += n;
    size -= n;
    // Whole keys are taken out as the buffer fills, so no byte of a long paste is lost.
    decode(out);
    if (n == 0 && termkey_get_buffer_remaining(tk_) == 0) flush(out);  // no key ends in it
  }
}

bool KeyDecoder::pending() const {
  return pasting_ || termkey_get_buffer_remaining(tk_) < termkey_get_buffer_size(tk_);
}

std::chrono::milliseconds KeyDecoder::wait() const {
  // A paste whose end mark is this long overdue is taken as ended.
  if (pasting_ && termkey_get_buffer_remaining(tk_) == termkey_get_buffer_size(tk_))
    return std::chrono::milliseconds(500);
  return std::chrono::milliseconds(termkey_get_waittime(tk_));
}

void KeyDecoder::decode(std::deque<int>& out) {
  TermKeyKey k;
  while (termkey_getkey(tk_, &k) == TERMKEY_RES_KEY) key(k, out);
  if (!pasting_) end_text(out);
}

void KeyDecoder::flush(std::deque<int>& out) {
  TermKeyKey k;
  decode(out);
  while (termkey_getkey_force(tk_, &k) == TERMKEY_RES_KEY) key(k, out);
  // A paste whose end mark never came ends with the input.
  pasting_ = false;
  end_text(out);
}

void KeyDecoder::end_text(std::deque<int>& out) {
  if (text_.empty()) return;
  const TypedKeys typed = keys_from_text(text_);
  for (const char c : typed.keys) out.push_back(static_cast<unsigned char>(c));
  dropped_ += typed.dropped;
  text_.clear();
}

void KeyDecoder::key(const TermKeyKey& k, std::deque<int>& out) {
  const int mods = k.modifiers;
  const bool shift = mods & TERMKEY_KEYMOD_SHIFT, ctrl = mods & TERMKEY_KEYMOD_CTRL,
             alt = mods & TERMKEY_KEYMOD_ALT;

  if (k.type == TERMKEY_TYPE_UNKNOWN_CSI) {
    long args[4];
    std::size_t n = 4;
    unsigned long command;
    if (termkey_interpret_csi(tk_, &k, args, &n, &command) == TERMKEY_RES_KEY && n >= 1 &&
        command == '~') {
      if (args[0] == 200) pasting_ = true;
      if (args[0] == 201) {
        pasting_ = false;
        end_text(out);
      }
    }
    return;
  }

  if (pasting_) {
    // Inside a paste every key is text again: the line breaks and tabs it holds come as
    // Enter, Ctrl+J and Tab.
    if (k.type == TERMKEY_TYPE_UNICODE) {
      if (ctrl && (k.code.codepoint == 'j' || k.code.codepoint == 'J')) text_ += '\n';
      else if (!ctrl) utf8_append(text_, k.code.codepoint);
    } else if (k.type == TERMKEY_TYPE_KEYSYM) {
      if (k.code.sym == TERMKEY_SYM_ENTER) text_ += '\r';
      else if (k.code.sym == TERMKEY_SYM_TAB) text_ += '\t';
      else if (k.code.sym == TERMKEY_SYM_SPACE) text_ += ' ';
    }
    return;
  }

  if (k.type == TERMKEY_TYPE_UNICODE) {
    const long c = k.code.codepoint;
    if (ctrl && alt) return;  // Ctrl+Alt with a key gives nothing on a PC
    if (ctrl) {
      end_text(out);
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out.push_back(static_cast<int>((c | 0x20) - 'a' + 1));
      else if (const int code = ctrl_code(static_cast<char32_t>(c)); code >= 0) out.push_back(code);
      return;
    }
    if (alt) {
      end_text(out);
      push_alt_key(static_cast<char32_t>(c), out);
      return;
    }
    // Characters are gathered, so that a syllable typed or sent at once is turned into
    // keys as a whole.
    utf8_append(text_, c);
    return;
  }

  end_text(out);
  if (k.type == TERMKEY_TYPE_FUNCTION) {
    function_key(k.code.number, mods, out);
    return;
  }
  if (k.type != TERMKEY_TYPE_KEYSYM) return;
  const Modifiers m = {shift, ctrl, alt};
  switch (k.code.sym) {
    case TERMKEY_SYM_ENTER: out.push_back(ctrl ? 10 : 13); break;
    case TERMKEY_SYM_ESCAPE: out.push_back(27); break;
    case TERMKEY_SYM_BACKSPACE: out.push_back(ctrl ? 127 : 8); break;
    case TERMKEY_SYM_SPACE: if (!ctrl && !alt) out.push_back(' '); break;
    case TERMKEY_SYM_TAB:
      if (shift) {
        out.push_back(0);
        out.push_back(shift_tab_scan);
      } else {
        out.push_back(9);
      }
      break;
    case TERMKEY_SYM_UP: push_extended(PcKey::up, m, out); break;
    case TERMKEY_SYM_DOWN: push_extended(PcKey::down, m, out); break;
    case TERMKEY_SYM_LEFT: push_extended(PcKey::left, m, out); break;
    case TERMKEY_SYM_RIGHT: push_extended(PcKey::right, m, out); break;
    case TERMKEY_SYM_HOME:
    case TERMKEY_SYM_FIND: push_extended(PcKey::home, m, out); break;
    case TERMKEY_SYM_END:
    case TERMKEY_SYM_SELECT: push_extended(PcKey::end, m, out); break;
    // Shift+PgUp and Shift+PgDn page through the scrollback, when the terminal lets them by.
    case TERMKEY_SYM_PAGEUP:
      if (shift && !ctrl && !alt) out.push_back(view_back_key);
      else push_extended(PcKey::page_up, m, out);
      break;
    case TERMKEY_SYM_PAGEDOWN:
      if (shift && !ctrl && !alt) out.push_back(view_forward_key);
      else push_extended(PcKey::page_down, m, out);
      break;
    case TERMKEY_SYM_INSERT: push_extended(PcKey::insert, m, out); break;
    case TERMKEY_SYM_DELETE: push_extended(PcKey::del, m, out); break;
    default: break;
  }
}

}  // namespace platform::terminal
