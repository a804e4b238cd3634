#pragma once
// The inner loop of drawsingle: passing over the stroke records of other glyphs, and the
// transform of a record's point.
//
// skip(p, end, key) returns the first record start q = p + 7k with *q == key and a whole
// record left (end - q >= 7), or else the first q with end - q < 7. skip_scalar is the
// definition; the vector versions give the same answer faster, and which one runs is
// chosen once from what the processor supports.
#include <cstdint>

#include "glyph/globals.h"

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

// The transform of one record coordinate, d = coordinate - 30 modulo 65536, to screen
// pixels from `origin`: d / 20, times `size`, plus the origin, each step computed in double
// and rounded to float before the next. The steps are done here in float, which gives the
// same floats: an operation on two floats carried out in double and rounded once to float
// is the float operation itself, double having more than twice float's precision. The
// division is a multiply by 0.05 in double, which rounds to the same float for every 16-bit
// d (d / 20 is a float itself when d is a multiple of 5, and otherwise far from every
// halfway point between floats). Tests check both claims for every d. Done so, the chain on
// the critical path of every stroke is about half as long.
inline float grid_to_scale(std::uint16_t d) {
  return static_cast<float>(static_cast<double>(d) * 0.05);
}
inline float to_screen(std::uint16_t d, std::int16_t origin) {
  return grid_to_scale(d) * size + static_cast<float>(origin);
}

}  // namespace glyph
