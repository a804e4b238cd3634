// Bytes from a terminal to DOS key codes: the forms that xterm, VT220, rxvt and kitty send
// for the same keys, through the decoder the terminal backend uses.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/backend/pc_keys.h"
#include "platform/terminal/terminal_keys.h"
#include "unicode/typed_text.h"

namespace {

struct Bytes {
  const char* term;   // TERM, for its terminfo entry
  std::string bytes;  // what the terminal sends
  std::vector<int> codes;
};

std::vector<int> decode(const char* term, const std::string& bytes) {
  platform::terminal::KeyDecoder d(term);
  std::deque<int> out;
  d.feed(bytes.data(), bytes.size(), out);
  d.flush(out);  // the wait for the rest of a sequence is over
  return {out.begin(), out.end()};
}

void PrintTo(const Bytes& b, std::ostream* os) {
  *os << b.term << " " << ::testing::PrintToString(b.bytes);
}

class TerminalKeys : public ::testing::TestWithParam<Bytes> {};

TEST_P(TerminalKeys, GiveThePcCodes) {
  const Bytes& c = GetParam();
  EXPECT_EQ(decode(c.term, c.bytes), c.codes) << c.term << " " << ::testing::PrintToString(c.bytes);
}

constexpr const char* xterm = "xterm-256color";
constexpr const char* rxvt = "rxvt";
constexpr const char* vt220 = "vt220";
constexpr const char* kitty = "xterm-kitty";

INSTANTIATE_TEST_SUITE_P(
    Sequences, TerminalKeys,
    ::testing::Values(
        // Characters and control keys, the same everywhere.
        Bytes{xterm, "a", {'a'}}, Bytes{xterm, "Z~ ", {'Z', '~', ' '}},
        Bytes{xterm, "\r", {13}}, Bytes{xterm, "\n", {10}}, Bytes{xterm, "\t", {9}},
        Bytes{xterm, "\x7f", {8}}, Bytes{xterm, "\b", {8}}, Bytes{xterm, "\x1b", {27}},
        Bytes{xterm, "\x01", {1}}, Bytes{xterm, "\x03", {3}}, Bytes{xterm, "\x1a", {26}},
        Bytes{xterm, "\x1c", {28}}, Bytes{xterm, "\x1d", {29}}, Bytes{xterm, "\x1f", {31}},
        Bytes{xterm, "\x1b[Z", {0, 15}},
        // Alt+key: ESC before it.
        Bytes{xterm, "\x1b" "a", {0, 30}}, Bytes{xterm, "\x1bM", {0, 50}},
        Bytes{xterm, "\x1b" "1", {0, 120}}, Bytes{xterm, "\x1b=", {0, 131}},
        // xterm: arrows in normal and application mode, modifiers as parameters.
        Bytes{xterm, "\x1b[A", {0, 72}}, Bytes{xterm, "\x1bOB", {0, 80}},
        Bytes{xterm, "\x1b[D\x1b[C", {0, 75, 0, 77}}, Bytes{xterm, "\x1b[1;5D", {0, 115}},
        Bytes{xterm, "\x1b[1;3A", {0, 152}}, Bytes{xterm, "\x1b[H", {0, 71}},
        Bytes{xterm, "\x1b[F", {0, 79}}, Bytes{xterm, "\x1b[5~", {0, 73}},
        Bytes{xterm, "\x1b[6;5~", {0, 118}}, Bytes{xterm, "\x1b[2~", {0, 82}},
        // Shift+PgUp and Shift+PgDn page the scrollback view, not the PC's PgUp and PgDn.
        Bytes{xterm, "\x1b[5;2~", {platform::view_back_key}},
        Bytes{xterm, "\x1b[6;2~", {platform::view_forward_key}},
        Bytes{xterm, "\x1b[3~", {0, 83}}, Bytes{xterm, "\x1b[3;5~", {0, 147}},
        Bytes{xterm, "\x1bOP", {0, 59}}, Bytes{xterm, "\x1bOS", {0, 62}},
        Bytes{xterm, "\x1b[15~", {0, 63}}, Bytes{xterm, "\x1b[21~", {0, 68}},
        Bytes{xterm, "\x1b[23~", {0, 133}}, Bytes{xterm, "\x1b[24~", {0, 134}},
        Bytes{xterm, "\x1b[1;2P", {0, 84}}, Bytes{xterm, "\x1b[1;5P", {0, 94}},
        Bytes{xterm, "\x1b[1;3S", {0, 107}}, Bytes{xterm, "\x1b[24;2~", {0, 136}},
        // VT220: editing keys and F6 up as numbered sequences.
        Bytes{vt220, "\x1b[1~", {0, 71}}, Bytes{vt220, "\x1b[4~", {0, 79}},
        Bytes{vt220, "\x1b[17~", {0, 64}}, Bytes{vt220, "\x1b[A", {0, 72}},
        // rxvt: its Home and End, F1 as 11~.
        Bytes{rxvt, "\x1b[7~", {0, 71}}, Bytes{rxvt, "\x1b[8~", {0, 79}},
        Bytes{rxvt, "\x1b[11~", {0, 59}},
        // kitty's keyboard protocol: CSI code;modifiers u.
        Bytes{kitty, "\x1b[97;5u", {1}}, Bytes{kitty, "\x1b[97;3u", {0, 30}},
        Bytes{kitty, "\x1b[27u", {27}}, Bytes{kitty, "\x1b[13u", {13}},
        Bytes{kitty, "\x1b[1;2D", {0, 75}},
        // Several keys in one read, and a lone Escape after the wait.
        Bytes{xterm, "ab\x1b[Ac", {'a', 'b', 0, 72, 'c'}}, Bytes{xterm, "a\x1b", {'a', 27}},
        // A bracketed paste is text, its line breaks Enter once each.
        Bytes{xterm, "\x1b[200~ab\r\ncd\x1b[201~", {'a', 'b', 13, 'c', 'd'}},
        Bytes{xterm, "\x1b[200~\x1b[A\x1b[201~x", {'x'}},
        Bytes{xterm, "\x1b[200~ab", {'a', 'b'}},  // the end mark never came
        // A character with no key is the converter's mark, '?'.
        Bytes{xterm, "\xe2\x82\xac" "a", {'?', 'a'}},
        // Sequences that are no key are left out whole, with intermediate or private bytes
        // before any final (libtermkey alone crashes on them), typed or in a paste; the
        // keys around them stay. So do stray bytes that start no character.
        Bytes{xterm, "a\x1b[/Pb", {'a', 'b'}}, Bytes{xterm, "\x1b[1 A", {}},
        Bytes{xterm, "\x1b[1;2$A\x1b[A", {0, 72}}, Bytes{xterm, "\x1b[!~x", {'x'}},
        Bytes{xterm, "\x1b[?A\x1b[>Pq", {'q'}}, Bytes{xterm, "\x1b[ R\x1b\x1b[#S", {}},
        Bytes{xterm, "\x1b[200~ab\x1b[1 Acd\x1b[/P\x1b[201~", {'a', 'b', 'c', 'd'}},
        Bytes{xterm, "\x1b[M !!z", {' ', '!', '!', 'z'}},
        Bytes{xterm, "\xe2\x80\x9b A\x9b A\x9b\x31 A", {'?', ' ', 'A', ' ', 'A', '1', ' ', 'A'}},
        Bytes{xterm, "\x1b[" + std::string(100, '1') + "Az", {'z'}},
        // A number past any key's, which libtermkey would read as a negative one and look
        // up from below its tables (a crash); one of a code point's 7 digits still passes.
        Bytes{kitty, "\x1b[" + std::string(20, '1') + "uz", {'z'}},
        Bytes{xterm, "\x1b[99999999999999999999~z", {'z'}},
        Bytes{xterm, "\x1b[1;99999999999999999999Sz", {'z'}},
        Bytes{kitty, "\x1b[0000097;5u", {1}}));

TEST(TerminalKeysUnknown, ASequenceSplitAcrossReadsIsLeftOutWhole) {
  for (const std::string bytes : {"a\x1b[1 Ab", "\x1b[200~a\x1b[?1$yb\x1b[201~"}) {
    platform::terminal::KeyDecoder d(xterm);
    std::deque<int> out;
    for (const char c : bytes) d.feed(&c, 1, out);
    d.flush(out);
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), (std::vector<int>{'a', 'b'}))
        << ::testing::PrintToString(bytes);
  }
}

