// The shipped glyph set against its key table (data/keys.tsv): every key the table assigns
// has its glyphs in data/data.dat and nothing else is there, the table covers Hindi, the
// chart in docs/keyboard.md lists the table, and the shapes stay where Backspace erases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "glyph/glyph.h"
#include "glyph/joined.h"
#include "glyph/source.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/textfile.h"
#include "glyph/globals.h"

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) out.push_back(part);
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

struct Key {
  int line;
  std::vector<int> codes;
  std::vector<std::string> keys;
  std::vector<char32_t> unicode;
  std::string name, cls;
  std::vector<std::string> glyphs;  // glyph-source keys, or "text" / "-"
  std::string altgr;                // the key typed with AltGr, "-" for none
  bool single() const { return codes.size() == 1; }
};

// The table, with every malformed row reported as a test failure.
std::vector<Key> load_table() {
  std::vector<Key> table;
  std::istringstream in(read_text(ZARVIK_SOURCE_DIR "/data/keys.tsv"));
  std::string line;
  bool header = true;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = split(line, '\t');
    if (header) {
      EXPECT_EQ(line, "codes\tkeys\tunicode\tname\tclass\tglyphs\taltgr") << "keys.tsv:" << n;
      header = false;
      continue;
    }
    if (f.size() != 7) {
      ADD_FAILURE() << "keys.tsv:" << n << ": " << f.size() << " columns, not 7";
      continue;
    }
    Key k{n, {}, split(f[1], ' '), {}, f[3], f[4], split(f[5], ' '), f[6]};
    for (const std::string& c : split(f[0], ' ')) k.codes.push_back(std::stoi(c));
    for (const std::string& u : split(f[2], ' ')) {
      EXPECT_EQ(u.rfind("U+", 0), 0u) << "keys.tsv:" << n << ": " << u;
      k.unicode.push_back(static_cast<char32_t>(std::stoul(u.substr(2), nullptr, 16)));
    }
    EXPECT_EQ(k.codes.size(), k.keys.size()) << "keys.tsv:" << n;
    for (std::size_t i = 0; i < std::min(k.codes.size(), k.keys.size()); ++i)
      EXPECT_EQ(glyph::key_code(k.keys[i]), k.codes[i]) << "keys.tsv:" << n;
    static const std::set<std::string> classes = {"consonant", "vowel-sign",
                                                  "independent-vowel", "sign",
                                                  "punctuation", "digit", "space"};
    EXPECT_TRUE(classes.count(k.cls)) << "keys.tsv:" << n << ": class " << k.cls;
    table.push_back(k);
  }
  return table;
}

// The codes that have records in the compiled glyph file.
std::set<int> codes_in_glyph_file() {
  const std::string dat = read_text(ZARVIK_SOURCE_DIR "/data/data.dat");
  std::set<int> codes;
  for (std::size_t i = 0; i + sizeof(lang) <= dat.size(); i += sizeof(lang))
    codes.insert(static_cast<unsigned char>(dat[i]));
  return codes;
}

TEST(Glyphset, EveryKeyHasOneMeaningAndEveryPrintableKeyIsAssigned) {
  const std::vector<Key> table = load_table();
  std::map<int, int> row_of_code;
  for (const Key& k : table) {
    if (!k.single()) continue;
    const auto [at, fresh] = row_of_code.emplace(k.codes[0], k.line);
    EXPECT_TRUE(fresh) << "code " << k.codes[0] << " on lines " << at->second << " and "
                       << k.line;
  }
  for (int c = 32; c < 127; ++c) EXPECT_TRUE(row_of_code.count(c)) << "key " << char(c);
}

// Every letter can be typed in the window: a code that no key gives has an AltGr key, and
// no AltGr key types two letters.
TEST(Glyphset, EveryCodeWithoutAKeyHasOneOnTheAltGrLayer) {
  std::map<std::string, int> row_of_altgr;
  for (const Key& k : load_table()) {
    if (k.single() && k.codes[0] >= 128) {
      EXPECT_NE(k.altgr, "-") << "keys.tsv:" << k.line << ": code " << k.codes[0];
    }
    if (k.altgr == "-") continue;
    const auto [at, fresh] = row_of_altgr.emplace(k.altgr, k.line);
    EXPECT_TRUE(fresh) << "AltGr " << k.altgr << " on lines " << at->second << " and " << k.line;
  }
}

