// Keyboard events of the window to DOS key codes, fed as synthetic SDL events (no display).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/sdl/sdl_keys.h"

namespace {

// One event of a press: a key-down with its modifiers, or the text input SDL sends after it.
struct Ev {
  bool text;
  SDL_Keycode sym;
  Uint16 mod;
  const char* utf8;
};
Ev down(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { return {false, sym, mod, ""}; }
Ev text(const char* utf8) { return {true, SDLK_UNKNOWN, KMOD_NONE, utf8}; }

SDL_Event event(const Ev& e) {
  SDL_Event ev{};
  if (e.text) {
    ev.type = SDL_TEXTINPUT;
    std::snprintf(ev.text.text, sizeof ev.text.text, "%s", e.utf8);
  } else {
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = e.sym;
    ev.key.keysym.mod = e.mod;
  }
  return ev;
}

struct KeyCase {
  const char* what;
  std::vector<Ev> events;  // as SDL sends them for the press
  std::vector<int> codes;
};

class KeyMapping : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapping, GivesThePcCodes) {
  const KeyCase& c = GetParam();
  platform::sdl::KeyMapper mapper;
  std::deque<int> out;
  for (const Ev& e : c.events) mapper.translate(event(e), out);
  EXPECT_EQ(std::vector<int>(out.begin(), out.end()), c.codes) << c.what;
}

constexpr Uint16 shift = KMOD_LSHIFT, ctrl = KMOD_LCTRL, alt = KMOD_LALT, num = KMOD_NUM;

INSTANTIATE_TEST_SUITE_P(
    Presses, KeyMapping,
    ::testing::Values(
        // Printable keys: the text decides, so layout, Shift and Caps Lock are respected.
        KeyCase{"letter", {down(SDLK_a), text("a")}, {'a'}},
        KeyCase{"shifted letter", {down(SDLK_a, shift), text("A")}, {'A'}},
        KeyCase{"caps lock", {down(SDLK_a, KMOD_CAPS), text("A")}, {'A'}},
        KeyCase{"other layout", {down(SDLK_z), text("y")}, {'y'}},
        KeyCase{"shifted digit", {down(SDLK_2, shift), text("@")}, {'@'}},
        KeyCase{"AltGr symbol", {down(SDLK_q, KMOD_RALT), text("@")}, {'@'}},
        KeyCase{"key repeat", {down(SDLK_b), text("b"), down(SDLK_b), text("b")}, {'b', 'b'}},
        KeyCase{"not ASCII", {down(SDLK_e, KMOD_RALT), text("\xE2\x82\xAC")}, {}},
        KeyCase{"composed text", {text("\xC3\xA9"), text("a")}, {'a'}},
        KeyCase{"keypad digit, Num Lock on", {down(SDLK_KP_7, num), text("7")}, {'7'}},
        // Control keys from key-down.
        KeyCase{"Enter", {down(SDLK_RETURN)}, {13}},
        KeyCase{"keypad Enter", {down(SDLK_KP_ENTER, num)}, {13}},
        KeyCase{"Ctrl+Enter", {down(SDLK_RETURN, ctrl)}, {10}},
        KeyCase{"Escape", {down(SDLK_ESCAPE)}, {27}},
        KeyCase{"Backspace", {down(SDLK_BACKSPACE)}, {8}},
        KeyCase{"Tab", {down(SDLK_TAB)}, {9}},
        KeyCase{"Shift+Tab", {down(SDLK_TAB, shift)}, {0, 15}},
        KeyCase{"Ctrl+A", {down(SDLK_a, ctrl)}, {1}},
        KeyCase{"Ctrl+Z with Shift", {down(SDLK_z, ctrl | shift)}, {26}},
        KeyCase{"Ctrl+C, text dropped", {down(SDLK_c, ctrl), text("c")}, {3}},
        KeyCase{"Ctrl+[", {down(SDLK_LEFTBRACKET, ctrl)}, {27}},
        KeyCase{"Ctrl+digit gives nothing", {down(SDLK_1, ctrl), text("1")}, {}},
        // Extended keys: 0 then the scan code, never followed by their text.
        KeyCase{"F1", {down(SDLK_F1)}, {0, 59}},
        KeyCase{"F10", {down(SDLK_F10)}, {0, 68}},
        KeyCase{"F11", {down(SDLK_F11)}, {0, 133}},
        KeyCase{"F12", {down(SDLK_F12)}, {0, 134}},
        KeyCase{"Shift+F1", {down(SDLK_F1, shift)}, {0, 84}},
        KeyCase{"Alt+F4", {down(SDLK_F4, alt)}, {0, 107}},
        KeyCase{"Home", {down(SDLK_HOME)}, {0, 71}},
        KeyCase{"Up", {down(SDLK_UP)}, {0, 72}},
        KeyCase{"PgUp", {down(SDLK_PAGEUP)}, {0, 73}},
        KeyCase{"Left", {down(SDLK_LEFT)}, {0, 75}},
        KeyCase{"Right", {down(SDLK_RIGHT)}, {0, 77}},
        KeyCase{"End", {down(SDLK_END)}, {0, 79}},
        KeyCase{"Down", {down(SDLK_DOWN)}, {0, 80}},
        KeyCase{"PgDn", {down(SDLK_PAGEDOWN)}, {0, 81}},
        KeyCase{"Ins", {down(SDLK_INSERT)}, {0, 82}},
        KeyCase{"Del", {down(SDLK_DELETE)}, {0, 83}},
        KeyCase{"Ctrl+Left", {down(SDLK_LEFT, ctrl)}, {0, 115}},
        KeyCase{"keypad 8, Num Lock off", {down(SDLK_KP_8)}, {0, 72}},
        KeyCase{"keypad . , Num Lock off", {down(SDLK_KP_PERIOD)}, {0, 83}},
        KeyCase{"Alt+A", {down(SDLK_a, alt), text("a")}, {0, 30}},
        KeyCase{"Alt+M", {down(SDLK_m, alt)}, {0, 50}},
        KeyCase{"Alt+Q", {down(SDLK_q, alt)}, {0, 16}},
        KeyCase{"Alt+1", {down(SDLK_1, alt)}, {0, 120}},
        // A plain press after a key that blocked its text lets text through again.
        KeyCase{"text after Ctrl", {down(SDLK_a, ctrl), down(SDLK_b), text("b")}, {1, 'b'}},
        KeyCase{"modifier alone", {down(SDLK_LSHIFT, shift)}, {}}));

}  // namespace
