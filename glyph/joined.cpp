// The joined composition: syllables of keys laid out as print sets them (glyph/joined.h).
#include "glyph/joined.h"

#include <algorithm>
#include <array>

#include "glyph/composition.h"
#include "glyph/glyph.h"
#include "glyph/joined_glyphs.h"
#include "platform/backend/settings.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "unicode/chart.h"

namespace glyph {

namespace {

namespace jg = joined_glyph;

enum class Kind : std::uint8_t { other, consonant, vowel_sign, sign, independent_vowel };

// Each key's class, from the key chart: the layout follows the chart, as the converter does.
const std::array<Kind, 256>& kinds() {
  static const std::array<Kind, 256> table = [] {
    std::array<Kind, 256> t{};
    for (const ztext::KeyRow& row : ztext::builtin_chart().rows) {
      if (row.codes.size() != 1) continue;
      Kind& k = t[row.codes[0]];
      if (row.cls == "consonant") k = Kind::consonant;
      else if (row.cls == "vowel-sign") k = Kind::vowel_sign;
      else if (row.cls == "sign") k = Kind::sign;
      else if (row.cls == "independent-vowel") k = Kind::independent_vowel;
    }
    return t;
  }();
  return table;
}

inline Kind kind(std::uint8_t k) { return kinds()[k]; }
inline bool consonant(std::uint8_t k) { return kind(k) == Kind::consonant; }
constexpr std::uint8_t halant = 'h', ra = 'R', i_sign = 'i', visarga = 133;
// What may follow a letter in its syllable: the vowel signs and the signs but halant.
inline bool mark(std::uint8_t k) {
  return kind(k) == Kind::vowel_sign || (kind(k) == Kind::sign && k != halant);
}

// Offsets in the glyph source's columns of 14 grid units, scaled as the glyphs are.
inline int col(double c) { return T(0.7 * c + 1e-3); }

const jg::Nukta* nukta_form(std::uint8_t letter) {
  for (const jg::Nukta& n : jg::nukta_letters)
    if (n.letter == letter) return &n;
  return nullptr;
}

const jg::HalfForm* half_form(std::uint8_t letter) {
  for (const jg::HalfForm& h : jg::half_forms)
    if (h.letter == letter) return &h;
  return nullptr;
}

// Keys whose stem stands at the left of what they draw (the stem of aa, in columns 2 and 3).
bool draws_stem(std::uint8_t k) {
  return k == 'a' || k == 'I' || k == 'o' || k == 'O' || k == 141;
}

void place_seed(Syllable& out, std::uint8_t k, int x) {
  const Composition& c = compositions()[k];
  for (std::uint8_t p = 0; p < c.count; ++p)
    out.pieces.push_back({x + c.parts[p].dx, c.parts[p].dy, c.parts[p].code});
}

}  // namespace

bool joined() { return platform::settings().composition == platform::Composition::joined; }

const std::vector<std::uint8_t>& joined_glyph_codes() {
  static const std::vector<std::uint8_t> codes = [] {
    std::vector<std::uint8_t> c = {jg::reph,     jg::rakar,      jg::rakar_low, jg::hook_left,
                                   jg::hook_right, jg::hook_bar, jg::anusvara,  jg::candrabindu,
                                   jg::ri_sign,  jg::virama,     jg::period,    jg::nukta,
                                   jg::ru,       jg::ruu,        jg::tra,       jg::uu_sign,
                                   jg::i_vowel,  jg::jnya,       jg::ai_sign,
                                   jg::e_sign};
    for (const jg::HalfForm& h : jg::half_forms) c.push_back(h.glyph);
    std::sort(c.begin(), c.end());
    return c;
  }();
  return codes;
}

bool is_joined_glyph(std::uint8_t code) {
  const auto& c = joined_glyph_codes();
  return std::binary_search(c.begin(), c.end(), code);
}

std::size_t syllable_length(const std::uint8_t* keys, std::size_t n) {
  std::size_t j = 1;
  const Kind first = kind(keys[0]);
  if (first == Kind::consonant) {
    while (j + 1 < n && keys[j] == halant && consonant(keys[j + 1])) j += 2;
    if (j < n && keys[j] == halant) ++j;
  } else if (first != Kind::independent_vowel) {
    return 1;
  }
  while (j < n && mark(keys[j])) ++j;
  return j;
}

std::size_t last_syllable_start(const std::uint8_t* keys, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < n;) {
    at = i;
    i += syllable_length(keys + i, n - i);
  }
  return at;
}

