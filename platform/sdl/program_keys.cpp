#include "platform/sdl/program_keys.h"

#include "platform/sdl/sdl_keys.h"
#include "unicode/utf8.h"

namespace platform::sdl {

namespace {

struct NamedKey {
  SDL_Keycode key;
  SDL_Keycode keypad;  // the same key on the number pad with Num Lock off
  ProgramKey program;
};

constexpr SDL_Keycode none = SDLK_UNKNOWN;

constexpr NamedKey named_keys[] = {
    {SDLK_RETURN, SDLK_KP_ENTER, ProgramKey::enter},
    {SDLK_TAB, none, ProgramKey::tab},
    {SDLK_BACKSPACE, none, ProgramKey::backspace},
    {SDLK_ESCAPE, none, ProgramKey::escape},
    {SDLK_UP, SDLK_KP_8, ProgramKey::up},
    {SDLK_DOWN, SDLK_KP_2, ProgramKey::down},
    {SDLK_LEFT, SDLK_KP_4, ProgramKey::left},
    {SDLK_RIGHT, SDLK_KP_6, ProgramKey::right},
    {SDLK_HOME, SDLK_KP_7, ProgramKey::home},
    {SDLK_END, SDLK_KP_1, ProgramKey::end},
    {SDLK_PAGEUP, SDLK_KP_9, ProgramKey::page_up},
    {SDLK_PAGEDOWN, SDLK_KP_3, ProgramKey::page_down},
    {SDLK_INSERT, SDLK_KP_0, ProgramKey::insert},
    {SDLK_DELETE, SDLK_KP_PERIOD, ProgramKey::del},
    {SDLK_F1, none, ProgramKey::f1},
    {SDLK_F2, none, ProgramKey::f2},
    {SDLK_F3, none, ProgramKey::f3},
    {SDLK_F4, none, ProgramKey::f4},
    {SDLK_F5, none, ProgramKey::f5},
    {SDLK_F6, none, ProgramKey::f6},
    {SDLK_F7, none, ProgramKey::f7},
    {SDLK_F8, none, ProgramKey::f8},
    {SDLK_F9, none, ProgramKey::f9},
    {SDLK_F10, none, ProgramKey::f10},
    {SDLK_F11, none, ProgramKey::f11},
    {SDLK_F12, none, ProgramKey::f12},
};

// Keys that only change what other keys give.
bool modifier_key(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LALT: case SDLK_RALT: case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL:
    case SDLK_RCTRL: case SDLK_MODE: case SDLK_NUMLOCKCLEAR: case SDLK_CAPSLOCK:
    case SDLK_LGUI: case SDLK_RGUI: case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// The named key of a press, or false. Enter on the number pad is Enter whatever Num Lock is.
bool named_key(const SDL_Keysym& key, ProgramKey& out) {
  const bool num_lock = key.mod & KMOD_NUM;
  for (const NamedKey& k : named_keys) {
    if (key.sym == k.key ||
        (key.sym == k.keypad && k.keypad != none && (!num_lock || k.keypad == SDLK_KP_ENTER))) {
      out = k.program;
      return true;
    }
  }
  return false;
}

// How long after its key-down a press's own text may come (as at the prompt).
constexpr std::uint32_t own_text_ms = 100;

// The first character of UTF-8 `text`, or 0.
char32_t first_character(const char* text) {
  unicode::Utf8Decoder decoder;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const auto step = decoder.put(*p);
    if (step == unicode::Utf8Decoder::Step::character) return decoder.code();
    if (step != unicode::Utf8Decoder::Step::partial) return 0;
  }
  return 0;
}

// The text is the one character `sym` (either case for a Latin letter).
bool is_character(const char* utf8, SDL_Keycode sym) {
  const char32_t c = first_character(utf8);
  if (c == 0 || first_character(utf8 + (c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4)))
    return false;
  return static_cast<SDL_Keycode>(c) == sym ||
         (c >= 'A' && c <= 'Z' && static_cast<SDL_Keycode>(c - 'A' + 'a') == sym);
}

bool commit_key(const ProgramInput& in) {
  return in.kind == ProgramInput::Kind::key &&
         (in.key == ProgramKey::enter || in.key == ProgramKey::escape);
}

}  // namespace

void ProgramKeys::translate(const SDL_Event& event, std::deque<ProgramInput>& out) {
  const bool expected = own_text_expected_;
  own_text_expected_ = false;
  // Only the event right behind an Alt press can be its character.
  if (alt_pending_ && event.type != SDL_TEXTINPUT) alt_without_text(out);
  switch (event.type) {
    case SDL_KEYDOWN:
      key_down(event.key, out);
      break;
    case SDL_TEXTINPUT:
      own_text_expected_ = expected;
      text(event.text, out);
      own_text_expected_ = false;
      break;
    case SDL_TEXTEDITING:
      preedit_ = event.edit.text;
      ime_seen_ = true;
      if (holding_) {
        ime_since_held_ = true;
        if (!preedit_.empty() && !committed_since_held_) held_preedit_ = preedit_;
      }
      break;
    default:
      break;
  }
}

void ProgramKeys::taken(const SDL_KeyboardEvent& key) {
  if (alt_pending_) alt_pending_ = false;
  own_text_expected_ = true;
  own_text_dropped_ = true;
  own_text_time_ = key.timestamp;
}

void ProgramKeys::key_down(const SDL_KeyboardEvent& event, std::deque<ProgramInput>& out) {
  const SDL_Keysym& key = event.keysym;
  if (modifier_key(key.sym)) return;
  sent_preedit_.clear();
  const Modifiers mods = {(key.mod & KMOD_SHIFT) != 0, (key.mod & KMOD_CTRL) != 0,
                          (key.mod & KMOD_LALT) != 0};
  // As at the prompt, a press behind the input method's events begins the next reading.
  if (holding_ && ime_since_held_) settle(out);
  if (!holding_ && ime_seen_) {
    holding_ = true;
    held_at_ = event.timestamp;
    held_preedit_ = preedit_;
  }
  own_text_expected_ = true;
  own_text_dropped_ = false;
  own_text_time_ = event.timestamp;

  own_text_letter_ = SDLK_UNKNOWN;

  ProgramInput in;
  in.mods = mods;
  if (named_key(key, in.key)) {
    // SDL sends no text for these: text right behind is an input method's commit.
    own_text_expected_ = false;
    in.kind = ProgramInput::Kind::key;
    emit(std::move(in), out);
    return;
  }
  if (mods.ctrl) {
    // Ctrl (and Ctrl+Alt) by the key's Latin letter. The only text such a press can send
    // is its own character (Ctrl+1 sends 1), which is dropped; other text is a commit.
    own_text_dropped_ = true;
    own_text_letter_ = key.sym;
    const SDL_Keycode latin = latin_key(key);
    if (latin <= 0 || latin >= 0x7F) return;
    in.kind = ProgramInput::Kind::character;
    in.character = static_cast<char32_t>(latin);
    emit(std::move(in), out);
    return;
  }
  if (mods.alt) {
    // The character is the text that comes right behind; the Latin letter if none does.
    alt_pending_ = true;
    in.kind = ProgramInput::Kind::character;
    const SDL_Keycode latin = latin_key(key);
    in.character = latin > ' ' && latin < 0x7F ? static_cast<char32_t>(latin) : 0;
    if (mods.shift && in.character >= 'a' && in.character <= 'z') in.character -= 'a' - 'A';
    in.mods.shift = false;  // already in the character
    alt_press_ = std::move(in);
  }
  // Any other press types its text, which SDL sends right behind it.
}

void ProgramKeys::alt_without_text(std::deque<ProgramInput>& out) {
  alt_pending_ = false;
  if (alt_press_.character != 0) emit(std::move(alt_press_), out);
  alt_press_ = {};
}

void ProgramKeys::text(const SDL_TextInputEvent& event, std::deque<ProgramInput>& out) {
  if (!sent_preedit_.empty()) {
    const bool late_commit =
        sent_preedit_ == event.text && event.timestamp - sent_at_ <= commit_wait_ms;
    sent_preedit_.clear();
    if (late_commit) return;  // sent already
  }
  const bool own = own_text_expected_ && event.timestamp - own_text_time_ <= own_text_ms &&
                   (own_text_letter_ == SDLK_UNKNOWN || is_character(event.text, own_text_letter_));
  if (alt_pending_) {
    alt_pending_ = false;
    if (own) {
      ProgramInput in = std::move(alt_press_);
      alt_press_ = {};
      if (const char32_t c = first_character(event.text)) in.character = c;
      if (in.character != 0) emit(std::move(in), out);
      return;
    }
    alt_without_text(out);
  }
  if (own && own_text_dropped_) return;
  ProgramInput in;
  in.kind = ProgramInput::Kind::text;
  in.text = event.text;
  if (own) {
    emit(std::move(in), out);  // the press's own text waits with it when presses are held
    return;
  }
  // Text no press of ours gave while presses are held is the input method's commit of
  // keys typed before them: it goes first.
  out.push_back(std::move(in));
  if (holding_) ime_since_held_ = committed_since_held_ = true;
}

void ProgramKeys::emit(ProgramInput in, std::deque<ProgramInput>& out) {
  if (holding_) {
    if (commit_key(in)) held_commit_key_ = true;
    held_.push_back(std::move(in));
  } else {
    out.push_back(std::move(in));
  }
}

void ProgramKeys::release(std::deque<ProgramInput>& out) {
  for (ProgramInput& in : held_) out.push_back(std::move(in));
  held_.clear();
  held_preedit_.clear();
  holding_ = false;
  held_commit_key_ = false;
  ime_since_held_ = committed_since_held_ = false;
}

void ProgramKeys::settle(std::deque<ProgramInput>& out) {
  if (alt_pending_) alt_without_text(out);
  if (holding_ && (preedit_.empty() || committed_since_held_)) release(out);
}

bool ProgramKeys::expire(std::uint32_t now, std::deque<ProgramInput>& out) {
  if (!holding_ || now - held_at_ < commit_wait_ms) return false;
  const bool commit = held_commit_key_ && !held_preedit_.empty();
  if (commit) {
    ProgramInput in;
    in.kind = ProgramInput::Kind::text;
    in.text = held_preedit_;
    out.push_back(std::move(in));
    preedit_.clear();
    sent_preedit_ = held_preedit_;
    sent_at_ = now;
  }
  release(out);
  return commit;
}

void ProgramKeys::reset() {
  own_text_expected_ = own_text_dropped_ = alt_pending_ = false;
  alt_press_ = {};
  held_.clear();
  held_preedit_.clear();
  holding_ = held_commit_key_ = ime_since_held_ = committed_since_held_ = false;
}

}  // namespace platform::sdl
