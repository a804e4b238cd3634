// The joined composition: how syllables are cut and laid out, and that what is typed, erased
// or shown from a file draws the same picture as the whole line laid out at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "glyph/glyph.h"
#include "glyph/globals.h"
#include "glyph/joined.h"
#include "glyph/joined_glyphs.h"
#include "platform/backend/settings.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "shell/shell.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/shell_fixture.h"

namespace {

namespace jg = glyph::joined_glyph;

const std::uint8_t* bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

void use_composition(platform::Composition c) {
  platform::Settings s = platform::settings();
  s.composition = c;
  platform::set_settings(s);
}

TEST(JoinedSyllables, AreCutWhereNoLaterKeyCanJoinThem) {
  struct Case {
    std::string keys;
    std::vector<std::size_t> lengths;  // of the syllables, in order
  } cases[] = {
      {"Ki", {2}},                   // कि
      {"KhT", {3}},                  // क्त
      {"ShThR", {5}},                // स्त्र
      {"RhMI", {4}},                 // र्मी
      {"Kh Ka", {2, 1, 2}},          // a final halant ends its syllable
      {"KimN", {3, 1}},              // किं न
      {"AmK", {2, 1}},               // अं क
      {"h.K", {1, 1, 1}},            // a lone halant, the full stop
      {"eK", {1, 1}},                // a sign with no letter before it
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> got;
    for (std::size_t i = 0; i < c.keys.size();) {
      got.push_back(glyph::syllable_length(bytes(c.keys) + i, c.keys.size() - i));
      i += got.back();
    }
    EXPECT_EQ(got, c.lengths) << c.keys;
  }
  EXPECT_EQ(glyph::last_syllable_start(bytes("KiTh"), 4), 2u);
  EXPECT_EQ(glyph::last_syllable_start(bytes("KiThS"), 5), 2u);  // त्स waits for more
  EXPECT_EQ(glyph::last_syllable_start(bytes("Ki "), 3), 2u);
}

class JoinedLayout : public ::testing::Test {
 protected:
  void SetUp() override { reset_globals(); }
  glyph::Syllable lay(const std::string& keys) {
    glyph::Syllable s;
    glyph::lay_out_syllable(bytes(keys), keys.size(), s);
    return s;
  }
  static std::vector<std::uint8_t> codes(const glyph::Syllable& s) {
    std::vector<std::uint8_t> c;
    for (const glyph::Placed& p : s.pieces) c.push_back(p.code);
    return c;
  }
  const int full = glyph::T(7.5), half = glyph::T(7.5, 0.5);
};

TEST_F(JoinedLayout, PutsTheStemOfIBeforeItsLetterAndTheHookOverIt) {
  const glyph::Syllable s = lay("Ki");
  ASSERT_GE(s.pieces.size(), 3u);
  EXPECT_EQ(s.pieces[0].code, 'a');  // the stem first, at the cursor
  EXPECT_EQ(s.pieces[0].dx, 0);
  EXPECT_EQ(s.pieces[1].code, 'K');  // the letter after it
  EXPECT_EQ(s.pieces[1].dx, half);
  const auto c = codes(s);
  EXPECT_NE(std::find(c.begin(), c.end(), jg::hook_left), c.end());
  EXPECT_NE(std::find(c.begin(), c.end(), jg::hook_right), c.end());
  EXPECT_EQ(s.width, half + full);
  // Every key is told to the shadow in its order; the shares make up the width.
  EXPECT_EQ(s.share, (std::vector<int>{full, half}));
  // Over a conjunct the hook reaches the last letter: a bar over the half form.
  const auto conj = codes(lay("ShTi"));
  EXPECT_EQ(conj[1], 183);  // half sa
  EXPECT_NE(std::find(conj.begin(), conj.end(), jg::hook_bar), conj.end());
}

TEST_F(JoinedLayout, JoinsConjunctsRephAndRakar) {
  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::uint8_t> codes;
    int width;  // in full advances, plus the half forms' own
  } cases[] = {
      {"a half form before its consonant", "ShT", {183, 'T'}, -1},
      {"no half form: the halant stays, under the letter", "DhY", {'D', jg::virama, 'Y'}, 2},
      {"a final halant under its letter", "Kh", {'K', jg::virama}, 1},
      {"reph over the end of the syllable", "RhM", {'M', jg::reph}, 1},
      {"reph over the stem of a vowel sign after", "RhMa",
       {'M', 'a', jg::reph}, -1},
      {"rakar on the stem", "PhR", {'P', jg::rakar}, 1},
      {"rakar under a letter without a stem", "WhR", {'W', jg::rakar_low}, 1},
      {"ta with rakar is one letter", "ThR", {jg::tra}, 1},
      {"signs on the letter, no cell of their own", "Km", {'K', jg::anusvara}, 1},
      {"the candrabindu too", "Kn", {'K', jg::candrabindu}, 1},
      {"the ri sign hangs from the stem", std::string("K") + char(134), {'K', jg::ri_sign}, 1},
      {"uu from the stem", "KU", {'K', jg::uu_sign}, 1},
      {"u as the seed places it", "Ku", {'K', 'u'}, 1},
      {"ra takes u on its side", "Ru", {jg::ru}, 1},
      {"a nukta letter, its dot close under it", "F", {'p', jg::nukta}, 1},
      {"the full stop on the baseline", ".", {jg::period}, -1},
      {"ja with nya is one letter", std::string("Jh") + char(129), {jg::jnya}, 1},
      {"the independent i as print shapes it", "y", {jg::i_vowel}, -1},
  };
  for (const Case& c : cases) {
    const glyph::Syllable s = lay(c.keys);
    EXPECT_EQ(codes(s), c.codes) << c.what;
    if (c.width >= 0) EXPECT_EQ(s.width, c.width * full) << c.what;
    int sum = 0;
    for (int share : s.share) sum += share;
    EXPECT_EQ(sum, s.width) << c.what;
  }
  EXPECT_LT(lay("ShT").width, 2 * full);
  EXPECT_LT(lay(".").width, full);
  EXPECT_LT(lay("y").width, full);  // इ as narrow as print's
}