void lay_out_syllable(const std::uint8_t* keys, std::size_t count, Syllable& out) {
  out.pieces.clear();
  out.share.assign(count, 0);
  out.width = 0;
  if (count == 0) return;
  const int full = T(7.5), half = T(7.5, 0.5);
  // The letters of the cluster, left to right.
  struct Unit {
    std::size_t key;
    std::uint8_t letter, glyph;
    int advance;
    bool rakar, halant;
  };
  std::array<Unit, 16> units{};
  std::size_t unit_count = 0;
  bool reph = false;
  std::size_t j = 1;  // the first key after the cluster
  if (consonant(keys[0])) {
    std::array<std::size_t, 16> cons{};
    std::size_t n = 0;
    cons[n++] = 0;
    while (j + 1 < count && keys[j] == halant && consonant(keys[j + 1])) {
      if (n < cons.size()) cons[n++] = j + 1;
      j += 2;
    }
    const bool final_halant = j < count && keys[j] == halant;
    if (final_halant) ++j;
    std::size_t u = 0;
    if (n >= 2 && keys[cons[0]] == ra) {
      reph = true;
      u = 1;
    }
    for (; u < n; ++u) {
      const std::uint8_t letter = keys[cons[u]];
      Unit unit{cons[u], letter, letter, full, false, false};
      bool last = u + 1 == n;
      if (!last && letter == 'J' && keys[cons[u + 1]] == 129) {
        unit.glyph = jg::jnya;  // the nya goes into the one letter
        ++u;
        last = u + 1 == n;
        unit.halant = !last;
      } else if (!last && keys[cons[u + 1]] == ra) {
        unit.rakar = letter != 'T';
        if (letter == 'T') unit.glyph = jg::tra;
        ++u;
        last = u + 1 == n;
        unit.halant = !last;
      } else if (!last) {
        if (const jg::HalfForm* h = half_form(letter)) {
          unit.glyph = h->glyph;
          unit.advance = col(h->columns);
        } else {
          unit.halant = true;
        }
      }
      if (last && final_halant) unit.halant = true;
      units[unit_count++] = unit;
    }
  }
  bool has_i = false;
  for (std::size_t k = j; k < count; ++k) has_i |= keys[k] == i_sign;
  has_i &= unit_count > 0;

  int x = 0;
  if (has_i) {
    out.pieces.push_back({0, 0, 'a'});
    x = half;
  }
  int last_x = 0;
  std::uint8_t last_letter = keys[0];
  if (unit_count == 0) {
    // Not a letter: the key as the seed places it, the full stop on the baseline.
    const std::uint8_t k = keys[0];
    if (k == '.') {
      out.pieces.push_back({0, 0, jg::period});
      out.share[0] = col(5);
    } else if (k == 'y') {
      out.pieces.push_back({0, 0, jg::i_vowel});
      out.share[0] = col(9);  // as narrow as print's
    } else {
      place_seed(out, k, 0);
      out.share[0] = compositions()[k].advance;
    }
    x = out.share[0];
  }
  // Ra takes u and uu on its side.
  std::size_t ra_sign = count;
  if (unit_count > 0 && units[unit_count - 1].glyph == ra && !units[unit_count - 1].halant &&
      j < count && (keys[j] == 'u' || keys[j] == 'U')) {
    ra_sign = j;
    units[unit_count - 1].glyph = keys[j] == 'u' ? jg::ru : jg::ruu;
  }
  for (std::size_t u = 0; u < unit_count; ++u) {
    const Unit& unit = units[u];
    if (const jg::Nukta* nk = unit.glyph == unit.letter ? nukta_form(unit.letter) : nullptr) {
      out.pieces.push_back({x, 0, nk->base});
      out.pieces.push_back({x + col(nk->column), col(nk->row), jg::nukta});
    } else {
      out.pieces.push_back({x, 0, unit.glyph});
    }
    const int stem = x + col(jg::stem_column(unit.letter));
    if (unit.rakar)
      out.pieces.push_back(jg::has_stem(unit.letter) ? Placed{stem - col(8), 0, jg::rakar}
                                                     : Placed{x, 0, jg::rakar_low});
    if (unit.halant) out.pieces.push_back({stem - col(2), 0, jg::virama});
    if (has_i)
      out.pieces.push_back(u + 1 == unit_count ? Placed{stem - col(8), 0, jg::hook_right}
                                               : Placed{x, 0, jg::hook_bar});
    out.share[unit.key] = unit.advance;
    last_x = x;
    last_letter = unit.letter;
    x += unit.advance;
  }
  if (has_i) out.pieces.push_back({0, 0, jg::hook_left});
  // The rightmost stem of the syllable: what the reph and the nasal signs stand over.
  int anchor = last_x + col(jg::has_stem(last_letter) ? jg::stem_column(last_letter) : 6);
  bool after_ii = false, after_ai = false, i_placed = false;
  for (std::size_t k = j; k < count; ++k) {
    const std::uint8_t m = keys[k];
    if (m == i_sign && has_i && !i_placed) {
      out.share[k] = half;  // the stem drawn before the letter; a second i is the seed's
      i_placed = true;
    } else if (k == ra_sign) {
    } else if (m == 'U' && unit_count > 0) {
      out.pieces.push_back({last_x + col(jg::stem_column(last_letter) - 8), 0, jg::uu_sign});
    } else if ((m == 'E' || m == 'e') && unit_count > 0) {
      out.pieces.push_back({last_x + col(jg::stem_column(last_letter) - 8), 0,
                            m == 'E' ? jg::ai_sign : jg::e_sign});
      after_ai = true;
    } else if (m == 'o' || m == 'O') {
      // The stem of aa with the sign over it, coming down to the stem.
      out.pieces.push_back({x, 0, 'a'});
      out.pieces.push_back({x + col(2) - col(8), 0, m == 'O' ? jg::ai_sign : jg::e_sign});
      anchor = x + col(2);
      out.share[k] = half;
      x += half;
    } else if (m == 134 && unit_count > 0) {
      out.pieces.push_back({last_x + col(jg::stem_column(last_letter) - 2), 0, jg::ri_sign});
    } else if (m == 'm') {
      // Right of a hook that comes down at the stem (i's, ii's).
      if (after_ai)  // right of the hook of ai, which comes down where the stem is
        out.pieces.push_back({last_x + col(jg::stem_column(last_letter) + 2), 0, jg::anusvara});
      else
        out.pieces.push_back({anchor + col(has_i || after_ii ? 3 : 0), 0, jg::anusvara});
    } else if (m == 'n') {
      out.pieces.push_back({anchor - col(2), 0, jg::candrabindu});
    } else {
      if (draws_stem(m)) anchor = x + col(2);
      after_ii = m == 'I';
      place_seed(out, m, x);
      out.share[k] = compositions()[m].advance;
      x += out.share[k];
    }
  }
  if (reph) out.pieces.push_back({anchor - col(1), 0, jg::reph});
  out.width = x;
}

