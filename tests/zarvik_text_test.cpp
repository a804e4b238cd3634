// zarvik-text: typed keys to and from UTF-8 by the key table, its round trips, its
// placeholders, the table reader, and the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/graphics_fixture.h"
#include "unicode/chart.h"
#include "unicode/convert.h"
#include "unicode/typed_text.h"
#include "unicode/typographic.h"
#include "unicode/utf8.h"
#include "unicode/utf8_keys.h"

namespace {

using ztext::utf8_encode;

const ztext::Converter& converter() {
  static const ztext::Converter c(ztext::builtin_chart());
  return c;
}

// Where two byte strings first differ, for a readable failure on long inputs.
std::string first_difference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return "equal";
  const auto at = [&](const std::string& s) {
    return i < s.size() ? std::to_string(static_cast<unsigned char>(s[i])) : std::string("end");
  };
  return "differ at byte " + std::to_string(i) + ": " + at(a) + " vs " + at(b);
}

TEST(ZarvikText, BuiltinTableReads) {
  const ztext::Chart& chart = ztext::builtin_chart();
  ASSERT_TRUE(chart.errors.empty()) << chart.errors[0].line << ": " << chart.errors[0].reason;
  EXPECT_GT(chart.rows.size(), 100u);
}

struct Pair {
  const char* name;
  std::string keys;
  std::u32string unicode;
};

class TypedAndUnicode : public ::testing::TestWithParam<Pair> {};

TEST_P(TypedAndUnicode, ConvertBothWays) {
  const Pair& p = GetParam();
  EXPECT_EQ(converter().to_unicode(p.keys), utf8_encode(p.unicode));
  const ztext::FromUnicode back = converter().from_unicode(utf8_encode(p.unicode));
  EXPECT_EQ(back.keys, p.keys);
  EXPECT_EQ(back.placeholders, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    ZarvikText, TypedAndUnicode,
    ::testing::Values(
        // The vowel keys follow the consonant, as Unicode's logical order has it.
        Pair{"ka_i", "Ki", U"कि"}, Pair{"ka_ii", "KI", U"की"}, Pair{"ka_aa", "Ka", U"का"},
        Pair{"ka_e", "Ke", U"के"}, Pair{"ka_ai", "KE", U"कै"}, Pair{"ka_o", "Ko", U"को"},
        Pair{"ka_au", "KO", U"कौ"}, Pair{"ka_u", "Ku", U"कु"}, Pair{"ka_uu", "KU", U"कू"},
        // A and a sign: the independent vowel where Unicode has one, else the two as typed.
        Pair{"a", "A", U"अ"}, Pair{"aa", "Aa", U"आ"}, Pair{"o", "Ao", U"ओ"},
        Pair{"au", "AO", U"औ"}, Pair{"a_i", "Ai", U"अि"}, Pair{"aa_e", "Aae", U"आे"},
        Pair{"vowels", "yv z\x88\x89\x8a\x87", U"इउ एईऊऐऋ"},
        Pair{"signs", "KmKnKhK\x85K\x86", U"कंकँक्कःकृ"},
        Pair{"nukta_letters", "QZFqr", U"क\u093Cज\u093Cफ\u093Cख\u093Cड\u093C"},
        // D is da; d too, told apart by a selector at the end of its syllable.
        Pair{"da", "D d", U"द द\uFE01"}, Pair{"da_signs", "dim", U"दिं\uFE01"},
        Pair{"da_conjunct", "dhf", U"द्ध\uFE01"},
        Pair{"da_mixed", "Dhd dhD", U"द्द\uFE00\uFE01 द्द\uFE01\uFE00"},
        Pair{"failure", "HUQMFAIL  MOZUd NHI", U"हूक\u093Cमफ\u093Cअील  मौज\u093Cूद\uFE01 नही"},
        Pair{"sentence", "MEm gR Ja RHa HUn\x8b\r\n", U"मैं घर जा रहा हूँ।\r\n"},
        Pair{"prompt", "C:\\> 12.5% | *?", U"च:\\> 12.5% | *?"},
        // Bytes that are no key: themselves below 128, private use above.
        Pair{"raw", "\t\x1a\x7f\x8f\xf0\xff", U"\t\x1a\x7f\uEF8F\uEFF0\uEFFF"},
        // The candra o of English words: its sign, and A with it for the letter.
        Pair{"candra_o", "K\x8dLeJ A\x8d" "FiS", U"कॉलेज ऑफ़िस"},
        // The candra e: its sign, and z (ए) with it for the letter.
        Pair{"candra_e", "M\x8eKhRo z\x8e", U"मॅक्रो ऍ"}),
    [](const ::testing::TestParamInfo<Pair>& p) { return std::string(p.param.name); });

// Every consonant with every vowel key and every sign, generated from the table: each
// pair is the two texts in the order typed, and comes back as the same keys.
TEST(ZarvikText, EveryConsonantWithEveryVowelKeyAndSign) {
  const ztext::Chart& chart = ztext::builtin_chart();
  int pairs = 0;
  for (const ztext::KeyRow& c : chart.rows) {
    if (c.cls != "consonant") continue;
    // A consonant that shares its letter with an earlier row carries that row's selector.
    std::u32string selector;
    int same = 0;
    for (const ztext::KeyRow& r : chart.rows) {
      if (&r == &c) break;
      if (r.text == c.text) ++same;
    }
    if (same > 0) selector.push_back(static_cast<char32_t>(0xFE00 + same));
    for (const ztext::KeyRow& v : chart.rows) {
      if (v.cls != "vowel-sign" && v.cls != "sign") continue;
      const std::string keys = std::string(c.codes.begin(), c.codes.end()) +
                               std::string(v.codes.begin(), v.codes.end());
      const std::string text = utf8_encode(c.text + v.text + selector);
      EXPECT_EQ(converter().to_unicode(keys), text) << c.name << " + " << v.name;
      EXPECT_EQ(converter().from_unicode(text).keys, keys) << c.name << " + " << v.name;
      ++pairs;
    }
  }
  EXPECT_GT(pairs, 400);
}

// Every byte value next to every byte value, and after that the file's round trip.
TEST(ZarvikText, EveryTypedFileComesBackByteForByte) {
  std::string keys;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      keys.push_back(static_cast<char>(a));
      keys.push_back(static_cast<char>(b));
    }
  keys += "dhdhDhd\r\n";  // selectors of a long syllable
  const std::string unicode = converter().to_unicode(keys);
  const ztext::FromUnicode back = converter().from_unicode(unicode);
  EXPECT_EQ(first_difference(back.keys, keys), "equal");
  EXPECT_EQ(back.placeholders, 0u);
}