// The keys a bracketed paste gave are counted, so that the prompt can take the paste whole;
// typed keys are not.
TEST(TerminalKeysPaste, CountsTheKeysOfAPaste) {
  const struct {
    std::string bytes;
    std::size_t pasted;
  } cases[] = {
      {"\x1b[200~ls -l\r\x1b[201~", 6},
      {"ls -l\r", 0},
      {"ab\x1b[200~cd\x1b[201~", 2},
      {"\x1b[200~ab\x1b[201~\x1b[200~cd\x1b[201~", 4},
  };
  for (const auto& c : cases) {
    platform::terminal::KeyDecoder d(xterm);
    std::deque<int> out;
    d.feed(c.bytes.data(), c.bytes.size(), out);
    EXPECT_EQ(d.take_pasted(), c.pasted) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(d.take_pasted(), 0u);
  }
}

TEST(TerminalKeysAhead, ALongReadLosesNoKey) {
  // More than the decoder's buffer holds at once: typed ahead, and pasted.
  std::string typed;
  for (int i = 0; i < 3000; ++i)
    typed += i % 50 == 49 ? std::string("\x1b[A") : std::string(1, static_cast<char>('a' + i % 26));
  std::vector<int> want;
  for (int i = 0; i < 3000; ++i) {
    if (i % 50 == 49) {
      want.push_back(0);
      want.push_back(72);
    } else {
      want.push_back('a' + i % 26);
    }
  }
  EXPECT_EQ(decode(xterm, typed), want);
  const std::string text(10000, 'k');
  EXPECT_EQ(decode(xterm, "\x1b[200~" + text + "\x1b[201~"), std::vector<int>(10000, 'k'));
}

TEST(TerminalText, DevanagariBecomesTheKeysThatDrawIt) {
  // Typed (one read) or pasted, a run of Devanagari is converted as a whole, as the window
  // converts its text input, so a conjunct's signs stay with their letters.
  const std::string ksha = "\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7";  // क्ष
  const std::string hindi = "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82\xe0\xa4\xa6\xe0\xa5\x80";  // हिंदी
  for (const std::string& text : {ksha, hindi}) {
    const std::string keys = platform::keys_from_text(text).keys;
    ASSERT_FALSE(keys.empty());
    std::vector<int> want(keys.begin(), keys.end());
    for (int& k : want) k &= 0xFF;
    EXPECT_EQ(decode(xterm, text), want);
    EXPECT_EQ(decode(xterm, "\x1b[200~" + text + "\x1b[201~"), want);
    want.insert(want.begin(), 'a');
    want.push_back(13);
    EXPECT_EQ(decode(xterm, "a" + text + "\r"), want);
  }
}

}  // namespace
