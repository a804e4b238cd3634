#include "platform/terminal/terminal_keys.h"

#include "platform/terminal/terminal_libraries.h"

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

// A code point that is no character (kitty's CSI u can name any number) adds nothing.
void utf8_append(std::string& s, long c) {
  if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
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

// Continuation bytes a UTF-8 lead byte asks for, or -1 when it starts no character.
int continuation_bytes(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 1;
  if (b >= 0xE0 && b <= 0xEF) return 2;
  if (b >= 0xF0 && b <= 0xF4) return 3;
  return -1;
}

// A control sequence longer than this is no key (libtermkey's own limit is its buffer).
constexpr std::size_t longest_csi = 64;
// Nor is one with a number of more digits than this (the greatest code point has 7).
constexpr int longest_number = 7;

// libtermkey's decoder for `term`, the library loaded first if the backend has not yet.
TermKey* new_decoder(const char* term) {
  require_terminal_libraries();
  return termkey_new_abstract(term && *term ? term : "xterm",
                              TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CONVERTKP);
}

}  // namespace

KeyDecoder::KeyDecoder(const char* term) : tk_(new_decoder(term)) {
  termkey_set_buffer_size(tk_, 4096);
  // Del is Backspace on most keyboards' terminals; the Delete key has its own sequence.
  termkey_set_canonflags(tk_, termkey_get_canonflags(tk_) | TERMKEY_CANON_DELBS);
}

KeyDecoder::~KeyDecoder() { termkey_destroy(tk_); }

// libtermkey 0.22 looks up a CSI sequence's handler by its final byte alone but then indexes
// its key table with the intermediate and private bytes still added in, so `ESC [ 1 SP A`,
// `ESC [ / P` or `ESC [ ? A` read far outside the table (a crash, or a made-up key). No key
// is sent that way, so such a sequence is left out before libtermkey sees it: what passes is
// a CSI sequence of digits, `;` and `:` only, ESC, ASCII, and whole well-formed UTF-8
// characters. Since nothing else passes, where libtermkey starts a key is where this screen
// started one too, and a stray 0x9B (the 8-bit CSI) can never begin a sequence for it.
// `ESC [ M` is left out as well: libtermkey would take the three bytes after it as a mouse
// report, and the mouse is never asked for.
void KeyDecoder::screen_byte(unsigned char b, std::string& pass) {
  // A unit is whole: it goes on with the ESCs before it.
  const auto give = [&](std::string_view unit) {
    pass.append(escapes_, '\x1b');
    pass += unit;
    escapes_ = 0;
  };
  if (in_csi_) {
    if (held_.size() < longest_csi) held_ += static_cast<char>(b);
    else csi_bad_ = true;
    // libtermkey reads a number into a long without a bound, and a negative one indexes
    // its tables from below: no key's number has more digits than a code point's.
    csi_digits_ = b >= '0' && b <= '9' ? csi_digits_ + 1 : 0;
    if (csi_digits_ > longest_number) csi_bad_ = true;
    if (b >= 0x40 && b <= 0x7F) {  // the final byte, as libtermkey finds it
      // kitty's CSI u always names its key; without the number libtermkey reads before its
      // table.
      const bool unnamed = b == 'u' && !(held_[1] >= '0' && held_[1] <= '9');
      if (!csi_bad_ && b != 'M' && !unnamed) give(held_);
      else escapes_ = 0;  // the ESC was the sequence's
      held_.clear();
      in_csi_ = csi_bad_ = false;
    } else if (!((b >= '0' && b <= '9') || b == ';' || b == ':')) {
      csi_bad_ = true;
    }
    return;
  }
  if (continuation_ > 0) {
    if ((b & 0xC0) == 0x80) {
      held_ += static_cast<char>(b);
      if (--continuation_ == 0) {
        give(held_);
        held_.clear();
      }
      return;
    }
    // Cut short: no character, and this byte starts afresh.
    held_.clear();
    continuation_ = 0;
  }
  if (b == 0x1b) {
    if (escapes_ == 2) pass += '\x1b';  // Escape; the two after it wait for what follows
    else ++escapes_;
  } else if (b == '[' && escapes_ > 0) {
    held_.assign(1, '[');
    in_csi_ = true;
    csi_digits_ = 0;
  } else if (b < 0x80) {
    give(std::string_view(reinterpret_cast<const char*>(&b), 1));
  } else if (const int more = continuation_bytes(b); more > 0) {
    held_ = static_cast<char>(b);
    continuation_ = more;
  }
  // Any other byte starts no character and is left out.
}

void KeyDecoder::feed(const char* bytes, std::size_t size, std::deque<int>& out) {
  std::string pass;
  for (std::size_t i = 0; i < size; ++i) screen_byte(static_cast<unsigned char>(bytes[i]), pass);
  push(pass, out);
}

void KeyDecoder::push(std::string_view pass, std::deque<int>& out) {
  const char* bytes = pass.data();
  std::size_t size = pass.size();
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
  return pasting_ || !held_.empty() || escapes_ > 0 || termkey_get_buffer_remaining(tk_) < termkey_get_buffer_size(tk_);
}

std::chrono::milliseconds KeyDecoder::wait() const {
  // A paste whose end mark is this long overdue is taken as ended.
  if (pasting_ && held_.empty() && escapes_ == 0 &&
      termkey_get_buffer_remaining(tk_) == termkey_get_buffer_size(tk_))
    return std::chrono::milliseconds(500);
  return std::chrono::milliseconds(termkey_get_waittime(tk_));
}

void KeyDecoder::decode(std::deque<int>& out) {
  TermKeyKey k;
  while (termkey_getkey(tk_, &k) == TERMKEY_RES_KEY) key(k, out);
  if (!pasting_) end_text(out);
}

