// Hindi from outside the shell: UTF-8 Devanagari in files is shown as the keys that draw it,
// and everything else exactly as before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "glyph/console_hindi.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"
#include "platform/dos/drives.h"
#include "platform/bgi/screen.h"
#include "platform/bgi/teletype.h"
#include "platform/dos/textfile.h"
#include "unicode/convert.h"
#include "unicode/utf8_keys.h"
#include "glyph/globals.h"
#include "shell/shell.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/shell_fixture.h"

namespace {

using testing_support::ShellTest;
using testing_support::write_file;

// The stream as ZHAP reads it, a byte at a time.
std::string streamed(const std::string& bytes) {
  platform::Utf8Keys decoder;
  std::string out;
  for (const char b : bytes) decoder.put(static_cast<unsigned char>(b), out);
  decoder.finish(out);
  return out;
}

TEST(Utf8Keys, DevanagariBecomesKeysAndEverythingElseStaysAsItIs) {
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"ASCII", "FEH *.txt\n", "FEH *.txt\n"},
      {"Devanagari", "मेरा नाम कमल है।\n", "MeRa NaM KML HE\x8b\n"},
      {"the candra o", "कॉलेज", "K\x8dLeJ"},
      {"no key: a question mark", "क Ω", "K ?"},
      {"typed in keys", "K\x82 Ma", "K\x82 Ma"},  // 128..142 can never begin UTF-8
      {"keys, then UTF-8: bytes for good", "\x82 क", "\x82 \xe0\xa4\x95"},
      {"Latin-1: bytes", "caf\xe9 क", "caf\xe9 \xe0\xa4\x95"},
      {"a bad byte after UTF-8 shows as itself", "क\xff ख", "K\xff k"},
      {"a sequence cut short", "क\xe0\xa4 ख", "K\xe0\xa4 k"},
      {"an overlong form", "क\xe0\x80\x80", "K\xe0\x80\x80"},
      {"cut at the end", "क\xe0", "K\xe0"},
  };
  for (const Case& c : cases) EXPECT_EQ(streamed(c.in), c.out) << c.what;
  EXPECT_EQ(platform::display_keys("मेरा"), "MeRa");
}

// The stream decided on its first `head` bytes, and which of the bytes shown are Latin
// ('1') rather than keys ('0').
std::pair<std::string, std::string> looked_ahead(const std::string& bytes, std::size_t head) {
  platform::Utf8Keys decoder;
  decoder.look_ahead(std::string_view(bytes).substr(0, head), head >= bytes.size());
  std::string out, latin;
  for (const char b : bytes) decoder.put(static_cast<unsigned char>(b), out, &latin);
  decoder.finish(out, &latin);
  for (char& l : latin) l = l ? '1' : '0';
  return {out, latin};
}

TEST(Utf8Keys, TheStartOfAStreamDecidesForItsFirstByte) {
  struct Case {
    const char* what;
    std::string in;
    std::size_t head;
    std::string out, latin;
  } cases[] = {
      {"Latin before Devanagari is Latin", "Hi, 1 क\n", 99, "Hi, 1 K\n", "11101000"},
      {"a head cut inside a character", "Hi क", 4, "Hi K", "1100"},
      {"keys of the shell stay keys", "K\x82 Ma", 99, "K\x82 Ma", "00000"},
      {"UTF-8, then a byte that is not: bytes from the start", "Hi क\xff", 99,
       "Hi \xe0\xa4\x95\xff", "0000000"},
      {"a head of ASCII decides nothing", "ab क c", 2, "ab K c", "000001"},
      {"a head of ASCII, then keys", "ab\x82" "c", 2, "ab\x82" "c", "0000"},
      {"a whole head that ends inside a character", "Hi \xe0\xa4", 99, "Hi \xe0\xa4", "00000"},
  };
  for (const Case& c : cases) {
    const auto [out, latin] = looked_ahead(c.in, c.head);
    EXPECT_EQ(out, c.out) << c.what;
    EXPECT_EQ(latin, c.latin) << c.what;
  }
}

// A line of Devanagari too long to convert at once is cut only where a syllable may begin:
// a nukta, a sign or the letter after a virama at the 4 KiB seam stays with its letter, so
// the whole line gives the keys it gives converted in one piece.
TEST(Utf8Keys, ALongRunIsCutOnlyBetweenSyllables) {
  for (const char* tail : {"\u0915\u093C", "\u0915\u093E", "\u0915\u094D\u0937", "\u0915\u200D"}) {
    for (int letters = 1360; letters <= 1367; ++letters) {
      std::string line;
      for (int i = 0; i < letters; ++i) line += "\u0915";
      line += tail;
      line += std::string("\u0916") + "\n";
      EXPECT_EQ(streamed(line), ztext::builtin_converter().from_unicode(line).keys)
          << letters << " letters before " << tail;
    }
  }
}

class HindiFiles : public ShellTest {
 protected:
  // The drawing calls of ZHAP of `name` holding `content`.
  std::vector<bgi::Call> zhap(const std::string& name, const std::string& content) {
    write_file(root + "/" + name, content);
    calls.clear();
    x = 0;
    y = 0;
    run("ZHAP " + name);
    return calls;
  }
};

TEST_F(HindiFiles, ZhapOfUtf8LooksExactlyLikeZhapOfItsKeys) {
  const std::string text = "मेरा नाम कमल है।\r\nमैं घर जा रहा हूँ\r\n";
  const std::vector<bgi::Call> from_utf8 = zhap("kahani.txt", text);
  const std::vector<bgi::Call> from_keys = zhap("kahani.txt", "MeRa NaM KML HE\x8b\r\nMEm gR Ja RHa HUn\r\n");
  EXPECT_FALSE(from_utf8.empty());
  EXPECT_TRUE(from_utf8 == from_keys);
}

