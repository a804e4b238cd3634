#pragma once
// Passing over the stroke records of other glyphs: the inner loop of drawsingle.
//
// skip(p, end, key) returns the first record start q = p + 7k with *q == key and a whole
// record left (end - q >= 7), or else the first q with end - q < 7. skip_scalar is the
// definition; the vector versions give the same answer faster, and which one runs is
// chosen once from what the processor supports.
#include <cstdint>

namespace glyph {

const unsigned char* skip_scalar(const unsigned char* p, const unsigned char* end,
                                 unsigned char key);
// The chosen vector version, through a pointer set on first use.
const unsigned char* skip_vector(const unsigned char* p, const unsigned char* end,
                                 unsigned char key);
inline const unsigned char* skip(const unsigned char* p, const unsigned char* end,
                                 unsigned char key) {
  // A glyph's records mostly stand together, so the next record is often the one wanted.
  if (end - p >= 7 && *p == key) return p;
  return skip_vector(p, end, key);
}

enum class ScanPath { scalar, sse2, avx2, avx512 };
// Tests and benchmarks: makes skip use `path`; false (and nothing changed) where this
// processor or build cannot run it. use_best_scan_path goes back to the automatic choice.
bool use_scan_path(ScanPath path);
void use_best_scan_path();

// A grid distance in scale units, (float)(d / 20.0), computed as (float)(d * 0.05). The two
// agree for every 16-bit d: d / 20 is either a float itself (d a multiple of 5, and then
// the product's error of under 2^-52 of it rounds away) or lies at least 2^-29 of its size
// from every halfway point between floats, so both round to the same float. The multiply
// takes a third of the division's time, and this step lies on the critical path of every
// stroke drawn.
inline float grid_to_scale(std::uint16_t d) {
  return static_cast<float>(static_cast<double>(d) * 0.05);
}

}  // namespace glyph