TEST(Glyphset, CoversTheLettersAndSignsOfHindi) {
  std::set<std::u32string> written;
  for (const Key& k : load_table()) written.insert(std::u32string(k.unicode.begin(), k.unicode.end()));
  std::vector<std::u32string> wanted;
  for (char32_t c = 0x0915; c <= 0x0939; ++c)  // the consonants, but for the non-Hindi ones
    if (c != 0x0929 && c != 0x0931 && c != 0x0933 && c != 0x0934) wanted.push_back({c});
  for (char32_t c : {0x0905, 0x0906, 0x0907, 0x0908, 0x0909, 0x090A, 0x090B, 0x090F, 0x0910,
                     0x0913, 0x0914, 0x093E, 0x093F, 0x0940, 0x0941, 0x0942, 0x0943, 0x0947,
                     0x0948, 0x094B, 0x094C, 0x0901, 0x0902, 0x0903, 0x094D, 0x0964})
    wanted.push_back({c});
  for (char32_t c : {0x0915, 0x0916, 0x0917, 0x091C, 0x0921, 0x0922, 0x092B})  // nukta forms
    wanted.push_back({c, 0x093C});
  for (const std::u32string& w : wanted)
    EXPECT_TRUE(written.count(w)) << "no key for U+" << std::hex << int(w[0])
                                  << (w.size() > 1 ? " with nukta" : "");
}

TEST(Glyphset, TheGlyphFileHoldsExactlyTheGlyphsTheTableDraws) {
  std::set<int> drawn;
  for (const Key& k : load_table())
    for (const std::string& g : k.glyphs)
      if (g != "text" && g != "none") {
        EXPECT_GE(glyph::key_code(g), 0) << "keys.tsv:" << k.line << ": glyph " << g;
        drawn.insert(glyph::key_code(g));
      }
  const std::set<int> present = codes_in_glyph_file();
  auto name = [](int c) { return glyph::key_name(static_cast<unsigned char>(c)); };
  // The joined composition's own glyphs (glyph/joined_glyphs.h): drawn by no key alone, and
  // on no key's code.
  for (const std::uint8_t c : glyph::joined_glyph_codes()) {
    EXPECT_TRUE(present.count(c)) << "no joined glyph " << name(c);
    EXPECT_FALSE(drawn.count(c)) << "the joined glyph " << name(c) << " is a key's own";
    drawn.insert(c);
  }
  for (int c : drawn) EXPECT_TRUE(present.count(c)) << "no glyph " << name(c);
  for (int c : present)
    EXPECT_TRUE(drawn.count(c)) << "glyph " << name(c) << " is drawn by no key of the table";
}

// The chart's table rows, made from the table: docs/keyboard.md must hold exactly these,
// in any order (the chart groups them by class).
std::string utf8(const std::vector<char32_t>& cps) {
  std::string s;
  for (char32_t c : cps) {
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return s;
}
std::string chart_row(const Key& k) {
  std::string keys, points;
  for (const std::string& key : k.keys) keys += (keys.empty() ? "" : " ") + key;
  for (char32_t c : k.unicode) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%sU+%04X", points.empty() ? "" : " ", unsigned(c));
    points += buf;
  }
  // Combining signs are shown on a dotted circle, as Unicode charts show them.
  const bool combining = k.cls == "vowel-sign" || k.cls == "sign";
  const std::string shown = k.cls == "space" ? "" : (combining ? "\u25CC" : "") + utf8(k.unicode);
  // A "|" inside a table cell ends the cell unless escaped, code span or not.
  auto escape = [](const std::string& s) {
    std::string out;
    for (char c : s) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
  };
  const std::string code = keys == "`" ? "`` ` ``" : "`" + keys + "`";
  const std::string altgr = k.altgr == "-" ? "" : "AltGr `" + (k.altgr == "backslash" ? "\\" : k.altgr) + "`";
  return "| " + escape(code) + " | " + escape(shown) + " | " + points + " | " +
         k.name + " | " + k.cls + " | " + escape(altgr) + " |";
}