void KeyDecoder::flush(std::deque<int>& out) {
  // What was held back is given as it stands: ESCs and a sequence cut short but harmless so
  // far go on to libtermkey, which makes keys of them; half a character or a bad sequence
  // is dropped.
  std::string rest(escapes_, '\x1b');
  if (in_csi_ && !csi_bad_) rest += held_;
  push(rest, out);
  held_.clear();
  escapes_ = 0;
  in_csi_ = csi_bad_ = false;
  continuation_ = 0;
  TermKeyKey k;
  decode(out);
  while (termkey_getkey_force(tk_, &k) == TERMKEY_RES_KEY) key(k, out);
  // A paste whose end mark never came ends with the input.
  pasting_ = false;
  end_text(out);
}

void KeyDecoder::set_program(std::deque<ProgramInput>* program) {
  std::deque<int> none;
  end_text(none);  // what was typed so far goes where it was meant to
  program_ = program;
}

void KeyDecoder::end_text(std::deque<int>& out) {
  if (text_.empty()) return;
  if (program_) {
    ProgramInput in;
    in.kind = ProgramInput::Kind::text;
    in.text = std::move(text_);
    text_.clear();
    program_->push_back(std::move(in));
    return;
  }
  const TypedKeys typed = keys_from_text(text_);
  for (const char c : typed.keys) out.push_back(static_cast<unsigned char>(c));
  dropped_ += typed.dropped;
  unknown_ += typed.unknown;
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
      if (args[0] == 200) {
        end_text(out);  // what was typed before is no part of the paste
        pasting_ = true;
      }
      if (args[0] == 201) {
        pasting_ = false;
        if (program_) {
          ProgramInput in;
          in.kind = ProgramInput::Kind::paste;
          in.text = std::move(text_);
          text_.clear();
          program_->push_back(std::move(in));
        }
        const std::size_t before = out.size();
        end_text(out);
        pasted_ += out.size() - before;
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

  if (program_) {
    program_key(k, out);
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

void KeyDecoder::program_key(const TermKeyKey& k, std::deque<int>& out) {
  const int mods = k.modifiers;
  ProgramInput in;
  in.mods = {(mods & TERMKEY_KEYMOD_SHIFT) != 0, (mods & TERMKEY_KEYMOD_CTRL) != 0,
             (mods & TERMKEY_KEYMOD_ALT) != 0};
  if (k.type == TERMKEY_TYPE_UNICODE) {
    if (!in.mods.ctrl && !in.mods.alt) {
      utf8_append(text_, k.code.codepoint);  // gathered, as typed
      return;
    }
    end_text(out);
    in.kind = ProgramInput::Kind::character;
    in.character = static_cast<char32_t>(k.code.codepoint);
    in.mods.shift = false;  // in the character already
    program_->push_back(std::move(in));
    return;
  }
  end_text(out);
  in.kind = ProgramInput::Kind::key;
  if (k.type == TERMKEY_TYPE_FUNCTION) {
    // xterm's terminfo names F13 and up for the function keys with modifiers.
    const int number = k.code.number;
    if (number < 1 || number > 60) return;
    const int bank = (number - 1) / 12;
    if (bank == 1) in.mods.shift = true;
    if (bank == 2 || bank == 3) in.mods.ctrl = true;
    if (bank == 3) in.mods.shift = true;
    if (bank == 4) in.mods.alt = true;
    in.key = static_cast<ProgramKey>(static_cast<int>(ProgramKey::f1) + (number - 1) % 12);
    program_->push_back(std::move(in));
    return;
  }
  if (k.type != TERMKEY_TYPE_KEYSYM) return;
  const bool shift_only = in.mods.shift && !in.mods.ctrl && !in.mods.alt;
  switch (k.code.sym) {
    case TERMKEY_SYM_ENTER: in.key = ProgramKey::enter; break;
    case TERMKEY_SYM_ESCAPE: in.key = ProgramKey::escape; break;
    case TERMKEY_SYM_BACKSPACE: in.key = ProgramKey::backspace; break;
    case TERMKEY_SYM_TAB: in.key = ProgramKey::tab; break;
    case TERMKEY_SYM_SPACE:
      if (!in.mods.ctrl && !in.mods.alt) {
        text_ += ' ';
        return;
      }
      in.kind = ProgramInput::Kind::character;
      in.character = ' ';
      break;
    case TERMKEY_SYM_UP: in.key = ProgramKey::up; break;
    case TERMKEY_SYM_DOWN: in.key = ProgramKey::down; break;
    case TERMKEY_SYM_LEFT: in.key = ProgramKey::left; break;
    case TERMKEY_SYM_RIGHT: in.key = ProgramKey::right; break;
    case TERMKEY_SYM_HOME:
    case TERMKEY_SYM_FIND: in.key = ProgramKey::home; break;
    case TERMKEY_SYM_END:
    case TERMKEY_SYM_SELECT: in.key = ProgramKey::end; break;
    case TERMKEY_SYM_PAGEUP:
      if (shift_only) {
        out.push_back(view_back_key);
        return;
      }
      in.key = ProgramKey::page_up;
      break;
    case TERMKEY_SYM_PAGEDOWN:
      if (shift_only) {
        out.push_back(view_forward_key);
        return;
      }
      in.key = ProgramKey::page_down;
      break;
    case TERMKEY_SYM_INSERT: in.key = ProgramKey::insert; break;
    case TERMKEY_SYM_DELETE: in.key = ProgramKey::del; break;
    default: return;
  }
  program_->push_back(std::move(in));
}

}  // namespace platform::terminal
