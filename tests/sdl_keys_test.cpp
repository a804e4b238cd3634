// Keyboard events of the window to DOS key codes, fed as synthetic SDL events (no display).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/sdl/sdl_keys.h"

namespace {

// One event of a press: a key-down with its modifiers, the text input SDL sends after it, or
// an input method's pre-edit. `time` is the event's time stamp, `scan` the physical key.
struct Ev {
  Uint32 type;
  SDL_Keycode sym;
  Uint16 mod;
  const char* utf8;
  Uint32 time = 0;
  SDL_Scancode scan = SDL_SCANCODE_UNKNOWN;
};
Ev down(SDL_Keycode sym, Uint16 mod = KMOD_NONE, SDL_Scancode scan = SDL_SCANCODE_UNKNOWN) {
  return {SDL_KEYDOWN, sym, mod, "", 0, scan};
}
Ev up(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { return {SDL_KEYUP, sym, mod, ""}; }
Ev text(const char* utf8) { return {SDL_TEXTINPUT, SDLK_UNKNOWN, KMOD_NONE, utf8}; }
// A press at `time`, and text at `time`, as SDL stamps the text of a press and a commit.
Ev down_at(Uint32 time, SDL_Keycode sym, Uint16 mod = KMOD_NONE,
           SDL_Scancode scan = SDL_SCANCODE_UNKNOWN) {
  return {SDL_KEYDOWN, sym, mod, "", time, scan};
}
Ev text_at(Uint32 time, const char* utf8) {
  return {SDL_TEXTINPUT, SDLK_UNKNOWN, KMOD_NONE, utf8, time};
}
Ev edit(const char* utf8) { return {SDL_TEXTEDITING, SDLK_UNKNOWN, KMOD_NONE, utf8}; }

SDL_Event event(const Ev& e) {
  SDL_Event ev{};
  if (e.type == SDL_TEXTINPUT) {
    ev.type = SDL_TEXTINPUT;
    ev.text.timestamp = e.time;
    std::snprintf(ev.text.text, sizeof ev.text.text, "%s", e.utf8);
  } else if (e.type == SDL_TEXTEDITING) {
    ev.type = SDL_TEXTEDITING;
    ev.edit.timestamp = e.time;
    std::snprintf(ev.edit.text, sizeof ev.edit.text, "%s", e.utf8);
  } else {
    ev.type = e.type;
    ev.key.timestamp = e.time;
    ev.key.keysym.sym = e.sym;
    ev.key.keysym.mod = e.mod;
    ev.key.keysym.scancode = e.scan;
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
  mapper.settle(out);  // as the window does once it has read every waiting event
  EXPECT_EQ(std::vector<int>(out.begin(), out.end()), c.codes) << c.what;
}

constexpr Uint16 shift = KMOD_LSHIFT, ctrl = KMOD_LCTRL, alt = KMOD_LALT, num = KMOD_NUM;
const char* const ka = "\xE0\xA4\x95";            // क
const char* const ma = "\xE0\xA4\xAE";            // म
const char* const la = "\xE0\xA4\xB2";            // ल
const char* const la_h = "\xE0\xA4\xB2\xE0\xA5\x8D";  // ल्, as hi-itrans composes l
const char* const nukta = "\xE0\xA4\xBC";         // ़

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
        // Text with no key is the converter's mark, '?' (and the bell).
        KeyCase{"not ASCII, no key", {down(SDLK_5, KMOD_RALT), text("\xE2\x82\xAC")}, {'?'}},
        KeyCase{"composed text", {text("\xC3\xA9"), text("a")}, {'?', 'a'}},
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
        // Alt held with number-pad digits gives the byte when Alt is let go (modulo 256).
        KeyCase{"Alt+130 is ssa",
                {down(SDLK_LALT, alt), down(SDLK_KP_1, alt), down(SDLK_KP_3, alt),
                 down(SDLK_KP_0, alt), up(SDLK_LALT)},
                {130}},
        KeyCase{"Alt+65, Num Lock on, its text dropped",
                {down(SDLK_LALT, alt | num), down(SDLK_KP_6, alt | num), text("6"),
                 down(SDLK_KP_5, alt | num), text("5"), up(SDLK_LALT, num)},
                {65}},
        KeyCase{"Alt+300 is 44",
                {down(SDLK_LALT, alt), down(SDLK_KP_3, alt), down(SDLK_KP_0, alt),
                 down(SDLK_KP_0, alt), up(SDLK_LALT)},
                {44}},
        KeyCase{"Alt+0 gives nothing",
                {down(SDLK_LALT, alt), down(SDLK_KP_0, alt), up(SDLK_LALT)}, {}},
        KeyCase{"Alt let go early",
                {down(SDLK_LALT, alt), down(SDLK_KP_1, alt), up(SDLK_LALT),
                 down(SDLK_KP_2, num), text("2")},
                {1, '2'}},
        KeyCase{"Alt alone gives nothing", {down(SDLK_LALT, alt), up(SDLK_LALT)}, {}},
        KeyCase{"another key ends the number",
                {down(SDLK_LALT, alt), down(SDLK_KP_1, alt), down(SDLK_a, alt), up(SDLK_LALT)},
                {0, 30}},
        // AltGr types the letters with no key of their own, whatever text the layout adds.
        KeyCase{"AltGr+s is ssa", {down(SDLK_s, KMOD_RALT), text("\xC3\x9F")}, {130}},
        KeyCase{"AltGr as mode switch", {down(SDLK_s, KMOD_MODE)}, {130}},
        KeyCase{"AltGr+Shift+i is ii", {down(SDLK_i, KMOD_RALT | shift), text("I")}, {136}},
        KeyCase{"AltGr+x is rrha", {down(SDLK_x, KMOD_RALT)}, {131}},
        KeyCase{"AltGr+Shift+g is ghha", {down(SDLK_g, KMOD_RALT | shift)}, {132}},
        KeyCase{"AltGr+| is danda", {down(SDLK_BACKSLASH, KMOD_RALT | shift)}, {139}},
        KeyCase{"AltGr+\\ is double danda", {down(SDLK_BACKSLASH, KMOD_RALT)}, {140}},
        KeyCase{"AltGr+i is the letter i", {down(SDLK_i, KMOD_RALT)}, {'y'}},
        // The candra e as the candra o: the sign on the small key, the letter (ए with the
        // sign) on the capital.
        KeyCase{"AltGr+a is the candra e sign", {down(SDLK_a, KMOD_RALT), text("\xC3\xA6")}, {142}},
        KeyCase{"AltGr+Shift+a is the candra e", {down(SDLK_a, KMOD_RALT | shift)}, {'z', 142}},
        KeyCase{"AltGr+Shift+o is the candra o", {down(SDLK_o, KMOD_RALT | shift)}, {'A', 141}},
        // Text that is not ASCII, from a Devanagari layout or an input method: its keys.
        KeyCase{"Devanagari letter", {down(SDLK_k), text("\xE0\xA4\x95")}, {'K'}},
        KeyCase{"Devanagari vowel sign", {down(SDLK_f), text("\xE0\xA4\xBF")}, {'i'}},
        KeyCase{"Devanagari word from an input method",
                {text("\xE0\xA4\xAE\xE0\xA5\x87\xE0\xA4\xB0\xE0\xA4\xBE")},
                {'M', 'e', 'R', 'a'}},
        KeyCase{"letter with no key of its own", {text("\xE0\xA4\xB7")}, {130}},
        // A plain press after a key that blocked its text lets text through again.
        KeyCase{"text after Ctrl", {down(SDLK_a, ctrl), down(SDLK_b), text("b")}, {1, 'b'}},
        KeyCase{"modifier alone", {down(SDLK_LSHIFT, shift)}, {}},
        // Text with no press of its own (a commit, a key an on-screen keyboard or xdotool
        // maps for the moment) is never the text of the press before.
        KeyCase{"tool's letter after Enter", {down_at(1, SDLK_RETURN), text_at(1, ka)}, {13, 'K'}},
        KeyCase{"tool's letter after Backspace", {down(SDLK_BACKSPACE), text(ka)}, {8, 'K'}},
        KeyCase{"tool's letter after Tab", {down(SDLK_TAB), text(ka)}, {9, 'K'}},
        KeyCase{"commit right after Ctrl+A", {down_at(1, SDLK_a, ctrl), text_at(1, ka)}, {1, 'K'}},
        KeyCase{"text of Alt+A stamped a tick later",
                {down_at(1, SDLK_a, alt), text_at(2, "a")}, {0, 30}},
        KeyCase{"commit long after Alt+A", {down_at(1, SDLK_a, alt), text_at(400, ka)},
                {0, 30, 'K'}},
        KeyCase{"Ctrl+K with a syllable pending commits it first",
                {edit(la_h), down_at(5, SDLK_k, ctrl), text_at(5, la), edit("")}, {'L', 11}},
        KeyCase{"commit after Alt+A and its text",
                {down_at(1, SDLK_a, alt), text_at(1, "a"), text_at(1, ka)}, {0, 30, 'K'}},
        KeyCase{"commit after a key-up", {down_at(1, SDLK_a, ctrl), up(SDLK_a), text_at(1, ka)},
                {1, 'K'}},
        // InScript: shortcuts by the physical key, whose letter is Devanagari.
        KeyCase{"InScript Ctrl+K", {down_at(1, 0x915, ctrl, SDL_SCANCODE_K), text_at(1, ka)}, {11}},
        KeyCase{"InScript Ctrl+C", {down_at(1, 0x92E, ctrl, SDL_SCANCODE_C), text_at(1, ma)}, {3}},
        KeyCase{"InScript Ctrl+[", {down(0x921, ctrl, SDL_SCANCODE_LEFTBRACKET)}, {27}},
        KeyCase{"InScript Alt+K", {down_at(1, 0x915, alt, SDL_SCANCODE_K), text_at(1, ka)},
                {0, 37}},
        KeyCase{"InScript digit", {down_at(1, SDLK_1, 0, SDL_SCANCODE_1), text_at(1, "\xE0\xA5\xA7")},
                {'1'}},
        KeyCase{"Devanagari digits", {text("\xE0\xA5\xA6\xE0\xA5\xAF")}, {'0', '9'}},
        // A nukta or sign on its own joins the letter before where the chart has both.
        KeyCase{"InScript nukta", {down(0x915), text(ka), down(0x93C), text(nukta)}, {'Q'}},
        KeyCase{"nukta after a word", {text("\xE0\xA4\xAE\xE0\xA4\x95"), text(nukta)},
                {'M', 'Q'}},
        KeyCase{"nukta with no nukta letter", {text(ma), text(nukta)}, {'M', '?'}},
        KeyCase{"nukta alone", {text(nukta)}, {'?'}},
        KeyCase{"nukta after a Latin letter", {text("k"), text(nukta)}, {'k', '?'}},
        KeyCase{"vowel sign stays a key", {text(ka), text("\xE0\xA4\xBF")}, {'K', 'i'}},
        // Input methods: a press let through with a syllable pending waits for its commit.
        KeyCase{"IBus: space commits",
                {edit(la_h), down_at(5, SDLK_SPACE), text_at(5, " "), edit(""), edit(la_h),
                 edit(""), text_at(5, la), edit("")},
                {'L', ' '}},
        KeyCase{"fcitx5: space commits",
                {edit(la_h), down_at(5, SDLK_SPACE), text_at(5, " "), text_at(5, la), edit("")},
                {'L', ' '}},
        KeyCase{"Enter commits first",
                {edit(la_h), down_at(5, SDLK_RETURN), edit(""), text_at(5, la), edit("")},
                {'L', 13}},
        KeyCase{"Escape commits first",
                {edit(ka), down_at(5, SDLK_ESCAPE), text_at(5, ka), edit("")}, {'K', 27}},
        KeyCase{"presses behind the held one keep their order",
                {edit(la_h), down_at(5, SDLK_SPACE), text_at(5, " "), down_at(6, SDLK_b),
                 text_at(6, "b"), text_at(6, la), edit(""), down_at(7, SDLK_c), text_at(7, "c")},
                {'L', ' ', 'b', 'c'}},
        KeyCase{"the pre-edit behind the press, read with it",
                {edit(ka), text_at(1, ka), edit(""), down_at(5, SDLK_SPACE), text_at(5, " "),
                 edit(la_h), text_at(5, la), edit("")},
                {'K', 'L', ' '}},
        KeyCase{"a commit of an earlier letter does not let the space go",
                {edit(ka), down_at(5, SDLK_SPACE), text_at(5, " "), edit(la_h), text_at(5, ka),
                 edit(la_h), edit(""), edit(la_h), edit(""), text_at(5, la), edit("")},
                {'K', 'L', ' '}},
        KeyCase{"fcitx5: a commit of an earlier letter, then the space's",
                {edit(ka), down_at(5, SDLK_SPACE), text_at(5, " "), text_at(5, ka), edit(la_h),
                 text_at(5, la), edit("")},
                {'K', 'L', ' '}},
        KeyCase{"with an input method about, Enter waits for the commits read with it",
                {edit(ka), text_at(1, ka), edit(""), down_at(5, SDLK_RETURN), text_at(5, ma)},
                {'K', 'M', 13}},
        KeyCase{"a committed word with no pre-edit", {edit(""), text(ma), down(SDLK_SPACE), text(" ")},
                {'M', ' '}},
        // An engine that commits every key at once (hi-phonetic) never shows a pre-edit; a
        // space read together with the letters before it still follows them.
        KeyCase{"engine with no pre-edit: the space follows the word read with it",
                {edit(""), down_at(5, SDLK_SPACE), text_at(5, " "), text_at(5, ka),
                 text_at(5, "\xE0\xA4\xBE"), text_at(5, ma), edit("")},
                {'K', 'a', 'M', ' '}},
        // A press read behind the input method's events is of the next reading: the presses
        // held before it go first, then it waits for the commits read with it.
        KeyCase{"a press of the next reading",
                {edit(""), down_at(5, SDLK_SPACE), text_at(5, " "), text_at(5, ka),
                 down_at(9, SDLK_RETURN), text_at(9, ma)},
                {'K', ' ', 'M', 13}},
        // Enter read with keys typed after it: its syllable's commit before it, the syllable
        // begun after it left pending.
        KeyCase{"Enter, then a syllable begun behind it",
                {edit(la_h), down_at(5, SDLK_RETURN), edit(""), text_at(5, la), edit(ka)},
                {'L', 13}}));

std::vector<int> typed(platform::sdl::KeyMapper& mapper, const std::vector<Ev>& events,
                       std::deque<int>& out) {
  for (const Ev& e : events) mapper.translate(event(e), out);
  return {out.begin(), out.end()};
}

// A nukta whose letter the shell has already read: the letter is rubbed out with Backspace
// and the nukta letter typed, at the prompt as in LIKHO.
TEST(KeyMapping, NuktaAfterALetterAlreadyReadRubsItOut) {
  platform::sdl::KeyMapper mapper;
  std::deque<int> out;
  EXPECT_EQ(typed(mapper, {text(ka)}, out), std::vector<int>({'K'}));
  out.clear();  // the shell took it
  EXPECT_EQ(typed(mapper, {text(nukta)}, out), std::vector<int>({8, 'Q'}));
  out.clear();
  // Anything typed between them keeps them apart: the nukta alone has no key, and is the
  // converter's mark.
  EXPECT_EQ(typed(mapper, {text(ka), down(SDLK_RETURN), text(nukta)}, out),
            std::vector<int>({'K', 13, '?'}));
  EXPECT_EQ(mapper.unknown(), 1u);
}

// An input method that lets Enter or Escape through with a syllable pending and never
// commits it: once the wait is over the syllable is typed first, then the key; a press that
// is no Enter or Escape only waits.
TEST(KeyMapping, HeldPressesGoWhenNoCommitComes) {
  using platform::sdl::commit_wait_ms;
  platform::sdl::KeyMapper mapper;
  std::deque<int> out;
  typed(mapper, {edit(ka), down_at(100, SDLK_RETURN), edit("")}, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(mapper.deadline(), 100 + commit_wait_ms);
  EXPECT_FALSE(mapper.expire(100 + commit_wait_ms - 1, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(mapper.expire(100 + commit_wait_ms, out));
  EXPECT_EQ(std::vector<int>(out.begin(), out.end()), std::vector<int>({'K', 13}));
  EXPECT_EQ(mapper.deadline(), 0u);
  EXPECT_TRUE(mapper.preedit().empty());

  out.clear();
  typed(mapper, {edit(ka), down_at(200, SDLK_UP)}, out);
  EXPECT_FALSE(mapper.expire(200 + commit_wait_ms, out));
  EXPECT_EQ(std::vector<int>(out.begin(), out.end()), std::vector<int>({0, 72}));
  EXPECT_EQ(mapper.preedit(), ka);  // still the input method's
}

// "Press any key" with a syllable pending: the press that began it is the key.
TEST(KeyMapping, APreeditTakenAsTheKeyThatMadeIt) {
  platform::sdl::KeyMapper mapper;
  std::deque<int> out;
  EXPECT_EQ(mapper.take_preedit(10), -1);
  typed(mapper, {edit("\xE0\xA4\x85")}, out);  // अ, as hi-itrans composes a
  EXPECT_EQ(mapper.take_preedit(10), 'A');
  EXPECT_TRUE(mapper.preedit().empty());
  // The input method, told to let go, commits it: that is dropped, later text is not.
  EXPECT_EQ(typed(mapper, {text_at(12, "\xE0\xA4\x85"), text_at(20, "\xE0\xA4\x85")}, out),
            std::vector<int>({'A'}));
  out.clear();
  typed(mapper, {edit(la_h)}, out);
  EXPECT_EQ(mapper.take_preedit(100), 'L');
  EXPECT_EQ(typed(mapper, {text_at(100 + platform::sdl::commit_wait_ms + 1, la_h)}, out),
            std::vector<int>({'L', 'h'}));  // too late to be that commit
}

// A press the window took for itself (Ctrl+Shift+V on InScript sends the layout's letter
// as text too): that text is dropped, the next press's is not.
TEST(KeyMapping, TextOfAPressTakenByTheWindowIsDropped) {
  platform::sdl::KeyMapper mapper;
  std::deque<int> out;
  SDL_Event paste = event(down_at(3, 0x928, ctrl | shift, SDL_SCANCODE_V));
  EXPECT_EQ(platform::sdl::latin_key(paste.key.keysym), SDLK_v);
  mapper.taken(paste.key);
  EXPECT_EQ(typed(mapper, {text_at(3, "\xE0\xA4\xA9"), down_at(4, 0x915), text_at(4, ka)}, out),
            std::vector<int>({'K'}));
}

// A paste: Devanagari becomes its keys, ASCII stays, line ends become Enter, a letter with
// no key (another script) is the converter's mark '?', counted for the bell, and a control
// code that would end the line is left out and counted.
TEST(KeyMapping, PasteTypesTheKeysThatDrawTheText) {
  platform::sdl::KeyMapper mapper;
  std::deque<int> out;
  const std::size_t dropped = mapper.paste(
      "\xE0\xA4\xAE\xE0\xA5\x87\xE0\xA4\xB0\xE0\xA4\xBE ls\r\nab\ncd\x1b\xCE\xB1\t", out);
  const std::vector<int> keys = {'M', 'e', 'R', 'a', ' ', 'l', 's', 13, 'a', 'b', 13, 'c', 'd', '?', 9};
  EXPECT_EQ(std::vector<int>(out.begin(), out.end()), keys);
  EXPECT_EQ(dropped, 1u);  // the Escape
  EXPECT_EQ(mapper.unknown(), 1u);  // the Greek alpha
}

// A letter with no key typed from a layout or committed by an input method, alone or inside
// a word: the mark stands where it was, nothing of the word is lost, and it is counted.
TEST(KeyMapping, ALetterWithNoKeyIsTheMarkWhereItWas) {
  platform::sdl::KeyMapper mapper;
  std::deque<int> out;
  // कऌम committed as one piece, then ॐ typed alone.
  EXPECT_EQ(typed(mapper, {text("\xE0\xA4\x95\xE0\xA4\x8C\xE0\xA4\xAE"), text("\xE0\xA5\x90")}, out),
            std::vector<int>({'K', '?', 'M', '?'}));
  EXPECT_EQ(mapper.unknown(), 2u);
  // The candra e has a key now: कॅल्क is typed whole.
  out.clear();
  EXPECT_EQ(typed(mapper, {text("\xE0\xA4\x95\xE0\xA5\x85\xE0\xA4\xB2\xE0\xA5\x8D\xE0\xA4\x95")}, out),
            std::vector<int>({'K', 142, 'L', 'h', 'K'}));
  EXPECT_EQ(mapper.unknown(), 2u);
}

}  // namespace

namespace {

TEST(KeyMapping, CtrlBreakAlwaysAndCtrlCDuringADisplayAreBreaks) {
  const struct {
    const char* what;
    SDL_Keycode sym;
    Uint16 mod;
    bool displaying;
    bool is_break;
  } cases[] = {
      {"Ctrl+Break", SDLK_PAUSE, ctrl, false, true},
      {"Ctrl+Break at a display", SDLK_PAUSE, KMOD_RCTRL, true, true},
      {"Pause alone", SDLK_PAUSE, KMOD_NONE, true, false},
      {"Ctrl+C at a display", SDLK_c, ctrl, true, true},
      {"Ctrl+C elsewhere is the key", SDLK_c, ctrl, false, false},
      {"Ctrl+Shift+C", SDLK_c, ctrl | shift, true, false},
      {"C at a display", SDLK_c, KMOD_NONE, true, false},
      {"InScript Ctrl+C at a display", 0x92E, ctrl, true, true},
      {"InScript Ctrl+Break", SDLK_PAUSE, ctrl, false, true},
  };
  for (const auto& c : cases) {
    SDL_Keysym key{};
    key.sym = c.sym;
    key.mod = c.mod;
    key.scancode = c.sym == 0x92E ? SDL_SCANCODE_C : SDL_SCANCODE_UNKNOWN;
    EXPECT_EQ(platform::sdl::is_break(key, c.displaying), c.is_break) << c.what;
  }
}

}  // namespace