TEST(Glyphset, KeyboardChartListsEveryRowOfTheTable) {
  std::vector<std::string> rows;
  for (const Key& k : load_table()) rows.push_back(chart_row(k));
  std::sort(rows.begin(), rows.end());
  std::string expected, found;
  for (const std::string& r : rows) expected += r + "\n";
  std::istringstream in(read_text(ZARVIK_SOURCE_DIR "/docs/keyboard.md"));
  std::string line;
  rows.clear();
  while (std::getline(in, line))
    if (line.rfind("| `", 0) == 0) rows.push_back(line);
  std::sort(rows.begin(), rows.end());
  for (const std::string& r : rows) found += r + "\n";
  EXPECT_EQ(found, expected) << "docs/keyboard.md is out of step with data/keys.tsv; its "
                                "table rows should read:\n"
                             << expected;
}

// A letter and every sign typed on it stay inside the band the writer's Backspace erases:
// the 19 rows from the cursor's y down, and from the letter's origin to the cursor after
// the last key (for a, i, I, o, O that takes in the stem's half cell). Every letter has the
// headline on row 4 across its advance, so that the letters of a word join; the letters that
// print breaks it for (अ थ ध भ श, whose gap tells ध from घ) need only the part from column 7
// on, which still joins the next letter.
class GlyphsetShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_globals();
    dat = read_text(ZARVIK_SOURCE_DIR "/data/data.dat");
    fp = dos::fopen_memory(reinterpret_cast<const unsigned char*>(dat.data()), dat.size());
    bgi::set_recorder(&calls);
  }
  void TearDown() override {
    bgi::set_recorder(nullptr);
    dos::fclose(fp);
    reset_globals();
  }
  std::string dat;
  std::vector<bgi::Call> calls;
};

TEST_F(GlyphsetShapes, LettersAndTheirSignsStayInTheEraseBand) {
  constexpr int x0 = 100, y0 = 100;
  const std::vector<std::string> vowels = {"", "a", "i", "I", "o", "O", "e", "E", "u", "U", "ue", "Ia"};
  const std::vector<std::string> alone = {""};
  for (const Key& k : load_table()) {
    // The vowel signs are checked where they are drawn: on every letter.
    if (!k.single() || k.cls == "vowel-sign" || k.glyphs != std::vector<std::string>{k.keys[0]})
      continue;
    const bool letter = k.cls == "consonant" || k.cls == "independent-vowel";
    for (const std::string& v : letter ? vowels : alone) {
      calls.clear();
      std::int16_t x = x0, y = y0;
      drawchar(&x, &y, static_cast<std::uint8_t>(k.codes[0]));
      if (letter && v.empty()) {
        std::set<int> headline;  // the columns of the advance that row 4 has ink in
        for (const bgi::Call& c : calls)
          if (c.op == 'l' && c.y1 == y0 + 4 && c.y2 == y0 + 4)
            for (int px = std::min(c.x1, c.x2); px <= std::max(c.x1, c.x2); ++px)
              headline.insert(px - x0);
        static const std::set<char32_t> broken = {0x0905, 0x0925, 0x0927, 0x092D, 0x0936};
        const bool may_break = k.unicode.size() == 1 && broken.count(k.unicode[0]);
        for (int col = may_break ? 7 : 0; col <= 11; ++col)
          EXPECT_TRUE(headline.count(col))
              << k.keys[0] << " has no headline in column " << col << " of its advance";
      }
      for (char c : v) drawchar(&x, &y, static_cast<std::uint8_t>(c));
      for (const bgi::Call& c : calls)
        for (auto [px, py] : {std::pair{c.x1, c.y1}, std::pair{c.x2, c.y2}}) {
          EXPECT_TRUE(px >= x0 && px <= x && py >= y0 && py <= y0 + 18)
              << k.keys[0] << v << " reaches (" << px - x0 << "," << py - y0
              << ") from its origin; the band is 0.." << x - x0 << " by 0..18";
        }
    }
  }
}

}  // namespace
