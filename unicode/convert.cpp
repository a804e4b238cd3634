#include "unicode/convert.h"

#include <algorithm>
#include <utility>

#include "unicode/utf8.h"

namespace ztext {
namespace {

constexpr char32_t virama = 0x094D, nukta = 0x093C, bom = 0xFEFF;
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

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  unicode::Utf8Decoder decoder;
  using Step = unicode::Utf8Decoder::Step;
  for (size_t i = 0; i < s.size();) {
    switch (decoder.put(static_cast<unsigned char>(s[i]))) {
      case Step::partial: ++i; break;
      case Step::character: out.push_back(decoder.code()); ++i; break;
      case Step::stray: out.push_back(not_utf8); ++i; break;
      // One mark a byte; the byte that broke the character is read again.
      case Step::broken: out.append(static_cast<size_t>(decoder.held_size()), not_utf8); break;
    }
  }
  if (decoder.pending()) out.append(static_cast<size_t>(decoder.held_size()), not_utf8);
  return out;
}

}  // namespace

std::string utf8_encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (const char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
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
  std::u32string text = decode_utf8(utf8);
  if (!text.empty() && text.front() == bom) text.erase(0, 1);  // a mark of the file, not text
  text = nfd_devanagari(text);

  // Rows (or raw bytes, as -1 - byte) first, keys at the end: a selector may still change
  // a row of its syllable.
  std::vector<int> tokens;
  tokens.reserve(text.size());
  std::vector<size_t> slots;  // tokens of this syllable whose text several rows give
  size_t next_slot = 0;
  FromUnicode result;
  const auto put_placeholder = [&] {
    if (!drop_unknown) tokens.push_back(-1 - static_cast<int>(placeholder));
    ++result.placeholders;
  };
  for (size_t i = 0; i < text.size();) {
    const char32_t c = text[i];
    if (i == 0 || !same_syllable(text[i - 1], c)) {
      slots.clear();
      next_slot = 0;
    }
    if (c >= selector_first && c <= selector_last) {
      const auto n = static_cast<size_t>(c - selector_first);
      if (next_slot < slots.size()) {
        int& row = tokens[slots[next_slot++]];
        const std::vector<int>& rows = group_of_[static_cast<size_t>(row)]->rows;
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
    const Group* group = nullptr;
    size_t len = std::min(longest_text_, text.size() - i);
    for (; len > 0; --len) {
      const auto it = by_text_.find(text.substr(i, len));
      if (it != by_text_.end()) {
        group = &it->second;
        break;
      }
    }
    if (group) {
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
      result.keys.push_back(static_cast<char>(-1 - t));
    } else {
      const KeyRow& row = chart_.rows[static_cast<size_t>(t)];
      result.keys.append(row.codes.begin(), row.codes.end());
    }
  }
  return result;
}

const Converter& builtin_converter() {
  static const Converter converter(builtin_chart());
  return converter;
}

}  // namespace ztext