int joined_width(const std::uint8_t* keys, std::size_t n) {
  static Syllable s;
  int w = 0;
  for (std::size_t i = 0; i < n;) {
    const std::size_t len = syllable_length(keys + i, n - i);
    lay_out_syllable(keys + i, len, s);
    w += s.width;
    i += len;
  }
  return w;
}

void draw_syllable(int x, int y, const std::uint8_t* keys, const Syllable& s, bool tell) {
  for (const Placed& p : s.pieces)
    drawsingle(static_cast<std::int16_t>(x + p.dx), static_cast<std::int16_t>(y + p.dy), p.code);
  if (!tell) return;
  platform::TextShadow& shadow = platform::screen().memory.shadow;
  const int height = T(15.0);
  for (std::size_t k = 0; k < s.share.size(); ++k) {
    shadow.glyph(x, y, s.share[k], height, keys[k]);
    x += s.share[k];
  }
}

}  // namespace glyph

void drawkeys(std::int16_t* xx, std::int16_t* yy, const std::uint8_t* keys, std::size_t n) {
  if (!glyph::joined()) {
    for (std::size_t i = 0; i < n; ++i) drawchar(xx, yy, keys[i]);
    return;
  }
  static glyph::Syllable s;
  for (std::size_t i = 0; i < n;) {
    const std::size_t len = glyph::syllable_length(keys + i, n - i);
    glyph::lay_out_syllable(keys + i, len, s);
    glyph::draw_syllable(*xx, *yy, keys + i, s);
    *xx = static_cast<std::int16_t>(*xx + s.width);
    i += len;
  }
}

