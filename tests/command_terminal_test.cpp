// The terminal that commands print to: escape sequences through libvterm onto the graphics
// screen, the rows the output ends on, and the keys typed to it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/bgi/bgi.h"
#include "platform/bgi/hindi_font.h"
#include "platform/bgi/screen.h"
#include "platform/dos/command_terminal.h"
#include "tests/support/graphics_fixture.h"

namespace {

// One cell as it must look: a character, its ink and paper, underlined or not.
struct Cell {
  int row, column;
  char32_t code;
  std::uint8_t ink = 7, paper = 0;
  bool underline = false;
};

// The picture that these cells alone give, on a blank screen of the same adapter.
std::vector<std::uint8_t> picture_of(const std::vector<Cell>& cells) {
  const platform::Geometry g = platform::geometry(platform::screen().adapter);
  platform::Framebuffer fb;
  fb.reset(g.width, g.height);
  platform::GraphicsCells drawn(fb);
  drawn.set_geometry(g);
  for (const Cell& c : cells) drawn.put_cell(c.column, c.row, c.code, c.ink, c.paper, c.underline);
  return fb.linear();
}

// Where two pictures first differ, as "x,y: got a, want b".
std::string first_difference(const std::vector<std::uint8_t>& got,
                             const std::vector<std::uint8_t>& want) {
  for (std::size_t i = 0; i < got.size() && i < want.size(); ++i)
    if (got[i] != want[i])
      return std::to_string(i % 640) + "," + std::to_string(i / 640) + ": got " +
             std::to_string(got[i]) + ", want " + std::to_string(want[i]);
  return "";
}

std::vector<Cell> text(int row, int column, const std::u32string& s, std::uint8_t ink = 7,
                       std::uint8_t paper = 0, bool underline = false) {
  std::vector<Cell> cells;
  for (std::size_t i = 0; i < s.size(); ++i)
    cells.push_back({row, column + static_cast<int>(i), s[i], ink, paper, underline});
  return cells;
}

std::vector<Cell> operator+(std::vector<Cell> a, const std::vector<Cell>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class CommandTerminal : public testing_support::GraphicsTest {
 protected:
  // Prints `bytes` through a fresh terminal whose cursor starts at the top-left corner.
  int print(const std::string& bytes, int row = 0) {
    platform::screen().graphics_tty.set_cursor(0, row);
    dos::CommandTerminal t;
    t.write(bytes.data(), bytes.size());
    reply = t.take_reply();
    return t.finish();
  }
  std::string reply;
};

TEST_F(CommandTerminal, EscapeSequencesActOnTheScreen) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Cell> cells;
  } cases[] = {
      {"plain text and line ends", "ab\r\ncd", text(0, 0, U"ab") + text(1, 0, U"cd")},
      {"cursor addressing", "\033[12;30HX", text(11, 29, U"X")},
      {"relative moves", "\033[5B\033[3CY\033[2AZ", text(5, 3, U"Y") + text(3, 4, U"Z")},
      {"erase to the line's end", "abcdef\r\033[3C\033[K", text(0, 0, U"abc")},
      {"erase the screen", "abc\r\ndef\033[2Jx", text(1, 3, U"x")},
      {"insert a blank", "abc\r\033[@", text(0, 1, U"abc")},
      {"delete a character", "abc\r\033[P", text(0, 0, U"bc")},
      {"insert a line", "a\r\nb\033[A\033[L", text(1, 0, U"a") + text(2, 0, U"b")},
      {"delete a line", "a\r\nb\r\nc\033[2;1H\033[M", text(0, 0, U"a") + text(1, 0, U"c")},
      {"scrolling region", "\033[2;4r\033[2;1H1\r\n2\r\n3\r\n4",
       text(1, 0, U"2") + text(2, 0, U"3") + text(3, 0, U"4")},
      {"tab stops", "a\tb", text(0, 0, U"a") + text(0, 8, U"b")},
      {"the 8 colours", "\033[31mR\033[32mG\033[34mB\033[33mY\033[0mn",
       text(0, 0, U"R", 4) + text(0, 1, U"G", 2) + text(0, 2, U"B", 1) + text(0, 3, U"Y", 6) +
           text(0, 4, U"n")},
      {"bright and bold", "\033[91mr\033[0m\033[1mb\033[1;34mB",
       text(0, 0, U"r", 12) + text(0, 1, U"b", 15) + text(0, 2, U"B", 9)},
      {"background and the erase it fills", "\033[44m\033[K\033[0mx",
       text(0, 0, U"x") + text(0, 1, std::u32string(79, U' '), 7, 1)},
      {"256 colours to the nearest", "\033[38;5;226my\033[38;5;21mb\033[38;5;240mg",
       text(0, 0, U"y", 14) + text(0, 1, U"b", 1) + text(0, 2, U"g", 8)},
      {"direct colour to the nearest", "\033[48;2;0;0;170m\033[38;2;250;250;90my",
       text(0, 0, U"y", 14, 1)},
      {"reverse", "\033[7mv\033[27;31;47m!", text(0, 0, U"v", 0, 7) + text(0, 1, U"!", 4, 7)},
      {"underline", "\033[4mu\033[24mn", text(0, 0, U"u", 7, 0, true) + text(0, 1, U"n")},
      {"a wide character takes two cells", "\xe4\xb8\xad" "a",
       text(0, 0, U"\u4e2d ") + text(0, 2, U"a")},
      {"box drawing and code page 437", "\xe2\x94\x80\xc3\xa9", text(0, 0, U"\u2500\u00e9")},
      {"back from the alternate screen", "abc\033[?1049h\033[5;5HZ\033[?1049ld",
       text(0, 0, U"abcd")},
      {"a title and a bell draw nothing", "\033]0;title\007\007x", text(0, 0, U"x")},
      {"a character repeated", "ab\033[3bc", text(0, 0, U"abbbbc")},
      {"nothing to repeat", "\033[5bx", text(0, 0, U"x")},
  };
  for (const Case& c : cases) {
    testing_support::start_graphics();
    print(c.bytes);
    const std::vector<std::uint8_t> got = platform::screen().framebuffer.linear();
    const std::vector<std::uint8_t> want = picture_of(c.cells);
    EXPECT_TRUE(got == want) << c.what << ": " << first_difference(got, want);
  }
}

