#include "unicode/convert.h"

#include <algorithm>
#include <utility>

#include "unicode/typographic.h"
#include "unicode/utf8.h"

namespace ztext {
namespace {

constexpr char32_t virama = 0x094D, nukta = 0x093C;
constexpr char32_t selector_first = 0xFE00, selector_last = 0xFE0F;
constexpr char32_t devanagari_zero = 0x0966;  // ० ; ९ is U+096F
constexpr char32_t not_utf8 = 0xFFFFFFFF;  // stands for one byte that is not UTF-8

struct Decomposition {
  char32_t composed, letter;
};
// Every letter + nukta of the block; the first three are the ones form C composes.
constexpr Decomposition nukta_letters[] = {
    {0x0929, 0x0928}, {0x0931, 0x0930}, {0x0934, 0x0933}, {0x0958, 0x0915},
    {0x0959, 0x0916}, {0x095A, 0x0917}, {0x095B, 0x091C}, {0x095C, 0x0921},
    {0x095D, 0x0922}, {0x095E, 0x092B}, {0x095F, 0x092F}};
constexpr size_t composed_in_nfc = 3;

int combining_class(char32_t c) {
  switch (c) {
    case 0x093C: return 7;
    case 0x094D: return 9;
    case 0x0952: return 220;
    case 0x0951: case 0x0953: case 0x0954: return 230;
    default: return 0;
  }
}

// A mark that belongs to the letter before it: it never starts a syllable.
bool combining(char32_t c) {
  return (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x094F && c != 0x093D) ||
         (c >= 0x0951 && c <= 0x0957) || c == 0x0962 || c == 0x0963 ||
         (c >= selector_first && c <= selector_last);
}

bool consonant(char32_t c) {
  return (c >= 0x0915 && c <= 0x0939) || (c >= 0x0958 && c <= 0x095F) ||
         (c >= 0x0978 && c <= 0x097F);
}

// Whether c, following prev, is still in prev's syllable (a mark, or the next consonant
// of a conjunct).
bool same_syllable(char32_t prev, char32_t c) {
  return combining(c) || (prev == virama && consonant(c));
}

}  // namespace

std::size_t utf8_encode(char32_t c, char out[4]) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

std::string utf8_encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  char bytes[4];
  for (const char32_t c : text) out.append(bytes, utf8_encode(c, bytes));
  return out;
}

std::u32string nfd_devanagari(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size() + 4);
  for (const char32_t c : text) {
    const auto* d = std::find_if(std::begin(nukta_letters), std::end(nukta_letters),
                                 [c](const Decomposition& n) { return n.composed == c; });
    if (d != std::end(nukta_letters)) {
      out.push_back(d->letter);
      out.push_back(nukta);
    } else {
      out.push_back(c);
    }
  }
  // Canonical order: each run of marks with a class sorted by class, stably.
  for (size_t i = 0; i < out.size();) {
    if (combining_class(out[i]) == 0) { ++i; continue; }
    size_t end = i;
    while (end < out.size() && combining_class(out[end]) != 0) ++end;
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(i),
                     out.begin() + static_cast<std::ptrdiff_t>(end),
                     [](char32_t a, char32_t b) { return combining_class(a) < combining_class(b); });
    i = end;
  }
  return out;
}

