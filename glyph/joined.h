#pragma once
// The joined composition (ZARVIK_COMPOSITION=joined): a line of keys laid out a syllable at a
// time as print sets Devanagari, from the shell's own glyphs. The stem of i stands before
// its consonant (or conjunct) with its hook over it; a consonant before halant and another
// consonant takes its half form, र before halant and a consonant is the reph over the end of
// the syllable, a consonant before halant and र takes the rakar; u, uu, the ri sign, the
// nasal signs and a halant that stays visible stand on their letter in no cell of their
// own; the full stop stands on the baseline. Every other key is placed as the seed
// composition (glyph/composition.h) places it.
//
// Only the drawing changes: the keys stay what they are, and each is told to the text
// shadow in its order, with its share of the syllable's width.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace glyph {

// Whether lines of keys are drawn joined: ZARVIK_COMPOSITION, in the settings.
bool joined();

// One glyph of a laid-out syllable, at an offset from the syllable's origin (the cursor
// where it begins).
struct Placed {
  int dx, dy;
  std::uint8_t code;
};

struct Syllable {
  std::vector<Placed> pieces;
  std::vector<int> share;  // each key's part of the width, in key order; they sum to width
  int width = 0;           // the advance of the whole syllable
};

// How many keys from keys[0] (n > 0 of them) make one syllable: at least 1.
std::size_t syllable_length(const std::uint8_t* keys, std::size_t n);
// Where the syllable that ends the first n keys begins: the keys before it are final, as no
// key after them can change how they are drawn.
std::size_t last_syllable_start(const std::uint8_t* keys, std::size_t n);
// Lays out keys[0..count), one syllable, at the current `size`.
void lay_out_syllable(const std::uint8_t* keys, std::size_t count, Syllable& out);
// The width of keys[0..n) laid out syllable by syllable.
int joined_width(const std::uint8_t* keys, std::size_t n);

// The glyphs only the joined composition draws (half forms, reph, rakar, the hook of i and
// the signs placed on their letter); no key draws them by itself.
const std::vector<std::uint8_t>& joined_glyph_codes();
bool is_joined_glyph(std::uint8_t code);

// Draws a laid-out syllable of keys with its origin at (x, y) and, with `tell`, tells its
// keys to the text shadow.
void draw_syllable(int x, int y, const std::uint8_t* keys, const Syllable& s, bool tell = true);

// drawline joined: the syllables up to a line feed or Latin text, stopping before one whose
// width would take *xx past right_edge (unless the line is empty: a syllable wider than a
// line is drawn all the same). Each is drawn at once.
std::size_t drawline_joined(std::int16_t* xx, std::int16_t y, const std::uint8_t* keys,
                            const char* latin, std::size_t n, int right_edge);

}  // namespace glyph

// Draws keys[0..n) from the cursor and moves *xx past them: joined, a syllable at a time;
// seed, key by key through drawchar.
void drawkeys(std::int16_t* xx, std::int16_t* yy, const std::uint8_t* keys, std::size_t n);
// The key keys[n-1] has just been typed at the end of the line keys[0..n), which stands
// drawn up to the cursor *xx: draws it. Joined, the syllables it may change (its own and
// the one before) are cleared and drawn again in place; seed, it is drawchar.
void drawtyped(std::int16_t* xx, std::int16_t* yy, const std::uint8_t* keys, std::size_t n);