// libvterm would loop for ever on a REP after a character of no width, or of width -1;
// the output after it must still come.
TEST_F(CommandTerminal, ARepeatWithNoWidthToStepEndsAndTheOutputGoesOn) {
  for (const char* before : {"", "\xe2\x80\x8b", "\xcc\x81", "\xc2\x85", "a\x7f", "a\033c"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(before)));
    testing_support::start_graphics();
    print(std::string(before) + "\033[3b\r\nafter");
    std::string all;
    for (const auto& [row, items] : platform::screen().memory.shadow.rows())
      for (const platform::ShadowItem& item : items) all += item.text;
    EXPECT_NE(all.find("after"), std::string::npos) << all;
  }
}

// What the terminal draws can be selected and copied: the text shadow has its cells, and
// after a full-screen program the text of the picture it gave back.
TEST_F(CommandTerminal, TheTextShadowHoldsWhatTheTerminalDrew) {
  auto texts = [] {
    std::string all;
    for (const auto& [row, items] : platform::screen().memory.shadow.rows())
      for (const platform::ShadowItem& item : items) all += item.text;
    return all;
  };
  print("ab\033[31mc");
  EXPECT_EQ(texts(), "abc");
  print("\033[?1049h\033[Hfull\033[?1049l");
  EXPECT_EQ(texts(), "abc");
}