// Latin in a UTF-8 file is drawn as Latin in the digits' font, a glyph's advance each;
// its Devanagari as the keys' glyphs; a file of keys as it always was.
TEST_F(HindiFiles, ZhapOfUtf8DrawsItsLatinAsLatin) {
  std::string texts;
  std::vector<int> xs;
  for (const bgi::Call& c : zhap("mixed.txt", "Hi, 42 \xe0\xa4\x95\r\n")) {
    if (c.op != 't') continue;
    texts += c.text;
    xs.push_back(c.x1);
  }
  EXPECT_EQ(texts, "Hi,42");
  EXPECT_EQ(xs, (std::vector<int>{0, 11, 22, 44, 55}));
  // The same letters typed in keys are glyphs (only the digits are text).
  for (const bgi::Call& c : zhap("keys.txt", "Hi, 42\r\n")) {
    if (c.op == 't') {
      EXPECT_TRUE(c.text == "4" || c.text == "2") << c.text;
    }
  }
}

TEST_F(HindiFiles, APromptInADevanagariFolderIsThePromptOfItsKeys) {
  ::mkdir((root + "/मेरा").c_str(), 0755);
  ::mkdir((root + "/MeRa").c_str(), 0755);
  char devanagari[150], keys[150];
  ASSERT_EQ(dos::chdir("मेरा"), 0);
  makeprompt(devanagari);
  ASSERT_EQ(dos::chdir("..\\MeRa"), 0);
  makeprompt(keys);
  EXPECT_STREQ(devanagari, "C:\\MeRa\\>");
  EXPECT_STREQ(keys, devanagari);
}

// A console that notes what the teletype puts where: plain cells as themselves, and each
// Devanagari run as "[run]" at its column, taking one cell for every two code points.
class NotingCells : public platform::CellTarget {
 public:
  int columns() const override { return 80; }
  int rows() const override { return 25; }
  void put(int column, int row, char32_t code) override { at(column, row).assign(1, code); }
  int put_devanagari(int column, int row, int clear, std::u32string_view run) override {
    const int cells = static_cast<int>((run.size() + 1) / 2);
    for (int i = 0; i < std::max(clear, cells); ++i) at(column + i, row).clear();
    at(column, row) = U"[" + std::u32string(run) + U"]";
    return cells;
  }
  void scroll_up() override {}
  std::u32string line(int row) {
    std::u32string out;
    for (int c = 0; c < 80; ++c) out += at(c, row);
    while (!out.empty() && out.back() == U' ') out.pop_back();
    return out;
  }

 private:
  std::u32string& at(int column, int row) {
    if (cells_.empty()) cells_.assign(80 * 25, U" ");
    return cells_[static_cast<std::size_t>(row * 80 + column)];
  }
  std::vector<std::u32string> cells_;
};

TEST(TeletypeHindi, DevanagariRunsGoToTheirCellsHoweverTheOutputIsCut) {
  struct Case {
    const char* what;
    std::string out;
    std::u32string line;
  } cases[] = {
      {"a word", "मेरा", U"[मेरा]"},
      {"words and ASCII", "ls: मेरा नाम.txt", U"ls: [मेरा] [नाम].txt"},
      {"a line end ends the run", "क\r\nख", U"[ख]"},
      {"another script stays a cell", "Ωक", U"Ω[क]"},
      {"a byte that is not UTF-8", "क\xff", U"[क]\u00A0"},
      {"a sign after a space has no letter", "क \u093f", U"[क] [\u093F]"},
  };
  for (const Case& c : cases) {
    for (const bool bytewise : {false, true}) {
      NotingCells cells;
      platform::Teletype tty(cells);
      if (bytewise) {
        for (const char b : c.out) tty.write(&b, 1);
      } else {
        tty.write(c.out.data(), c.out.size());
      }
      EXPECT_TRUE(cells.line(0) == c.line || cells.line(1) == c.line)
          << c.what << (bytewise ? ", a byte at a time" : "");
    }
  }
}

// In graphics mode a command's Devanagari is drawn with the shell's glyphs inside its cells,
// the same whether it came in one write or a byte at a time.
std::vector<std::pair<int, int>> console_picture(const std::string& text, bool bytewise,
                                                 int* cursor_row) {
  testing_support::start_graphics();
  const std::string dat = testing_support::read_file(ZARVIK_SOURCE_DIR "/data/data.dat");
  fp = dos::fopen_memory(reinterpret_cast<const unsigned char*>(dat.data()), dat.size());
  glyph::show_devanagari_output();
  if (bytewise) {
    for (const char b : text) dos::console_write(&b, 1);
  } else {
    dos::console_write(text.data(), text.size());
  }
  std::vector<std::pair<int, int>> lit = testing_support::lit_pixels();
  *cursor_row = platform::screen().graphics_tty.row();
  platform::set_devanagari_drawer(nullptr);
  dos::fclose(fp);
  fp = nullptr;
  testing_support::stop_graphics();
  return lit;
}

TEST(ConsoleHindi, ARunIsDrawnInWholeCellsTheSameHoweverItCame) {
  const std::string text = "मेरा नाम\r\n";
  int row = 0;
  const std::vector<std::pair<int, int>> whole = console_picture(text, false, &row);
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(row, 1);
  for (const auto& [px, py] : whole) {
    EXPECT_LT(py, 16) << "drawn below the first row";
    EXPECT_LT(px, 8 * 9) << "drawn past the cells of the two words";
  }
  EXPECT_EQ(console_picture(text, true, &row), whole);
}

}  // namespace