TEST(JoinedGlyphs, NoKeyDrawsThemInTheSeedComposition) {
  reset_globals();
  std::vector<bgi::Call> calls;
  const std::string dat = testing_support::read_file(ZARVIK_SOURCE_DIR "/data/data.dat");
  fp = dos::fopen_memory(reinterpret_cast<const unsigned char*>(dat.data()), dat.size());
  bgi::set_recorder(&calls);
  for (const std::uint8_t code : glyph::joined_glyph_codes()) {
    calls.clear();
    std::int16_t x = 100, y = 100;
    drawchar(&x, &y, code);
    EXPECT_TRUE(calls.empty()) << "byte " << int(code) << " draws its joined glyph";
    EXPECT_EQ(x, 100 + glyph::T(7.5));
  }
  bgi::set_recorder(nullptr);
  dos::fclose(fp);
  reset_globals();
}

// The same keys drawn with the real glyphs: the framebuffer's pixels.
class JoinedPicture : public testing_support::ShellTest {
 protected:
  void TearDown() override {
    ShellTest::TearDown();
    use_composition(platform::Composition::seed);
  }
  // Starts the shell (which takes the settings of its start) with these keys, joined.
  void begin(const std::string& keys) {
    start(keys);
    draw_real_glyphs();
    use_composition(platform::Composition::joined);
  }
  // The whole line of keys laid out at once, from the cursor at (0, 0).
  std::vector<std::pair<int, int>> whole_line(const std::string& keys) {
    begin("");
    std::int16_t lx = 0, ly = 0;
    drawkeys(&lx, &ly, bytes(keys), keys.size());
    return testing_support::lit_pixels();
  }
};

// Hindi lines as keys: conjuncts, reph, rakar, i before a conjunct, signs on letters.
const std::vector<std::string> lines = {
    "SiDhDhfa",          // सिद्धा
    "PRiYa ShTiMa",      // प्रिया स्तिमा (the hook over a half form)
    "VRhNa KRhM",        // वर्णा कर्म
    "ThRaN PhRKaS",      // त्रान प्रकस
    "HimDI KUp",         // हिंदी कूफ
    "\x01iE\x01\x01Ku",     // signs with no letter, and keys with no glyph after one without advance
    "DiiK",              // a second i on one letter
};

TEST_F(JoinedPicture, TypingAKeyRedrawsItsSyllableInPlace) {
  for (const std::string& keys : lines) {
    const auto want = whole_line(keys);
    begin("");
    std::int16_t lx = 0, ly = 0;
    for (std::size_t n = 1; n <= keys.size(); ++n) drawtyped(&lx, &ly, bytes(keys), n);
    EXPECT_EQ(testing_support::lit_pixels(), want) << keys;
    EXPECT_EQ(lx, glyph::joined_width(bytes(keys), keys.size())) << keys;
  }
}