// Output that libvterm 0.1.4 would die of, or write out of bounds for: the shell lives on,
// the output after it still shows, and an 18-parameter SGR still colours.
TEST_F(CommandTerminal, HostileOutputNeitherCrashesNorStopsTheOutput) {
  std::string seventeen = "\033[";
  for (int i = 0; i < 17; ++i) seventeen += i ? ";1" : "1";
  const std::string cases[] = {
      seventeen + "m",
      seventeen + "H",
      "\xc2\x88\033[K", "\xc2\x88\033[J", "\xc2\x88\033[X", "\xc2\x88\033[?K",
      "\xc2\x88\033H", "\xc2\x88\033[g", "\xc2\x88\033[3g",
      "\xc2\n\xc3" "a", "\xe0\n\xa4" "\xb9\xe0\xa4",
      "\033P$q r\033\\", "\033P$q\033\\", "\033P$qxyz\007",
  };
  for (const std::string& bad : cases) {
    SCOPED_TRACE(testing::PrintToString(bad));
    testing_support::start_graphics();
    print(bad + "\r\nafter");
    std::string all;
    for (const auto& [row, items] : platform::screen().memory.shadow.rows())
      for (const platform::ShadowItem& item : items) all += item.text;
    EXPECT_NE(all.find("after"), std::string::npos) << all;
    EXPECT_EQ(reply, "");
  }
  testing_support::start_graphics();
  print("\033[0;4;38;2;250;250;90;48;2;0;0;170;58;2;7;7;7my");
  EXPECT_TRUE(platform::screen().framebuffer.linear() == picture_of(text(0, 0, U"y", 14, 1, true)));
}

// S8C1T is refused: answers keep their 7-bit introducer, which no prompt reads as text.
TEST_F(CommandTerminal, AnswersStaySevenBit) {
  print("\033 G\033[c\033[6n");
  EXPECT_EQ(reply, "\033[?1;2c\033[1;1R");
}

TEST_F(CommandTerminal, AnswersWhatTheCommandAsks) {
  print("\033[12;30H\033[6n");
  EXPECT_EQ(reply, "\033[12;30R");
}

// The shell's own drawing is part of the picture: it scrolls with the output and comes back
// after a full-screen program.
TEST_F(CommandTerminal, ThePictureScrollsWithTheOutputAndComesBackAfterTheAlternateScreen) {
  platform::Screen& s = platform::screen();
  bgi::setcolor(2);
  bgi::line(0, 100, 639, 100);
  const std::vector<std::uint8_t> before = s.framebuffer.linear();
  {
    dos::CommandTerminal t;
    const std::string full = "\033[?1049h\033[5;5HZ";
    t.write(full.data(), full.size());
    EXPECT_TRUE(s.framebuffer.linear() == picture_of(text(4, 4, U"Z")));
    t.finish();
    EXPECT_TRUE(s.framebuffer.linear() == before);
  }
  print("\033[?1049h\033[2J\033[H" + std::string(200, 'x') + "\033[?1049l");
  EXPECT_TRUE(s.framebuffer.linear() == before);
  // A program stopped on the alternate screen gives it back as well.
  print("\033[?1049h\033[2Jyyy");
  EXPECT_TRUE(s.framebuffer.linear() == before);

  print("a\r\nb\r\nc\r\n", 28);  // two line feeds on the last row: two rows up
  EXPECT_EQ(s.framebuffer.get(320, 100 - 2 * 16), 2);
  EXPECT_EQ(s.framebuffer.get(320, 100), 0);
  EXPECT_EQ(s.graphics_tty.row(), 29);
}

