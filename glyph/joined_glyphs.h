#pragma once
// The codes of the glyphs that only the joined composition draws (data/glyphs.txt, the block
// "joined composition"), and what the layout needs to know of each letter: its half form
// and where its stem stands. The codes lie above every key of the chart (data/keys.tsv),
// apart from the codes that new keys take.
#include <cstdint>

namespace glyph::joined_glyph {

constexpr std::uint8_t reph = 230;
constexpr std::uint8_t rakar = 231;       // the stroke from the stem's foot, down to the left
constexpr std::uint8_t rakar_low = 232;   // the caret under a letter without a stem
constexpr std::uint8_t hook_left = 233;   // the hook of i rising from its stem
constexpr std::uint8_t hook_right = 234;  // ... coming down over the stem of its letter
constexpr std::uint8_t hook_bar = 235;    // ... over a half form between them
constexpr std::uint8_t anusvara = 236;    // the dot alone, over the end of its syllable
constexpr std::uint8_t candrabindu = 237;
constexpr std::uint8_t ri_sign = 238;     // under its letter
constexpr std::uint8_t virama = 239;      // a halant that stays visible, under its letter
constexpr std::uint8_t period = 240;      // the full stop on the baseline
constexpr std::uint8_t nukta = 241;       // the dot, just under the letter's lowest stroke
constexpr std::uint8_t ru = 242;          // ra with u and uu on its side, as print joins them
constexpr std::uint8_t ruu = 243;
constexpr std::uint8_t tra = 244;         // ta with rakar, one letter in print
constexpr std::uint8_t uu_sign = 247;     // uu hanging from its letter's stem
constexpr std::uint8_t i_vowel = 245;     // the independent i as print shapes it
constexpr std::uint8_t ii_vowel = 246;    // ... and ii, its hook rising from the stem
constexpr std::uint8_t ri_vowel = 251;    // the independent ri as print shapes it
constexpr std::uint8_t jnya = 248;        // ja, halant, nya: one letter in print
constexpr std::uint8_t ai_sign = 249;     // ai over its letter, as print draws it
constexpr std::uint8_t e_sign = 250;      // e over its letter (and o, au over their stem)

// A nukta letter drawn as its letter with the dot closer under it than the seed's glyph has
// it (the seed's dot, three rows lower, is often not read as the letter's): the column and
// row of the dot's top left.
struct Nukta {
  std::uint8_t letter, base;
  int column, row;
};
constexpr Nukta nukta_letters[] = {
  {'Q', 'K', 3, 14}, {'q', 'k', 1, 14}, {132, 'G', 4, 13}, {'Z', 'J', 3, 14},
  {'r', 'X', 5, 16}, {131, 'x', 6, 16}, {'F', 'p', 2, 13},
};

// A consonant's half form: its glyph and its advance, in the glyph source's columns of 14
// grid units.
struct HalfForm {
  std::uint8_t letter, glyph;
  int columns;
};

// clang-format off
constexpr HalfForm half_forms[] = {
  {'K', 160, 11}, {'k', 161, 11}, {'G', 162, 7}, {'g', 163, 8}, {'C', 164, 8},
  {'J', 165, 8}, {'j', 166, 8}, {129, 167, 8}, {'l', 168, 7}, {'T', 169, 8},
  {'t', 170, 8}, {'f', 171, 8}, {'N', 172, 8}, {'P', 173, 8}, {'p', 174, 11},
  {'B', 175, 8}, {'b', 176, 8}, {'M', 177, 8}, {'Y', 178, 8}, {'L', 179, 8},
  {'V', 180, 8}, {'s', 181, 8}, {130, 182, 8}, {'S', 183, 8}, {'Q', 184, 11},
  {'q', 185, 11}, {132, 186, 7}, {'Z', 187, 8}, {'F', 188, 11},
};
// clang-format on

// The column of a letter's stem (its left half), where the rakar and the hook of i meet it:
// most letters stand on columns 8 and 9.
constexpr int stem_column(std::uint8_t letter) {
  switch (letter) {
    case 'K': case 'p': case 'Q': case 'F': case 135: return 6;
    case 'k': case 'q': return 10;
    default: return 8;
  }
}

// Letters without a stem to hang the rakar on take it under them, as print does (ट्र ड्र).
constexpr bool has_stem(std::uint8_t letter) {
  switch (letter) {
    case 'W': case 'w': case 'X': case 'x': case 'D': case 'd': case 'H': case 'c':
    case 'r': case 131: case 128: case 'R':
      return false;
    default:
      return true;
  }
}

}  // namespace glyph::joined_glyph
