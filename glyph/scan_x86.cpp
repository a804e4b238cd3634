// The record skip with vector compares, and the choice among them at run time.
//
// Why: drawsingle rescans the whole glyph file for every glyph it draws, and passing over
// the other glyphs' records is most of that work; one record at a time it costs more than
// drawing the glyph's strokes. A record start lies at every 7th byte from p, so the starts
// form a pattern that repeats every 7 vectors of any width: 7 vectors of 16, 32 or 64
// bytes hold 16, 32 or 64 records, and one fixed mask per vector of the group picks them
// out. The shipped file is about 900 records and most glyphs have a handful, so nearly
// every group is tested with a few instructions a vector and one branch that is not taken;
// that runs as fast as the vectors can be loaded.
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "glyph/scan.h"

#if defined(__x86_64__)  // where SSE2 is always there
#include <immintrin.h>
#define ZARVIK_SCAN_X86 1
#endif

namespace glyph {

const unsigned char* skip_scalar(const unsigned char* p, const unsigned char* end,
                                 unsigned char key) {
  while (end - p >= 7 && *p != key) p += 7;
  return p;
}

namespace {

// Bit i of word v is set where byte W*v + i of a group of 7 vectors starts a record.
template <typename Word, int W>
constexpr std::array<Word, 7> starts() {
  std::array<Word, 7> m{};
  for (int b = 0; b < 7 * W; b += 7) m[static_cast<std::size_t>(b / W)] |= Word{1} << (b % W);
  return m;
}
constexpr auto starts16 = starts<std::uint32_t, 16>();
constexpr auto starts32 = starts<std::uint32_t, 32>();
constexpr auto starts64 = starts<std::uint64_t, 64>();

#ifdef ZARVIK_SCAN_X86

// A group is first tested as a whole, with one branch: each byte becomes (byte XOR key),
// forced to 0xFF where no record starts, and the bytewise minimum over the 7 vectors has a
// zero exactly when some start in the group holds the key. Only then are the vectors
// looked at one by one for the first such start (compare, mask with the start bits).
template <int W>
constexpr std::array<unsigned char, 7 * W> others() {
  std::array<unsigned char, 7 * W> m{};
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = i % 7 == 0 ? 0x00 : 0xFF;
  return m;
}
alignas(64) constexpr auto others16 = others<16>();
alignas(64) constexpr auto others32 = others<32>();
alignas(64) constexpr auto others64 = others<64>();

// The rest after the whole groups, under 7 vectors, is copied into a padded group, where a
// match counts only if a whole record stands behind it.
constexpr long whole_records(long bytes) { return bytes - bytes % 7; }

inline bool group_has_sse2(const unsigned char* g, __m128i k) {
  __m128i low = _mm_set1_epi8(-1);
  for (int v = 0; v < 7; ++v) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 16 * v));
    const __m128i skip = _mm_load_si128(reinterpret_cast<const __m128i*>(others16.data() + 16 * v));
    low = _mm_min_epu8(low, _mm_or_si128(_mm_xor_si128(bytes, k), skip));
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(low, _mm_setzero_si128())) != 0;
}

inline long group_first_sse2(const unsigned char* g, __m128i k) {
  for (int v = 0; v < 7; ++v) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 16 * v));
    const auto hit = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, k))) &
                     starts16[static_cast<std::size_t>(v)];
    if (hit != 0) return 16 * v + std::countr_zero(hit);
  }
  return -1;
}

const unsigned char* skip_sse2(const unsigned char* p, const unsigned char* end,
                               unsigned char key) {
  const __m128i k = _mm_set1_epi8(static_cast<char>(key));
  for (; end - p >= 7 * 16; p += 7 * 16)
    if (group_has_sse2(p, k)) return p + group_first_sse2(p, k);  // it has one
  const long left = end - p, whole = whole_records(left);
  if (whole == 0) return p;
  alignas(16) unsigned char pad[7 * 16] = {};
  std::memcpy(pad, p, static_cast<std::size_t>(left));
  const long at = group_first_sse2(pad, k);
  return p + (at >= 0 && at < whole ? at : whole);
}

__attribute__((target("avx2"))) inline bool group_has_avx2(const unsigned char* g, __m256i k) {
  __m256i low = _mm256_set1_epi8(-1);
  for (int v = 0; v < 7; ++v) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g + 32 * v));
    const __m256i skip =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(others32.data() + 32 * v));
    low = _mm256_min_epu8(low, _mm256_or_si256(_mm256_xor_si256(bytes, k), skip));
  }
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(low, _mm256_setzero_si256())) != 0;
}