TEST_F(CommandTerminal, TheOutputEndsOnTheRowOfItsLastTextOrAboveTheCursor) {
  struct Case {
    const char* what;
    std::string bytes;
    int lowest;
  } cases[] = {
      {"nothing", "", dos::CommandTerminal::nothing},
      {"a line", "hello\r\n", 5},
      {"no line end", "hello", 5},
      {"two empty lines", "\r\n\r\n", 6},
      {"the screen cleared", "\033[H\033[2J", -1},
      {"text below the cursor", "\033[12;30HX\033[1;1H", 11},
      {"a full-screen program", "\033[?1049h\033[2Jfull\033[?1049l", 4},
  };
  for (const Case& c : cases) {
    testing_support::start_graphics();
    EXPECT_EQ(print(c.bytes, 5), c.lowest) << c.what;
  }
}

TEST_F(CommandTerminal, KeysReachTheCommandAsXtermSendsThemAndComeBackUnread) {
  struct Case {
    std::vector<int> keys;  // as getch gives them
    std::string bytes;
    std::vector<int> back;  // what comes back unread: only text, Enter and Backspace
  } cases[] = {
      {{'a', 'Z', '~'}, "aZ~", {'a', 'Z', '~'}},
      {{13}, "\r", {13}},
      {{8}, "\x7f", {8}},
      {{9}, "\t", {}},
      {{27}, "\033", {}},
      {{3}, "\x03", {}},
      {{0, 72, 0, 80, 0, 77, 0, 75}, "\033[A\033[B\033[C\033[D", {}},
      {{0, 71, 0, 79}, "\033[H\033[F", {}},
      {{0, 73, 0, 81, 0, 82, 0, 83}, "\033[5~\033[6~\033[2~\033[3~", {}},
      {{0, 59, 0, 62, 0, 63, 0, 68, 0, 133, 0, 134}, "\033OP\033OS\033[15~\033[21~\033[23~\033[24~", {}},
  };
  for (const Case& c : cases) {
    dos::CommandTerminal t;
    for (const int k : c.keys) t.key(k);
    const std::string sent = t.take_reply();
    EXPECT_EQ(sent, c.bytes);
    EXPECT_EQ(dos::keys_from_terminal(sent), c.back) << sent;
    t.finish();
  }
  // An extended key without a sequence sends nothing; what is no key's sequence comes back
  // as nothing, so it can never read as Escape at the prompt; the line discipline's line
  // feed comes back as Enter.
  dos::CommandTerminal t;
  t.key(0);
  t.key(45);
  EXPECT_EQ(t.take_reply(), "");
  t.finish();
  EXPECT_EQ(dos::keys_from_terminal("a\033[99~b\033[1;5A\n\033["), (std::vector<int>{'a', 'b', 13}));
  EXPECT_EQ(dos::keys_from_terminal("\033\033x"), (std::vector<int>{}));
}

// Devanagari takes the columns wcwidth gives it, so `ls` columns line up, and is drawn in
// those cells only.
TEST_F(CommandTerminal, DevanagariTakesTheColumnsWcwidthGivesIt) {
  ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8"));
  for (const std::u32string word : {U"नमस्ते", U"चाँद", U"हिंदी", U"क्षत्रिय", U"ज़रूर"}) {
    std::wstring wide(word.begin(), word.end());
    const int columns = ::wcswidth(wide.c_str(), wide.size());
    ASSERT_GT(columns, 0);
    std::string utf8;
    for (const char32_t c : word) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    testing_support::start_graphics();
    print("\033[32m" + utf8 + "\033[0m|");
    const platform::Framebuffer& fb = platform::screen().framebuffer;
    const std::vector<std::uint8_t> bar = picture_of({{0, columns, U'|'}});
    bool ink = false;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 640; ++x) {
        const std::uint8_t p = fb.get(x, y);
        if (x < columns * 8) {
          EXPECT_TRUE(p == 0 || p == 2) << "x=" << x;
          ink = ink || p == 2;
        } else {
          EXPECT_EQ(p, bar[static_cast<std::size_t>(y) * 640 + x]) << "x=" << x << " y=" << y;
        }
      }
    }
    if (platform::HindiFont::for_rows(16)) {
      EXPECT_TRUE(ink);
    }
  }
}

}  // namespace
