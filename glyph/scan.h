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
const unsigned char* skip(const unsigned char* p, const unsigned char* end,
                          unsigned char key);

enum class ScanPath { scalar, sse2, avx2, avx512 };
// Tests and benchmarks: makes skip use `path`; false (and nothing changed) where this
// processor or build cannot run it. use_best_scan_path goes back to the automatic choice.
bool use_scan_path(ScanPath path);
void use_best_scan_path();

}  // namespace glyph
