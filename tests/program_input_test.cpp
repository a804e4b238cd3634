// What a running command gets for what is typed, clicked and pasted in the window: SDL's
// events (synthetic, no display) through the window's translation for programs and the
// command terminal's libvterm, compared with xterm's bytes (its Alt sending Escape first).
// And what comes back to the prompt of what the command did not read.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/dos/command_terminal.h"
#include "platform/dos/typed_input.h"
#include "platform/sdl/program_keys.h"
#include "platform/terminal/terminal_keys.h"
#include "tests/support/graphics_fixture.h"

namespace {

using platform::ProgramInput;

struct Ev {
  Uint32 type;
  SDL_Keycode sym;
  Uint16 mod;
  const char* utf8;
  SDL_Scancode scan = SDL_SCANCODE_UNKNOWN;
};
Ev down(SDL_Keycode sym, Uint16 mod = KMOD_NONE, SDL_Scancode scan = SDL_SCANCODE_UNKNOWN) {
  return {SDL_KEYDOWN, sym, mod, "", scan};
}
Ev up(SDL_Keycode sym) { return {SDL_KEYUP, sym, KMOD_NONE, ""}; }
Ev text(const char* utf8) { return {SDL_TEXTINPUT, SDLK_UNKNOWN, KMOD_NONE, utf8}; }
Ev edit(const char* utf8) { return {SDL_TEXTEDITING, SDLK_UNKNOWN, KMOD_NONE, utf8}; }

SDL_Event event(const Ev& e) {
  SDL_Event ev{};
  ev.type = e.type;
  if (e.type == SDL_TEXTINPUT) {
    std::snprintf(ev.text.text, sizeof ev.text.text, "%s", e.utf8);
  } else if (e.type == SDL_TEXTEDITING) {
    std::snprintf(ev.edit.text, sizeof ev.edit.text, "%s", e.utf8);
  } else {
    ev.key.keysym.sym = e.sym;
    ev.key.keysym.mod = e.mod;
    ev.key.keysym.scancode = e.scan;
  }
  return ev;
}

class ProgramInputTest : public testing_support::GraphicsTest {
 protected:
  void SetUp() override {
    testing_support::GraphicsTest::SetUp();
    testing_support::start_graphics();
  }
  // The bytes the command gets for the events, its terminal first given `modes`.
  std::string sent(const std::vector<Ev>& events, const std::string& modes = "") {
    platform::sdl::ProgramKeys keys;
    std::deque<ProgramInput> in;
    for (const Ev& e : events) keys.translate(event(e), in);
    keys.settle(in);
    return sent(in, modes);
  }
  std::string sent(const std::deque<ProgramInput>& in, const std::string& modes = "") {
    dos::CommandTerminal t;
    t.write(modes.data(), modes.size());
    t.take_reply();
    for (const ProgramInput& i : in) t.input(i);
    std::string bytes = t.take_reply();
    t.finish();
    return bytes;
  }
};

TEST_F(ProgramInputTest, KeysGoAsXtermSendsThem) {
  constexpr Uint16 shift = KMOD_LSHIFT, ctrl = KMOD_LCTRL, alt = KMOD_LALT;
  struct Case {
    const char* what;
    std::vector<Ev> events;
    std::string bytes;
  } cases[] = {
      {"letters as typed", {down(SDLK_a), text("a"), up(SDLK_a), down(SDLK_b, shift), text("B")}, "aB"},
      {"Devanagari as UTF-8", {down(SDLK_UNKNOWN), text("न"), text("मस्ते")}, "नमस्ते"},
      {"Enter", {down(SDLK_RETURN)}, "\r"},
      {"Backspace", {down(SDLK_BACKSPACE)}, "\x7f"},
      {"Escape", {down(SDLK_ESCAPE)}, "\033"},
      {"Tab", {down(SDLK_TAB)}, "\t"},
      {"Shift+Tab", {down(SDLK_TAB, shift)}, "\033[Z"},
      {"Ctrl+Shift+Tab", {down(SDLK_TAB, shift | ctrl)}, "\033[Z"},
      {"Ctrl+Tab", {down(SDLK_TAB, ctrl)}, "\t"},
      {"Ctrl+Enter", {down(SDLK_RETURN, ctrl)}, "\r"},
      {"Ctrl+Backspace", {down(SDLK_BACKSPACE, ctrl)}, "\b"},
      {"Alt+Backspace", {down(SDLK_BACKSPACE, alt)}, "\033\x7f"},
      {"Ctrl+A, its text dropped", {down(SDLK_a, ctrl), text("a")}, "\x01"},
      {"Ctrl+C", {down(SDLK_c, ctrl)}, "\x03"},
      {"Ctrl+Space", {down(SDLK_SPACE, ctrl)}, std::string(1, '\0')},
      {"Ctrl+[", {down(SDLK_LEFTBRACKET, ctrl)}, "\033"},
      {"Ctrl+/", {down(SDLK_SLASH, ctrl)}, "\x1f"},
      {"Ctrl+1 is 1", {down(SDLK_1, ctrl), text("1")}, "1"},
      {"Ctrl by the key's place on a Devanagari layout",
       {down(0x0915, ctrl, SDL_SCANCODE_K)}, "\x0b"},
      {"Alt+x", {down(SDLK_x, alt), text("x")}, "\033x"},
      {"Alt+Shift+1", {down(SDLK_1, alt | shift), text("!")}, "\033!"},
      {"Alt+b without its text", {down(SDLK_b, alt), up(SDLK_b)}, "\033b"},
      {"Ctrl+Alt+F", {down(SDLK_f, ctrl | alt)}, "\033\x06"},
      {"Up", {down(SDLK_UP)}, "\033[A"},
      {"Shift+Up", {down(SDLK_UP, shift)}, "\033[1;2A"},
      {"Ctrl+Left", {down(SDLK_LEFT, ctrl)}, "\033[1;5D"},
      {"Ctrl+Shift+Right", {down(SDLK_RIGHT, ctrl | shift)}, "\033[1;6C"},
      {"Alt+Left", {down(SDLK_LEFT, alt)}, "\033[1;3D"},
      {"Ctrl+End", {down(SDLK_END, ctrl)}, "\033[1;5F"},
      {"Ctrl+Delete", {down(SDLK_DELETE, ctrl)}, "\033[3;5~"},
      {"F1", {down(SDLK_F1)}, "\033OP"},
      {"Shift+F1", {down(SDLK_F1, shift)}, "\033[1;2P"},
      {"Ctrl+F5", {down(SDLK_F5, ctrl)}, "\033[15;5~"},
      {"keypad 8 without Num Lock", {down(SDLK_KP_8)}, "\033[A"},
      {"keypad 8 with Num Lock", {down(SDLK_KP_8, KMOD_NUM), text("8")}, "8"},
      {"AltGr's letter as text", {down(SDLK_e, KMOD_RALT), text("€")}, "€"},
  };
  for (const Case& c : cases) EXPECT_EQ(sent(c.events), c.bytes) << c.what;
  // Application cursor keys (DECCKM), as the command asked.
  EXPECT_EQ(sent({down(SDLK_UP)}, "\033[?1h"), "\033OA");
}

// With an input method, Enter comes before the commit it causes: it waits behind it.
TEST_F(ProgramInputTest, APressWaitsForTheSyllableBeforeIt) {
  EXPECT_EQ(sent({edit(""), edit("क"), down(SDLK_RETURN), text("क"), edit("")}), "क\r");
  platform::sdl::ProgramKeys keys;
  std::deque<ProgramInput> in;
  for (const Ev& e : {edit(""), edit("क"), down(SDLK_RETURN)}) keys.translate(event(e), in);
  keys.settle(in);
  EXPECT_TRUE(in.empty());  // no commit yet
  EXPECT_TRUE(keys.expire(platform::sdl::commit_wait_ms, in));
  EXPECT_EQ(sent(in), "क\r");
}

TEST_F(ProgramInputTest, TheMouseAndPastesAsTheCommandAsked) {
  ProgramInput press;
  press.kind = ProgramInput::Kind::mouse_button;
  press.button = 1;
  press.pressed = true;
  press.row = 5;
  press.column = 10;
  ProgramInput release = press;
  release.pressed = false;
  ProgramInput wheel = press;
  wheel.button = 4;
  ProgramInput paste;
  paste.kind = ProgramInput::Kind::paste;
  paste.text = "a\nb\r\nc";
  // Nothing asked: no reports, a paste as typed with its line ends as Enter.
  EXPECT_EQ(sent({press, release, wheel}), "");
  EXPECT_EQ(sent({paste}), "a\rb\rc");
  EXPECT_EQ(sent({press, release, wheel}, "\033[?1000h\033[?1006h"),
            "\033[<0;11;6M\033[<0;11;6m\033[<64;11;6M");
  EXPECT_EQ(sent({paste}, "\033[?2004h"), "\033[200~a\rb\rc\033[201~");
  // As ncurses asks for it (htop, mc): both modes in one sequence, and both off again.
  EXPECT_EQ(sent({press, release}, "\033[?1006;1000h"), "\033[<0;11;6M\033[<0;11;6m");
  EXPECT_EQ(sent({press, release}, "\033[?1006;1000h\033[?1006;1000l"), "");
  dos::CommandTerminal t;
  EXPECT_FALSE(t.wants_mouse());
  t.write("\033[?1002h", 8);
  EXPECT_TRUE(t.wants_mouse());
  t.write("\033[?1002l", 8);
  EXPECT_FALSE(t.wants_mouse());
  t.finish();
}

// Under the terminal backend in xterm, the keys xterm sends reach the command as xterm sent
// them: libtermkey reads them with their modifiers, and the command's terminal makes the
// same bytes of them again.
TEST_F(ProgramInputTest, KeysFromAnXtermPassThroughTheTerminalBackend) {
  const std::string nul(1, '\0');
  const std::string keys[] = {
      "a",        "नमस्ते",     "\r",        "\x7f",       "\t",        "\x01",    "\x08",
      "\033[1;5D", "\033[1;6C", "\033[1;3D", "\033[1;2A", "\033[A",    "\033x",   "\033X",
      "\033b",    "\033\x7f",  "\033[Z",    nul,         "\033OP",    "\033[1;2P", "\033[15;5~",
      "\033[3~",   "\033[6;5~", "\033[1;5F", "\033\x06",  "\033\t",
  };
  for (const std::string& bytes : keys) {
    platform::terminal::KeyDecoder decoder("xterm-256color");
    std::deque<ProgramInput> in;
    std::deque<int> codes;
    decoder.set_program(&in);
    decoder.feed(bytes.data(), bytes.size(), codes);
    decoder.flush(codes);
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(sent(in), bytes) << ::testing::PrintToString(bytes);
  }
  // A paste comes whole, bracketed again when the command asks for it.
  platform::terminal::KeyDecoder decoder("xterm-256color");
  std::deque<ProgramInput> in;
  std::deque<int> codes;
  decoder.set_program(&in);
  const std::string paste = "\033[200~नाम\r१२\033[201~";
  decoder.feed(paste.data(), paste.size(), codes);
  EXPECT_EQ(sent(in, "\033[?2004h"), paste);
}

// Typed ahead and not read: only text (Devanagari as its keys), Enter and Backspace come
// back to the prompt.
TEST(TypeAhead, OnlyTextEnterAndBackspaceComeBack) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"text and Enter", "ls\n", {'l', 's', 13}},
      {"CR and DEL", "a\r\x7f", {'a', 13, 8}},
      {"Escape", "a\033b", {'a'}},
      {"Escape before a key's sequence", "a\033\033[Db", {'a', 'b'}},
      {"a key's sequences", "a\033[1;5C\033OP\033[15~b", {'a', 'b'}},
      {"Alt with a key", "\033x\033नb", {'b'}},
      {"Tab and Ctrl keys", "a\t\x03\x01" "b", {'a', 'b'}},
      {"mouse reports", "\033[<0;1;1M\033[M !!a", {'a'}},
      {"paste marks", "\033[200~ab\033[201~", {'a', 'b'}},
      {"Devanagari", "कम", {'K', 'M'}},
      {"cut off", "a\033[1;", {'a'}},
  };
  for (const Case& c : cases) EXPECT_EQ(dos::keys_from_terminal(c.bytes), c.keys) << c.what;
}

TEST(TypedInput, XtermsControlBytes) {
  EXPECT_EQ(dos::xterm_control_byte('a'), 1);
  EXPECT_EQ(dos::xterm_control_byte('Z'), 26);
  EXPECT_EQ(dos::xterm_control_byte(' '), 0);
  EXPECT_EQ(dos::xterm_control_byte('2'), 0);
  EXPECT_EQ(dos::xterm_control_byte('3'), 27);
  EXPECT_EQ(dos::xterm_control_byte('8'), 127);
  EXPECT_EQ(dos::xterm_control_byte('1'), -1);
  EXPECT_EQ(dos::xterm_control_byte(';'), -1);
}

}  // namespace