__attribute__((target("avx2"))) inline long group_first_avx2(const unsigned char* g, __m256i k) {
  for (int v = 0; v < 7; ++v) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g + 32 * v));
    const auto hit =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, k))) &
        starts32[static_cast<std::size_t>(v)];
    if (hit != 0) return 32 * v + std::countr_zero(hit);
  }
  return -1;
}

__attribute__((target("avx2"))) const unsigned char* skip_avx2(const unsigned char* p,
                                                               const unsigned char* end,
                                                               unsigned char key) {
  const __m256i k = _mm256_set1_epi8(static_cast<char>(key));
  for (; end - p >= 7 * 32; p += 7 * 32)
    if (group_has_avx2(p, k)) return p + group_first_avx2(p, k);  // it has one
  const long left = end - p, whole = whole_records(left);
  if (whole == 0) return p;
  alignas(32) unsigned char pad[7 * 32] = {};
  std::memcpy(pad, p, static_cast<std::size_t>(left));
  const long at = group_first_avx2(pad, k);
  return p + (at >= 0 && at < whole ? at : whole);
}

// With AVX-512 one ternary-logic instruction does the XOR and the forcing, the compare
// itself takes the start bits as its mask, and the rest of the data is read with masked
// loads, which never touch bytes past the end.
__attribute__((target("avx512f,avx512bw"))) inline bool group_has_avx512(const unsigned char* g,
                                                                         __m512i k) {
  __m512i low = _mm512_set1_epi8(-1);
  for (int v = 0; v < 7; ++v) {
    const __m512i bytes = _mm512_loadu_si512(g + 64 * v);
    const __m512i skip = _mm512_load_si512(others64.data() + 64 * v);
    // 0xBE: (a XOR b) OR c
    low = _mm512_min_epu8(low, _mm512_ternarylogic_epi32(bytes, k, skip, 0xBE));
  }
  return _mm512_testn_epi8_mask(low, low) != 0;
}

__attribute__((target("avx512f,avx512bw"))) const unsigned char* skip_avx512(
    const unsigned char* p, const unsigned char* end, unsigned char key) {
  const __m512i k = _mm512_set1_epi8(static_cast<char>(key));
  for (; end - p >= 7 * 64; p += 7 * 64) {
    if (!group_has_avx512(p, k)) continue;
    for (int v = 0; v < 7; ++v) {
      const __mmask64 hit = _mm512_mask_cmpeq_epi8_mask(
          starts64[static_cast<std::size_t>(v)], _mm512_loadu_si512(p + 64 * v), k);
      if (hit != 0) return p + 64 * v + std::countr_zero(hit);
    }
  }
  const long whole = whole_records(end - p);
  for (long at = 0; at < whole; at += 64) {
    const long n = whole - at;  // bytes of whole records from here
    const __mmask64 valid = n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
    const __m512i bytes = _mm512_maskz_loadu_epi8(valid, p + at);
    const __mmask64 hit =
        _mm512_mask_cmpeq_epi8_mask(starts64[static_cast<std::size_t>(at / 64)] & valid, bytes, k);
    if (hit != 0) return p + at + std::countr_zero(hit);
  }
  return p + whole;
}

#endif  // ZARVIK_SCAN_X86

using Skip = const unsigned char* (*)(const unsigned char*, const unsigned char*, unsigned char);

Skip best() {
#ifdef ZARVIK_SCAN_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw")) return skip_avx512;
  if (__builtin_cpu_supports("avx2")) return skip_avx2;
  return skip_sse2;
#else
  return skip_scalar;
#endif
}

Skip chosen = nullptr;

}  // namespace

const unsigned char* skip_vector(const unsigned char* p, const unsigned char* end,
                                 unsigned char key) {
  if (!chosen) chosen = best();
  return chosen(p, end, key);
}

bool use_scan_path(ScanPath path) {
  switch (path) {
    case ScanPath::scalar:
      chosen = skip_scalar;
      return true;
#ifdef ZARVIK_SCAN_X86
    case ScanPath::sse2:
      chosen = skip_sse2;
      return true;
    case ScanPath::avx2:
      if (!__builtin_cpu_supports("avx2")) return false;
      chosen = skip_avx2;
      return true;
    case ScanPath::avx512:
      if (!__builtin_cpu_supports("avx512bw")) return false;
      chosen = skip_avx512;
      return true;
#endif
    default:
      return false;
  }
}

void use_best_scan_path() { chosen = best(); }

}  // namespace glyph