std::u32string nfc_devanagari(std::u32string_view text) {
  const std::u32string d = nfd_devanagari(text);
  std::u32string out;
  out.reserve(d.size());
  for (const char32_t c : d) {
    if (c == nukta && !out.empty()) {
      const auto* end = std::begin(nukta_letters) + composed_in_nfc;
      const auto* n = std::find_if(std::begin(nukta_letters), end,
                                   [&](const Decomposition& x) { return x.letter == out.back(); });
      if (n != end) {
        out.back() = n->composed;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

Converter::Converter(const Chart& chart)
    : chart_(chart), group_index_(chart.rows.size()), group_of_(chart.rows.size()) {
  for (size_t r = 0; r < chart.rows.size(); ++r) {
    const KeyRow& row = chart.rows[r];
    const std::string keys(row.codes.begin(), row.codes.end());
    by_keys_.emplace(keys, static_cast<int>(r));
    longest_keys_ = std::max(longest_keys_, keys.size());
    if (row.codes.size() == 1) key_[row.codes[0]] = true;
    const std::u32string text = nfd_devanagari(row.text);
    longest_text_ = std::max(longest_text_, text.size());
    Group& g = by_text_[text];  // std::map: the pointer stays valid
    group_index_[r] = static_cast<int>(g.rows.size());
    group_of_[r] = &g;
    g.rows.push_back(static_cast<int>(r));
  }
  // The trie, made with a map of children per node and then laid out flat, each node's
  // edges together and sorted by code point.
  std::vector<std::map<char32_t, std::uint32_t>> children(1);
  std::vector<const Group*> ends(1, nullptr);
  for (const auto& [text, group] : by_text_) {
    std::uint32_t at = 0;
    for (const char32_t c : text) {
      const auto it = children[at].find(c);
      if (it != children[at].end()) {
        at = it->second;
        continue;
      }
      const auto next = static_cast<std::uint32_t>(children.size());
      children[at].emplace(c, next);
      children.emplace_back();
      ends.push_back(nullptr);
      at = next;
    }
    ends[at] = &group;
  }
  nodes_.resize(children.size());
  for (std::size_t n = 0; n < children.size(); ++n) {
    nodes_[n] = {ends[n], static_cast<std::uint32_t>(edges_.size()),
                 static_cast<std::uint32_t>(children[n].size())};
    for (const auto& [c, child] : children[n]) edges_.push_back({c, child});
  }
  for (const auto& [c, child] : children[0]) {
    if (c < 0x80) ascii_[c] = child;
    else if (c >= 0x0900 && c < 0x0980) devanagari_[c - 0x0900] = child;
  }
}

const Converter::Group* Converter::longest_text(std::u32string_view text, std::size_t i,
                                                std::size_t& length) const {
  const char32_t first = text[i];
  std::uint32_t at = 0;
  if (first < 0x80) {
    at = ascii_[first];
  } else if (first >= 0x0900 && first < 0x0980) {
    at = devanagari_[first - 0x0900];
  } else {
    const Node& root = nodes_[0];
    const Edge* const begin = edges_.data() + root.first;
    const Edge* const end = begin + root.count;
    const Edge* e = std::lower_bound(begin, end, first,
                                     [](const Edge& x, char32_t c) { return x.code < c; });
    if (e != end && e->code == first) at = e->node;
  }
  const Group* found = nullptr;
  length = 0;
  for (std::size_t k = i + 1;; ++k) {
    if (at == 0) break;
    const Node& node = nodes_[at];
    if (node.group) {
      found = node.group;
      length = k - i;
    }
    if (k == text.size()) break;
    const Edge* e = edges_.data() + node.first;
    const Edge* const end = e + node.count;
    while (e != end && e->code < text[k]) ++e;  // a handful at most below the root
    at = e != end && e->code == text[k] ? e->node : 0;
  }
  return found;
}

std::string Converter::to_unicode(std::string_view keys) const {
  std::u32string out;
  out.reserve(keys.size() * 2);
  std::vector<int> syllable_dups;  // place among equal texts of each such letter so far
  bool other_than_first = false;
  const auto end_syllable = [&] {
    if (other_than_first)
      for (const int n : syllable_dups) out.push_back(selector_first + static_cast<char32_t>(n));
    syllable_dups.clear();
    other_than_first = false;
  };
  for (size_t i = 0; i < keys.size();) {
    int row = -1;
    for (size_t len = std::min(longest_keys_, keys.size() - i); len > 0; --len) {
      const auto it = by_keys_.find(std::string(keys.substr(i, len)));
      if (it != by_keys_.end()) {
        row = it->second;
        break;
      }
    }
    std::u32string_view text;
    char32_t raw = 0;
    if (row >= 0) {
      text = chart_.rows[static_cast<size_t>(row)].text;
      i += chart_.rows[static_cast<size_t>(row)].codes.size();
    } else {
      const auto b = static_cast<unsigned char>(keys[i++]);
      raw = b < 0x80 ? b : raw_base + b;
      text = std::u32string_view(&raw, 1);
    }
    if (out.empty() || !same_syllable(out.back(), text.front())) end_syllable();
    out.append(text);
    if (row >= 0 && group_of_[static_cast<size_t>(row)]->rows.size() > 1) {
      syllable_dups.push_back(group_index_[static_cast<size_t>(row)]);
      if (group_index_[static_cast<size_t>(row)] > 0) other_than_first = true;
    }
  }
  end_syllable();
  return utf8_encode(nfc_devanagari(out));
}

FromUnicode Converter::from_unicode(std::string_view utf8, bool drop_unknown) const {
  FromUnicode result;
  result.placeholders = append_keys(utf8, result.keys, drop_unknown);
  return result;
}

namespace {

// What append_keys works in, kept from call to call so that it stops allocating.
struct Scratch {
  std::u32string text;
  std::vector<int> tokens;
  std::vector<std::size_t> slots;
};

// The text decoded and brought to the chart's form in `out`: a byte that is not UTF-8 is
// not_utf8, typographic punctuation is folded and the invisible characters (the byte-order
// mark among them) are dropped (typographic.h), the nukta letters are decomposed and each run of classed marks is put in canonical order (what
// nfd_devanagari of the decoded text gives, in one pass and in place).
void decode_decomposed(std::string_view s, std::u32string& out) {
  out.clear();
  unicode::Utf8Decoder decoder;
  using Step = unicode::Utf8Decoder::Step;
  for (std::size_t i = 0; i < s.size();) {
    switch (decoder.put(static_cast<unsigned char>(s[i]))) {
      case Step::partial: ++i; continue;
      case Step::stray: out.push_back(not_utf8); ++i; continue;
      // One mark a byte; the byte that broke the character is read again.
      case Step::broken: out.append(static_cast<std::size_t>(decoder.held_size()), not_utf8); continue;
      case Step::character: ++i; break;
    }
    const char32_t c = decoder.code();
    if (const char* ascii = typographic_fold(c)) [[unlikely]] {
      while (*ascii) out.push_back(static_cast<unsigned char>(*ascii++));
      continue;
    }
    if (c == 0x0929 || c == 0x0931 || c == 0x0934 || (c >= 0x0958 && c <= 0x095F)) {
      for (const Decomposition& d : nukta_letters)
        if (d.composed == c) {
          out.push_back(d.letter);
          out.push_back(nukta);
        }
      continue;
    }
    out.push_back(c);
  }
  if (decoder.pending()) out.append(static_cast<std::size_t>(decoder.held_size()), not_utf8);
  // Canonical order: each run of marks with a class sorted by class, stably (by insertion:
  // the runs are a mark or two).
  for (std::size_t k = 1; k < out.size(); ++k) {
    const int cls = combining_class(out[k]);
    if (cls == 0) continue;
    std::size_t j = k;
    const char32_t c = out[k];
    while (j > 0 && combining_class(out[j - 1]) > cls) {
      out[j] = out[j - 1];
      --j;
    }
    out[j] = c;
  }
}

}  // namespace

std::size_t Converter::append_keys(std::string_view utf8, std::string& out,
                                   bool drop_unknown) const {
  thread_local Scratch scratch;
  std::u32string& text = scratch.text;
  decode_decomposed(utf8, text);

  // Rows (or raw bytes, as -1 - byte) first, keys at the end: a selector may still change
  // a row of its syllable.
  std::vector<int>& tokens = scratch.tokens;
  tokens.clear();
  std::vector<std::size_t>& slots = scratch.slots;  // tokens of this syllable whose text several rows give
  slots.clear();
  std::size_t next_slot = 0;
  std::size_t placeholders = 0;
  const auto put_placeholder = [&] {
    if (!drop_unknown) tokens.push_back(-1 - static_cast<int>(placeholder));
    ++placeholders;
  };
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = text[i];
    if (i == 0 || !same_syllable(text[i - 1], c)) {
      slots.clear();
      next_slot = 0;
    }
    if (c >= selector_first && c <= selector_last) {
      const auto n = static_cast<std::size_t>(c - selector_first);
      if (next_slot < slots.size()) {
        int& row = tokens[slots[next_slot++]];
        const std::vector<int>& rows = group_of_[static_cast<std::size_t>(row)]->rows;
        if (n < rows.size()) {
          row = rows[n];
          ++i;
          continue;
        }
      }
      put_placeholder();  // a selector that names no key
      ++i;
      continue;
    }
    std::size_t len = 0;
    if (const Group* group = longest_text(text, i, len)) {
      if (group->rows.size() > 1) slots.push_back(tokens.size());
      tokens.push_back(group->rows.front());
      i += len;
      continue;
    }
    if (c < 0x80 && !key_[c]) {
      tokens.push_back(-1 - static_cast<int>(c));
    } else if (c >= devanagari_zero && c <= devanagari_zero + 9) {
      // The shell has one kind of digit: the Devanagari digits are typed as 0-9.
      tokens.push_back(-1 - static_cast<int>('0' + (c - devanagari_zero)));
    } else if (c >= raw_base + 0x80 && c <= raw_base + 0xFF && !key_[c - raw_base]) {
      tokens.push_back(-1 - static_cast<int>(c - raw_base));
    } else {
      put_placeholder();
    }
    ++i;
  }
  for (const int t : tokens) {
    if (t < 0) {
      out.push_back(static_cast<char>(-1 - t));
    } else {
      const KeyRow& row = chart_.rows[static_cast<std::size_t>(t)];
      out.append(row.codes.begin(), row.codes.end());
    }
  }
  return placeholders;
}

const Converter& builtin_converter() {
  static const Converter converter(builtin_chart());
  return converter;
}

}  // namespace ztext