// Devanagari that the chart covers comes back as the same text in normalisation form C.
// Letters and signs that are not standard Hindi: the short e and o and the eyelash ra of
// Marathi and the south, the Dravidian and Vedic letters, and a nukta on a letter that has no nukta
// form in Hindi (the seven of the chart are क ख ग ज ड ढ फ).
bool standard_hindi(const std::u32string& word) {
  static const std::u32string outside = U"\u0904\u090C\u090E\u0912\u0929\u0931\u0933"
                                        U"\u0934\u0944\u0946\u094A\u094E\u094F\u095F"
                                        U"\u0960\u0961\u0962\u0963";
  static const std::u32string nukta_letters = U"\u0915\u0916\u0917\u091C\u0921\u0922\u092B";
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (outside.find(word[i]) != std::u32string::npos) return false;
    if (word[i] == 0x093C && (i == 0 || nukta_letters.find(word[i - 1]) == std::u32string::npos))
      return false;
  }
  return true;
}

std::u32string decode(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

// Debian's Hindi dictionary (hunspell-hi, 16,000 words): every word that uses only the
// letters and signs of standard Hindi converts to keys with nothing left over.
TEST(ZarvikText, EveryStandardWordOfTheHindiDictionaryIsTypable) {
  std::ifstream dic("/usr/share/hunspell/hi_IN.dic");
  if (!dic) GTEST_SKIP() << "hunspell-hi is not installed (scripts/install-deps installs it)";
  std::string line;
  std::getline(dic, line);  // the word count
  int words = 0, outside = 0;
  while (std::getline(dic, line)) {
    const std::string word = line.substr(0, line.find('/'));
    if (word.empty()) continue;
    ++words;
    if (!standard_hindi(decode(word))) {
      ++outside;
      continue;
    }
    EXPECT_EQ(converter().from_unicode(word).placeholders, 0u) << word;
  }
  EXPECT_GT(words, 15000);
  EXPECT_LT(outside, 20) << "more words than expected count as outside standard Hindi";
}

TEST(ZarvikText, CoveredUnicodeComesBackInFormC) {
  struct Case {
    std::u32string in;
    std::string keys;
    std::u32string nfc;
  };
  const Case cases[] = {
      {U"\u0958\u095B\u095E", "QZF", U"क\u093Cज\u093Cफ\u093C"},  // precomposed nukta letters
      {U"क\u094D\u093C", "Qh", U"क\u093C\u094D"},                 // virama before nukta
      {U"\uFEFFकि", "Ki", U"कि"},                                  // a byte order mark
  };
  for (const Case& c : cases) {
    const ztext::FromUnicode r = converter().from_unicode(utf8_encode(c.in));
    EXPECT_EQ(r.keys, c.keys);
    EXPECT_EQ(r.placeholders, 0u);
    EXPECT_EQ(converter().to_unicode(r.keys), utf8_encode(c.nfc));
    EXPECT_EQ(ztext::nfc_devanagari(c.in.substr(c.in[0] == 0xFEFF ? 1 : 0)), c.nfc);
  }
}

// The shell has one kind of digit: ०-९ are read as 0-9 (and written back as 0-9).
TEST(ZarvikText, DevanagariDigitsAreTheDigits) {
  const ztext::FromUnicode r = converter().from_unicode(utf8_encode(U"सन १९४७, ०१२३४५६७८९"));
  EXPECT_EQ(r.keys, "SN 1947, 0123456789");
  EXPECT_EQ(r.placeholders, 0u);
  EXPECT_EQ(converter().to_unicode(r.keys), utf8_encode(U"सन 1947, 0123456789"));
}

TEST(ZarvikText, WhatHasNoKeyBecomesACountedPlaceholder) {
  struct Case {
    std::string in;
    std::string keys;
    size_t count;
  };
  const Case cases[] = {
      {"abc", "???", 3},                     // Latin letters: their codes are Devanagari keys
      {utf8_encode(U"ऩॐ"), "N??", 2},        // nukta without its letter's key; om
      {utf8_encode(U"Ωλ 1"), "?? 1", 2},     // another script; space and digit kept
      {"\xff\xe0\xa4 ", "??? ", 3},          // bytes that are not UTF-8, one each
      {utf8_encode(U"\uFE01क\uFE05द\uFE05"), "?K?D?", 3},  // selectors that name no key
      {utf8_encode(U"\uEF80\uEF8F"), "?\x8f", 1},  // private use of a byte that is a key
  };
  for (const Case& c : cases) {
    const ztext::FromUnicode r = converter().from_unicode(c.in);
    EXPECT_EQ(r.keys, c.keys) << c.in;
    EXPECT_EQ(r.placeholders, c.count) << c.in;
  }
}

// Real Hindi as translators write it: typographic punctuation becomes the chart's ASCII and
// the invisible characters vanish, nothing counted as having no key, the same in a file
// converted, a stream ZHAP shows, a name, and text pasted or typed; keys back to Unicode
// stay as they were.
TEST(ZarvikText, TypographicPunctuationFoldsAndInvisibleCharactersGo) {
  struct Case {
    const char* what;
    std::u32string in;
    std::string keys;
  };
  const Case cases[] = {
      {"double quotation marks", U"\u201C%1\u201D नामक", "\"%1\" NaMK"},
      {"single quotation marks", U"\u2018कल\u2019 का", "'KL' Ka"},
      {"an apostrophe inside a word", U"Linux\u2019s", "?????" "'?"},  // Latin has no keys
      {"ellipsis", U"रुको\u2026", "RuKo..."},
      {"em and en dash", U"१०\u2013२० \u2014 ठीक", "10-20 - wIK"},
      {"bullet", U"\u2022 सूची", "* SUCI"},
      {"no-break space", U"१०\u00A0MB", "10 ??"},
      {"zero-width non-joiner", U"लाइब्रे\u200Cरी", "LayBhReRI"},
      {"zero-width joiner", U"क्\u200Dष", "Kh\x82"},
      {"zero-width space", U"घर\u200Bपर", "gRPR"},
      {"byte-order mark at the start", U"\uFEFFक", "K"},
      {"byte-order mark inside", U"क\uFEFFख", "Kk"},
      {"joiners alone", U"\u200D\u200C\u200B", ""},
  };
  for (const Case& c : cases) {
    const std::string in = utf8_encode(c.in);
    const ztext::FromUnicode r = converter().from_unicode(in);
    EXPECT_EQ(r.keys, c.keys) << c.what;
    const std::size_t latin = static_cast<std::size_t>(std::count(c.keys.begin(), c.keys.end(), '?'));
    EXPECT_EQ(r.placeholders, latin) << c.what;
    if (latin > 0) continue;  // Latin letters are typed and shown as themselves
    EXPECT_EQ(platform::display_keys(in), c.keys) << c.what;
    platform::Utf8Keys stream;
    std::string shown;
    for (const char b : in) stream.put(static_cast<unsigned char>(b), shown);
    stream.finish(shown);
    EXPECT_EQ(shown, c.keys) << c.what;
    const platform::TypedKeys typed = platform::keys_from_text(in);
    EXPECT_EQ(typed.keys, c.keys) << c.what;
    EXPECT_EQ(typed.unknown + typed.dropped, 0u) << c.what;
  }
  // Keys never come back as what was folded.
  EXPECT_EQ(converter().to_unicode("\"%1\" NaMK - * ... '"), utf8_encode(U"\"%1\" नामक - * ... '"));
}

TEST(ZarvikText, TableReaderRefusesWhatItCannotUse) {
  const std::string head = "# comment\ncodes\tunicode\tname\tclass\n";
  struct Case {
    std::string tsv;
    int line;
    const char* reason;  // a part of the reason
  };
  const Case cases[] = {
      {"# only comments\n", 1, "no header"},
      {"codes\tunicode\tname\n", 1, "header must name"},
      {head + "75\tU+0915\tka\n", 3, "too few columns"},
      {head + "256\tU+0915\tka\tconsonant\n", 3, "codes"},
      {head + "7x\tU+0915\tka\tconsonant\n", 3, "codes"},
      {head + "75\t0915\tka\tconsonant\n", 3, "unicode"},
      {head + "75\tU+D800\tka\tconsonant\n", 3, "unicode"},
      {head + "75\t\tka\tconsonant\n", 3, "unicode"},
      {head + "65 97\tU+0906\taa\tv\n65 97\tU+0906\taa\tv\n", 4, "already"},
  };
  for (const Case& c : cases) {
    const ztext::Chart chart = ztext::parse_chart(c.tsv);
    ASSERT_EQ(chart.errors.size(), 1u) << c.tsv;
    EXPECT_EQ(chart.errors[0].line, c.line) << c.tsv;
    EXPECT_NE(chart.errors[0].reason.find(c.reason), std::string::npos) << chart.errors[0].reason;
  }
  // Columns in any order, extra ones ignored, CR LF line ends.
  const ztext::Chart ok =
      ztext::parse_chart("class\tx\tunicode\tname\tcodes\r\nvowel\t-\tU+0905 U+093E\taa\t65 97\r\n");
  ASSERT_TRUE(ok.errors.empty());
  ASSERT_EQ(ok.rows.size(), 1u);
  EXPECT_EQ(ok.rows[0].codes, (std::vector<unsigned char>{65, 97}));
  EXPECT_EQ(ok.rows[0].text, U"\u0905\u093E");
  EXPECT_EQ(ok.rows[0].cls, "vowel");
}

// The program as a user runs it.
class ZarvikTextCli : public ::testing::Test {
 protected:
  struct Result {
    int status;
    std::string out, err;
  };
  Result run(const std::string& args) {
    const std::string cmd = "'" ZARVIK_BUILD_DIR "/zarvik-text' " + args + " >'" + dir_ +
                            "/out' 2>'" + dir_ + "/err'";
    const int s = std::system(cmd.c_str());
    return {WIFEXITED(s) ? WEXITSTATUS(s) : -1, testing_support::read_file(dir_ + "/out"),
            testing_support::read_file(dir_ + "/err")};
  }
  std::string dir_ = testing_support::temp_dir("zarvik-text");
};

TEST_F(ZarvikTextCli, ReadsAFileOrStandardInput) {
  testing_support::write_file(dir_ + "/notes.txt", "MOZUd\r\n");
  const std::string expected = utf8_encode(U"मौज\u093Cूद\uFE01\r\n");
  for (const std::string& args : {"to-unicode '" + dir_ + "/notes.txt'",
                                 "to-unicode - <'" + dir_ + "/notes.txt'",
                                 "to-unicode <'" + dir_ + "/notes.txt'"}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 0) << args << r.err;
    EXPECT_EQ(r.out, expected) << args;
    EXPECT_EQ(r.err, "") << args;
  }
  testing_support::write_file(dir_ + "/article.txt", expected + "Ωx");
  const Result r = run("from-unicode '" + dir_ + "/article.txt'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "MOZUd\r\n??");
  EXPECT_EQ(r.err, "zarvik-text: 2 characters with no key written as '?'\n");
}

TEST_F(ZarvikTextCli, FailsOnWhatCannotBeReadOrWritten) {
  testing_support::write_file(dir_ + "/k.txt", "K");
  struct Case {
    std::string args;
    int status;
    const char* err;  // a part of standard error
  };
  const Case cases[] = {
      {"to-unicode '" + dir_ + "/missing'", 1, "cannot read"},
      {"from-unicode '" + dir_ + "'", 1, "cannot read"},  // a directory
      {"to-unicode '" + dir_ + "/k.txt' >/dev/full", 1, "cannot write"},
      {"from-unicode '" + dir_ + "/k.txt' >/dev/full", 1, "cannot write"},
      {"--help >/dev/full", 1, "cannot write"},
      {"to-unicode a b", 2, "usage"},
      {"sideways", 2, "usage"},
      {"", 2, "usage"},
  };
  for (const Case& c : cases) {
    // The later redirection of standard output wins over the fixture's.
    const std::string cmd = "'" ZARVIK_BUILD_DIR "/zarvik-text' " + c.args + " 2>'" + dir_ + "/err'";
    const std::string full = c.args.find(">/dev/full") != std::string::npos
                                 ? cmd
                                 : cmd + " >/dev/null";
    const int s = std::system(full.c_str());
    EXPECT_EQ(WIFEXITED(s) ? WEXITSTATUS(s) : -1, c.status) << c.args;
    const std::string err = testing_support::read_file(dir_ + "/err");
    EXPECT_NE(err.find(c.err), std::string::npos) << c.args << ": " << err;
  }
  // A reader that closed the pipe: more output than the pipe holds, so the write fails
  // whether the reader is gone before it or after.
  testing_support::write_file(dir_ + "/big.txt", std::string(300000, 'K'));
  const std::string piped = "{ '" ZARVIK_BUILD_DIR "/zarvik-text' to-unicode '" + dir_ +
                            "/big.txt' 2>'" + dir_ + "/err'; echo $? >'" + dir_ + "/status'; } | true";
  ASSERT_EQ(std::system(piped.c_str()), 0);
  EXPECT_EQ(testing_support::read_file(dir_ + "/status"), "1\n");
  EXPECT_NE(testing_support::read_file(dir_ + "/err").find("cannot write standard output: Broken pipe"),
            std::string::npos)
      << testing_support::read_file(dir_ + "/err");
  const Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: zarvik-text to-unicode"), std::string::npos);
}

}  // namespace

