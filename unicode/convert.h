#pragma once
// Files typed in ZARVIK's keys to and from UTF-8, both ways by the chart's rows.
//
// Keys to Unicode: the longest key sequence of the chart at each place gives its code
// points (so A a is U+0906, not U+0905 U+093E). A byte that is no key of the chart keeps its
// code when below 128 (CR, LF, TAB and the other control codes) and becomes U+EF00 + byte
// (U+EF80..U+EFFF, private use) from 128 up, so every file comes back byte for byte.
// Where several keys give the same code points (D and d), the first row's key is written
// plainly and the syllable that holds another one ends in variation selectors, one per
// such letter of the syllable, U+FE00 + n for the n-th row of that text (d is U+0926
// U+FE01). They sit at the end of the syllable because right behind a consonant they
// would break the shaping of the signs that follow it.
//
// Unicode to keys: the text is brought to the chart's form (typographic punctuation folded
// to ASCII and the invisible characters dropped, typographic.h; normalisation of the
// Devanagari block) and the longest text of the chart at each place gives its keys.
// Anything else becomes the placeholder key and is counted.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "unicode/chart.h"

namespace ztext {

inline constexpr unsigned char placeholder = '?';  // written for what has no key
inline constexpr char32_t raw_base = 0xEF00;       // high byte b that is no key: raw_base + b

struct FromUnicode {
  std::string keys;          // the key codes
  size_t placeholders = 0;   // characters (or bytes that are not UTF-8) with no key
};

class Converter {
 public:
  // The chart must have no errors.
  explicit Converter(const Chart& chart);

  std::string to_unicode(std::string_view keys) const;  // UTF-8 out
  // `drop_unknown`: what has no key is left out (still counted) instead of written as the
  // placeholder.
  FromUnicode from_unicode(std::string_view utf8, bool drop_unknown = false) const;
  // The same keys appended to `out`, giving the count of placeholders. Nothing is allocated
  // once `out` and this thread's scratch space have grown to the size of the text: the hot
  // path of a UTF-8 file shown in the shell.
  std::size_t append_keys(std::string_view utf8, std::string& out, bool drop_unknown = false) const;

 private:
  struct Group {
    std::vector<int> rows;  // rows giving this text, in table order
  };
  // The chart's decomposed texts as a trie by code point: the longest text at a place is
  // one walk down it, with no substring made for each length tried.
  struct Edge {
    char32_t code;
    std::uint32_t node;
  };
  struct Node {
    const Group* group = nullptr;  // the text that ends here, if any
    std::uint32_t first = 0, count = 0;  // its edges: edges_[first, first + count), by code
  };
  // The group of the longest text starting at text[i], and its length; null when none.
  const Group* longest_text(std::u32string_view text, std::size_t i, std::size_t& length) const;
  const Chart& chart_;
  std::map<std::string, int> by_keys_;         // key codes -> row
  std::map<std::u32string, Group> by_text_;    // decomposed text -> rows
  std::vector<int> group_index_;               // row -> its place among the rows of its text
  std::vector<const Group*> group_of_;         // row -> the rows giving its text
  bool key_[256] = {};                         // a single-key row exists for this code
  size_t longest_keys_ = 1, longest_text_ = 1;
  std::vector<Node> nodes_;  // nodes_[0] is the root
  std::vector<Edge> edges_;
  // The root's edges for the code points nearly every text begins with: ASCII and the
  // Devanagari block, straight by code point (0: no such edge).
  std::uint32_t ascii_[0x80] = {}, devanagari_[0x80] = {};
};

// The converter of the table built into the program (builtin_chart), made once and shared by
// everything that turns text into keys or back.
const Converter& builtin_converter();

// UTF-8 of code points (valid scalar values only).
std::string utf8_encode(std::u32string_view text);
// UTF-8 of one, into `out`; gives how many bytes (1 to 4). Allocates nothing.
std::size_t utf8_encode(char32_t c, char out[4]);

// Canonical decomposition and ordering of the Devanagari block (nukta letters into letter
// and U+093C), and the composition back where Unicode's form C composes (U+0929, U+0931,
// U+0934; the nukta letters U+0958..U+095F stay decomposed in form C).
std::u32string nfd_devanagari(std::u32string_view text);
std::u32string nfc_devanagari(std::u32string_view text);

}  // namespace ztext
