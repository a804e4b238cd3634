// What the guard in front of libvterm lets through of a command's output: whole characters
// and sequences that libvterm parses safely, nothing it would misread or answer wrongly.
#include "platform/dos/output_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each call builds its own guard, so nothing held back in one case can leak into the next. A
// sequence still unfinished when the bytes end stays in that guard and is simply missing from the
// result.
std::string guarded(const std::string& bytes) {
  dos::OutputGuard guard;
  std::string out;
  guard.filter(bytes.data(), bytes.size(), out);
  return out;
}

// The separator goes before each piece except the first, so repeated("1", 3) gives 1;1;1 with none
// trailing, and zero times gives an empty string. Parameter counts in the cases rest on this: 17
// pieces make exactly 17 parameters.
std::string repeated(const std::string& piece, int times, const std::string& between = ";") {
  std::string s;
  for (int i = 0; i < times; ++i) s += (i ? between : "") + piece;
  return s;
}

TEST(OutputGuard, PassesWhatIsSafeAndMendsOrDropsTheRest) {
  // U+FFFD in UTF-8. A character cut short yields one of these for all its bytes so far (e0 a4
  // before ESC gives one), while the seven stray bytes yield seven.
  const std::string fffd = "\xef\xbf\xbd";
  const struct {
    const char* what;
    // Literals here are split where a hex escape meets a letter such as a, b or c, which would
    // otherwise be read as another hex digit. Input holding a NUL needs an explicit length, or the
    // string would stop there.
    std::string bytes, out;
  } cases[] = {
      {"text and controls", "ab\r\n\t\b\a", "ab\r\n\t\b\a"},
      {"UTF-8 of every length", "\xc3\xa9\xe0\xa4\xb9\xf0\x9f\x98\x80", "\xc3\xa9\xe0\xa4\xb9\xf0\x9f\x98\x80"},
      {"plain sequences", "\033[1;31m\033[2J\033[?1049h\033(0\033c\033M", "\033[1;31m\033[2J\033[?1049h\033(0\033c\033M"},
      {"NUL and DEL", std::string("a\0b\x7f" "c", 5), "abc"},
      // A C1 control as UTF-8 has a width of -1 in libvterm.
      {"C1 controls as UTF-8", "\xc2\x88\033[K\xc2\x9b" "6n\xc2\xa0", "\033[K6n\xc2\xa0"},
      // libvterm's decoder would owe a byte and make more code points than bytes.
      {"a character cut by a control", "\xc2\n\xc3" "a", fffd + "\n" + fffd + "a"},
      {"a character cut by ESC", "\xe0\xa4\033[m", fffd + "\033[m"},
      {"stray, overlong and surrogate bytes", "\x80\xc0\xaf\xed\xa0\x80\xf5", repeated(fffd, 7, "")},
      {"17 parameters", "\033[" + repeated("1", 17) + "H", ""},
      {"16 parameters", "\033[" + repeated("1", 16) + "H", "\033[" + repeated("1", 16) + "H"},
      {"an SGR of 17 is split between attributes", "\033[" + repeated("1", 17) + "m",
       "\033[" + repeated("1", 16) + "m\033[1m"},
      {"true colour for ink, paper and underline",
       "\033[0;1;4;38;2;1;2;3;48;2;4;5;6;58;2;7;8;9;7m",
       "\033[0;1;4;38;2;1;2;3;48;2;4;5;6m\033[7m"},
      {"ink and paper of 256 colours split whole", "\033[" + repeated("1", 12) + ";38;5;9;48;5;4m",
       "\033[" + repeated("1", 12) + ";38;5;9m\033[48;5;4m"},
      {"colours with colons stay whole", "\033[" + repeated("1", 14) + ";38:2::1:2:3m",
       "\033[" + repeated("1", 14) + "m\033[38:2::1:2:3m"},
      {"a colour without its arguments", "\033[1;38;2;1;2m\033[38m\033[38;5m", "\033[1m"},
      {"an attribute of too many sub-parameters", "\033[" + repeated("1", 17, ":") + ";4m", "\033[4m"},
      {"parameters at most 65535", "\033[99999999999999999999;0001H", "\033[65535;1H"},
      {"a thousand parameters", "\033[" + repeated("1", 1000) + "mx", "x"},
      {"DCS queries are dropped", "\033P$q r\033\\\033P$qm\007x", "x"},
      {"OSC strings are dropped", "\033]0;title\007\033]2;t\033\\x", "x"},
      {"controls inside a string are carried out", "\033]0;a\nb\007", "\n"},
      {"S8C1T is refused, S7C1T passes", "\033 G\033[c\033 F", "\033[c\033 F"},
      {"CAN ends a sequence", "\033[1\x18" "a", "\x18" "a"},
      {"ESC inside a CSI starts afresh", "\033[12\033[3H", "\033[3H"},
      {"an invalid CSI is dropped with its byte", "\033[1<H\033[1;\xc3m" "a", "Hma"},
      {"controls inside a CSI come first", "\033[1\n2H", "\n\033[12H"},
  };
  for (const auto& c : cases) EXPECT_EQ(guarded(c.bytes), c.out) << c.what;
}

TEST(OutputGuard, HoldsWhatIsCutOffUntilTheNextWrite) {
  dos::OutputGuard guard;
  std::string out;
  // The cuts fall inside a three-byte character, inside a CSI's parameters and inside an OSC
  // string, so each kind of state has to survive from one call to the next.
  for (const std::string piece : {"\xe0", "\xa4", "\xb9" "\033[3", "1m\033]0;", "t\007" "a"})
    guard.filter(piece.data(), piece.size(), out);
  EXPECT_EQ(out, "\xe0\xa4\xb9\033[31ma");
  // An opened CSI is left pending on purpose, to give the reset something to forget.
  guard.filter("\033[", 2, out);
  guard.reset();
  // The filter appends to its output, so the earlier result has to go before the last comparison.
  out.clear();
  guard.filter("5m", 2, out);
  // Had the pending CSI outlived the reset, these two bytes would have completed it as an SGR
  // instead of coming out as plain text.
  EXPECT_EQ(out, "5m");
}

}  // namespace