namespace {

// The conversion to keys as plainly as it can be said, to hold the converter's trie and its
// one-pass decomposition against: the text decoded, decomposed by nfd_devanagari, and at each
// place the longest text of the chart (trying every length, longest first, in a map of the
// decomposed texts), the selectors choosing among rows of equal text.
ztext::FromUnicode reference_keys(std::string_view utf8, bool drop_unknown) {
  const ztext::Chart& chart = ztext::builtin_chart();
  std::map<std::u32string, std::vector<int>> by_text;
  std::vector<std::u32string> text_of(chart.rows.size());
  bool single[256] = {};
  std::size_t longest = 1;
  for (std::size_t r = 0; r < chart.rows.size(); ++r) {
    text_of[r] = ztext::nfd_devanagari(chart.rows[r].text);
    by_text[text_of[r]].push_back(static_cast<int>(r));
    longest = std::max(longest, text_of[r].size());
    if (chart.rows[r].codes.size() == 1) single[chart.rows[r].codes[0]] = true;
  }
  constexpr char32_t bad = 0xFFFFFFFF;
  std::u32string text;
  unicode::Utf8Decoder decoder;
  using Step = unicode::Utf8Decoder::Step;
  for (std::size_t i = 0; i < utf8.size();) {
    switch (decoder.put(static_cast<unsigned char>(utf8[i]))) {
      case Step::partial: ++i; break;
      case Step::character: text.push_back(decoder.code()); ++i; break;
      case Step::stray: text.push_back(bad); ++i; break;
      case Step::broken: text.append(static_cast<std::size_t>(decoder.held_size()), bad); break;
    }
  }
  if (decoder.pending()) text.append(static_cast<std::size_t>(decoder.held_size()), bad);
  std::u32string folded;
  for (const char32_t c : text) {
    if (const char* ascii = ztext::typographic_fold(c)) folded.append(ascii, ascii + std::strlen(ascii));
    else folded.push_back(c);
  }
  text = ztext::nfd_devanagari(folded);
  const auto mark = [](char32_t c) {
    return (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x094F && c != 0x093D) ||
           (c >= 0x0951 && c <= 0x0957) || c == 0x0962 || c == 0x0963 || (c >= 0xFE00 && c <= 0xFE0F);
  };
  const auto consonant = [](char32_t c) {
    return (c >= 0x0915 && c <= 0x0939) || (c >= 0x0958 && c <= 0x095F) || (c >= 0x0978 && c <= 0x097F);
  };
  ztext::FromUnicode out;
  std::vector<int> tokens, slots;
  std::size_t next = 0;
  const auto unknown = [&] {
    if (!drop_unknown) tokens.push_back(-1 - '?');
    ++out.placeholders;
  };
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = text[i];
    if (i == 0 || !(mark(c) || (text[i - 1] == 0x094D && consonant(c)))) slots.clear(), next = 0;
    if (c >= 0xFE00 && c <= 0xFE0F) {
      const std::size_t n = c - 0xFE00;
      if (next < slots.size()) {
        int& t = tokens[static_cast<std::size_t>(slots[next++])];
        const std::vector<int>& rows = by_text.at(text_of[static_cast<std::size_t>(t)]);
        if (n < rows.size()) {
          t = rows[n];
          ++i;
          continue;
        }
      }
      unknown();
      ++i;
      continue;
    }
    std::size_t len = std::min(longest, text.size() - i);
    for (; len > 0; --len)
      if (const auto it = by_text.find(text.substr(i, len)); it != by_text.end()) {
        if (it->second.size() > 1) slots.push_back(static_cast<int>(tokens.size()));
        tokens.push_back(it->second.front());
        break;
      }
    if (len > 0) {
      i += len;
      continue;
    }
    if (c < 0x80 && !single[c]) tokens.push_back(-1 - static_cast<int>(c));
    else if (c >= 0xEF80 && c <= 0xEFFF && !single[c - 0xEF00]) tokens.push_back(-1 - static_cast<int>(c - 0xEF00));
    else unknown();
    ++i;
  }
  for (const int t : tokens) {
    if (t < 0) out.keys.push_back(static_cast<char>(-1 - t));
    else out.keys.append(chart.rows[static_cast<std::size_t>(t)].codes.begin(), chart.rows[static_cast<std::size_t>(t)].codes.end());
  }
  return out;
}

}  // namespace

