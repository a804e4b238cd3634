// One glyph from the stroke file: rewind, then every record of the file in order.
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "glyph/glyph.h"
#include "platform/bgi.h"

static_assert(std::endian::native == std::endian::little,
              "records are read straight into lng; its x and y are little-endian");

namespace {

// Applies one record of the glyph: each step of the transform is computed in double and
// stored as a float before the next, as the PC's floating-point code did.
inline void apply(const lang& r, std::int16_t kx, std::int16_t ky, float& tx, float& ty) {
  const bool move = r.control == 'I';
  const bool draw = r.control == 'l' || r.control == 'L';
  if (!move && !draw) return;  // an inert record leaves the pen where it is
  // Below 30 the subtraction wraps modulo 65536, far right of or below the origin.
  float x = static_cast<float>(static_cast<std::uint16_t>(r.x - 30));
  float y = static_cast<float>(static_cast<std::uint16_t>(r.y - 30));
  x = static_cast<float>(x / 20.0);
  y = static_cast<float>(y / 20.0);
  x = static_cast<float>(static_cast<double>(x) * static_cast<double>(size));
  y = static_cast<float>(static_cast<double>(y) * static_cast<double>(size));
  x = static_cast<float>(static_cast<double>(x) + kx);
  y = static_cast<float>(static_cast<double>(y) + ky);
  if (draw)  // int conversion truncates toward zero: -13.625 is pixel -13
    bgi::line(static_cast<int>(tx), static_cast<int>(ty), static_cast<int>(x),
              static_cast<int>(y));
  tx = x;
  ty = y;
}

// Passes over the records from p that do not belong to `key`: returns the first record of
// `key`, or where fewer than 7 bytes are left. Only record starts (every 7th byte) count.
inline const unsigned char* skip_others(const unsigned char* p, const unsigned char* end,
                                        unsigned char key) {
#ifdef __SSE2__
  // 16 records are 112 bytes, seven vectors; a fixed mask picks the record starts in each.
  static constexpr auto start_mask = [] {
    std::array<unsigned char, 112> m{};
    for (std::size_t i = 0; i < m.size(); i += 7) m[i] = 0xFF;
    return m;
  }();
  alignas(16) static constexpr std::array<unsigned char, 112> starts = start_mask;
  const __m128i k = _mm_set1_epi8(static_cast<char>(key));
  while (end - p >= 112) {
    __m128i hit = _mm_setzero_si128();
    for (int v = 0; v < 7; ++v) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * v));
      const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(starts.data() + 16 * v));
      hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(bytes, k), mask));
    }
    if (_mm_movemask_epi8(hit) != 0) break;  // a record of `key` is among these 16
    p += 112;
  }
#endif
  while (end - p >= 7 && *p != key) p += 7;
  return p;
}

}  // namespace

void drawsingle(std::int16_t kx, std::int16_t ky, std::uint8_t lchr) {
  char txx[2] = {static_cast<char>(lchr), '\0'};
  // Unlike the PC, a missing glyph stream draws no strokes instead of reading through null.
  if (fp) {
    dos::fseek(fp, 0, SEEK_SET);
    dos::fread(&lng, sizeof lng, 1, fp);
  }
  if (lchr >= '0' && lchr <= '9') {
    bgi::outtextxy(kx, ky + 2, txx);
    return;
  }
  if (!fp) return;

  // A line before the glyph's first move starts at the glyph's origin.
  float tx = kx, ty = ky;
  while (!dos::feof(fp)) {
    if (lng.aksh == lchr) apply(lng, kx, ky, tx, ty);
    // The records of other glyphs are passed over in the stream's buffer without copying:
    // this loop is the whole cost of most glyphs. Whatever is left short of a record, or
    // not yet buffered, goes through fread, which also sets the end-of-file flag.
    const unsigned char* const base = fp->data.data();
    const unsigned char* p = base + fp->pos;
    const unsigned char* const end = base + fp->data.size();
    const unsigned char* const start = p;
    p = skip_others(p, end, lchr);
    fp->pos = static_cast<std::size_t>(p - base);
    if (end - p < 7 && p != start)
      std::memcpy(&lng, p - 7, sizeof lng);  // as if each skipped record had been read
    dos::fread(&lng, sizeof lng, 1, fp);
  }
}