TEST_F(JoinedPicture, LikhoTypesBacksUpAndWritesTheKeys) {
  const std::string keys = "PRiYa ShTiMa";
  const auto want = whole_line(keys);
  // Typed with a mistake taken back: the conjunct is undone and made again.
  begin("PRiYa ShTiMa\b\bMa\x1b");
  run("LIKHO note.txt");
  EXPECT_EQ(testing_support::read_file(root + "/note.txt"), keys);
  EXPECT_EQ(testing_support::lit_pixels(), want);
}

TEST_F(JoinedPicture, ThePromptsEditsRedrawTheSyllablesTheyChange) {
  const std::string left("\0K", 2), del("\0S", 2), full(54, 'b');
  const struct {
    const char* what;
    std::string keys, same_as;
  } cases[] = {
      {"Backspace takes the conjunct apart", "KhT\b\bN", "KN"},
      {"Backspace takes the i back off its letter", "KiT\b\b", "K"},
      {"a halant put in mid-line joins a conjunct", "ST" + left + "h", "ShT"},
      {"a halant put in before a consonant makes the reph", "RMa" + left + left + "h", "RhMa"},
      {"an i put in after its letter goes before it", "KT" + left + "i", "KiT"},
      {"Delete of the halant parts the conjunct", "ShT" + left + left + del, "ST"},
      {"a long line goes on over rows a syllable at a time", full + "ShTi\b", full + "ShT"},
  };
  auto picture = [this](const std::string& keys, platform::Composition c) {
    start(keys);
    draw_real_glyphs();
    use_composition(c);
    promptloop(&x, &y);
    return platform::screen().framebuffer.linear();
  };
  for (const auto& c : cases)
    EXPECT_TRUE(picture(c.keys, platform::Composition::joined) ==
                picture(c.same_as, platform::Composition::joined))
        << c.what;
  EXPECT_FALSE(picture("ShTi", platform::Composition::joined) ==
               picture("ShTi", platform::Composition::seed));
}

TEST_F(JoinedPicture, ZhapLaysOutASyllableThatABatchOfTheFileCuts) {
  // सिद्धा in UTF-8 after a line of blanks, so that the end of the first batch of 512 bytes
  // the file is read in falls at every place in it: its picture is the same wherever.
  const std::string word = "\xe0\xa4\xb8\xe0\xa4\xbf\xe0\xa4\xa6\xe0\xa5\x8d\xe0\xa4\xa7\xe0\xa4\xbe";
  std::vector<std::pair<int, int>> first;
  for (std::size_t pad = 496; pad < 512; ++pad) {
    begin("");
    // 495 to 510 blanks wrap onto nine screen lines alike, and draw nothing.
    testing_support::write_file(root + "/t.txt", std::string(pad - 1, ' ') + "\n" + word + "\n");
    run("ZHAP t.txt");
    const auto lit = testing_support::lit_pixels();
    if (pad == 496) {
      first = lit;
      // The word as drawn at once on one of the screen's lines.
      ASSERT_FALSE(lit.empty());
      bool found = false;
      for (int line = 0; line < 20 && !found; ++line) {
        begin("");
        std::int16_t lx = 0, ly = static_cast<std::int16_t>(line * glyph::T(15.0));
        drawkeys(&lx, &ly, bytes("SiDhfa"), 6);
        found = testing_support::lit_pixels() == lit;
      }
      EXPECT_TRUE(found) << "the word is not drawn as at once";
    }
    EXPECT_EQ(lit, first) << "cut at " << 512 - pad;
  }
}

TEST(JoinedSetting, ComesFromZarvikComposition) {
  std::ostringstream errors;
  ::setenv("ZARVIK_COMPOSITION", "joined", 1);
  EXPECT_EQ(platform::read_settings(errors).composition, platform::Composition::joined);
  ::setenv("ZARVIK_COMPOSITION", "seed", 1);
  EXPECT_EQ(platform::read_settings(errors).composition, platform::Composition::seed);
  EXPECT_EQ(errors.str(), "");
  ::setenv("ZARVIK_COMPOSITION", "print", 1);
  EXPECT_EQ(platform::read_settings(errors).composition, platform::Composition::seed);
  EXPECT_EQ(errors.str(), "zarvik: ZARVIK_COMPOSITION=print is not seed or joined; using seed\n");
  ::unsetenv("ZARVIK_COMPOSITION");
}

}  // namespace