// Random texts of the chart's own texts (in both forms), the marks in either order, the
// selectors, nukta letters, ASCII, stray marks, byte-order marks and bytes that are no
// UTF-8: the converter gives the keys and the count of the plain definition, appending to
// what is already there.
TEST(ZarvikText, TrieConversionMatchesThePlainLongestMatch) {
  const ztext::Chart& chart = ztext::builtin_chart();
  std::vector<std::string> pieces;
  for (const ztext::KeyRow& row : chart.rows) {
    pieces.push_back(utf8_encode(row.text));
    pieces.push_back(utf8_encode(ztext::nfd_devanagari(row.text)));
  }
  for (const char32_t c : {U'\u0929', U'\u0958', U'\u095F', U'\u0934', U'\u093C', U'\u094D',
                           U'\u0951', U'\u0952', U'\u0953', U'\uFE00', U'\uFE01', U'\uFE02',
                           U'\uFEFF', U'\u0900', U'\u097F', U'\u00E9', U'\U0001F600', U'\uEF90',
                           U'\u200C', U'\u200D', U'\u2026', U'\u201C', U'\u00A0'})
    pieces.push_back(utf8_encode(std::u32string(1, c)));
  for (const char* raw : {"a", " ", "\n", "?", "\xff", "\xe0\xa4", "\xc0\xaf", "\xed\xa0\x80", "\x80"})
    pieces.push_back(raw);
  std::mt19937 random(29);
  std::string out;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int n = static_cast<int>(random() % 12);
    for (int k = 0; k < n; ++k) text += pieces[random() % pieces.size()];
    const bool drop = round % 3 == 0;
    const ztext::FromUnicode want = reference_keys(text, drop);
    const ztext::FromUnicode got = converter().from_unicode(text, drop);
    ASSERT_EQ(got.keys, want.keys) << "round " << round << ": " << first_difference(got.keys, want.keys);
    ASSERT_EQ(got.placeholders, want.placeholders) << "round " << round;
    out.assign("keep");
    EXPECT_EQ(converter().append_keys(text, out, drop), want.placeholders);
    EXPECT_EQ(out, "keep" + want.keys);
  }
}
