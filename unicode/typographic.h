#pragma once
// What writers of Hindi type beyond the chart and every other program shows as something
// the chart has: typographic punctuation and the no-break space stand for their plain ASCII,
// and the invisible characters (the joiners, which only steer a font's conjuncts, the
// zero-width space and the byte-order mark) stand for nothing, since the shell draws every
// conjunct with its halant anyway. Only the conversion to keys folds; keys to Unicode never
// makes these, so a file typed in keys still comes back byte for byte.
#include <string_view>

namespace ztext {

// The ASCII that `c` is read as ("" for one that is dropped), or null when it is no such
// character and is converted as itself.
inline const char* typographic_fold(char32_t c) {
  if (c < 0xA0 || (c > 0xA0 && c < 0x200B)) return nullptr;  // ASCII, Devanagari: at once
  switch (c) {
    case 0x00A0: return " ";    // no-break space
    case 0x2013: return "-";    // en dash
    case 0x2014: return "-";    // em dash
    case 0x2018: return "'";    // left single quotation mark
    case 0x2019: return "'";    // right single quotation mark, the apostrophe
    case 0x201C: return "\"";   // left double quotation mark
    case 0x201D: return "\"";   // right double quotation mark
    case 0x2022: return "*";    // bullet
    case 0x2026: return "...";  // horizontal ellipsis
    case 0x200B: return "";     // zero-width space
    case 0x200C: return "";     // zero-width non-joiner
    case 0x200D: return "";     // zero-width joiner
    case 0xFEFF: return "";     // byte-order mark, or the old zero-width no-break space
    default: return nullptr;
  }
}

}  // namespace ztext