void drawtyped(std::int16_t* xx, std::int16_t* yy, const std::uint8_t* keys, std::size_t n) {
  if (n == 0) return;
  if (!glyph::joined()) {
    drawchar(xx, yy, keys[n - 1]);
    return;
  }
  // The syllable the key belongs to and the one before are cleared and drawn again; the
  // syllables before them, a full advance of them (a glyph's last column is the next one's
  // first, a reph reaches past its syllable's end; signs without advance stand nowhere), are
  // drawn again without clearing, for what of them reaches into the cleared part.
  const std::size_t own = glyph::last_syllable_start(keys, n);
  const std::size_t from = own > 0 ? glyph::last_syllable_start(keys, own) : 0;
  std::size_t behind = from;
  while (behind > 0 && glyph::joined_width(keys + behind, from - behind) < glyph::T(7.5))
    behind = glyph::last_syllable_start(keys, behind);
  const int before = glyph::joined_width(keys + from, n - 1 - from);
  const int x0 = *xx - before;
  constexpr int right_edge = 640;
  const int band = static_cast<int>(12.0 * size) + 1;
  if (x0 < right_edge) {  // past the edge there is nothing on the screen to clear
    bgi::setcolor(0);
    for (int k = 0; k < band; ++k) bgi::line(x0, *yy + k, right_edge - 1, *yy + k);
    platform::screen().memory.shadow.erase(x0, *yy, right_edge, *yy + band);
    bgi::setcolor(static_cast<int>(clr));
  }
  if (behind < from) {
    static glyph::Syllable s;
    int bx = x0 - glyph::joined_width(keys + behind, from - behind);
    for (std::size_t i = behind; i < from;) {
      const std::size_t len = glyph::syllable_length(keys + i, from - i);
      glyph::lay_out_syllable(keys + i, len, s);
      glyph::draw_syllable(bx, *yy, keys + i, s, false);
      bx += s.width;
      i += len;
    }
  }
  *xx = static_cast<std::int16_t>(x0);
  drawkeys(xx, yy, keys + from, n - from);
}

namespace glyph {

std::size_t drawline_joined(std::int16_t* xx, std::int16_t y, const std::uint8_t* keys,
                            const char* latin, std::size_t n, int right_edge) {
  static Syllable s;
  const auto stops = [&](std::size_t i) {
    const std::uint8_t k = keys[i];
    return k == '\n' || (latin && latin[i] && !(k >= '0' && k <= '9'));
  };
  std::size_t end = 0;  // the keys up to here are neither a line feed nor Latin
  std::size_t i = 0;
  while (i < n && !stops(i)) {
    if (end <= i) {
      end = i;
      while (end < n && !stops(end)) ++end;
    }
    const std::size_t len = syllable_length(keys + i, end - i);
    lay_out_syllable(keys + i, len, s);
    if (s.width > 0 && *xx + s.width > right_edge && *xx > 0) break;
    draw_syllable(*xx, y, keys + i, s);
    *xx = static_cast<std::int16_t>(*xx + s.width);
    i += len;
  }
  return i;
}

}  // namespace glyph
