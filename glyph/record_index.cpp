#include "glyph/record_index.h"

#include <cstdio>
#include <cstring>

#include "glyph/glyph_rasters.h"
#include "glyph/line_runs.h"
#include "glyph/lang.h"
#include "glyph/scan.h"

namespace glyph {

namespace detail {
bool index_on = true;
}  // namespace detail

namespace {

const unsigned char* built_in = nullptr;
std::size_t built_in_size = 0;

inline bool effective(unsigned char control) {
  return control == 'I' || control == 'l' || control == 'L';
}

inline std::uint16_t field(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

// Keys kept to be drawn from this index's pixels are drawn while it is still whole.
RecordIndex::~RecordIndex() { pixels_going(); }

RecordIndex::RecordIndex(const unsigned char* bytes, std::size_t length)
    : rasters_(std::make_unique<GlyphRasters>()) {
  const std::size_t records = length / sizeof(lang);
  const unsigned char* const end = bytes + records * sizeof(lang);
  if (records > 0) std::memcpy(&end_record_, end - sizeof(lang), sizeof(lang));
  if (length % sizeof(lang) != 0) std::memcpy(&end_record_, end, length % sizeof(lang));
  std::array<std::uint32_t, 256> count{};
  for (const unsigned char* p = bytes; p != end; p += sizeof(lang))
    if (effective(p[1])) ++count[p[0]];
  for (std::size_t c = 0; c < 256; ++c) first_[c + 1] = first_[c] + count[c];
  strokes_.resize(first_[256]);
  std::array<std::uint32_t, 256> next;
  std::copy(first_.begin(), first_.end() - 1, next.begin());
  for (const unsigned char* p = bytes; p != end; p += sizeof(lang)) {
    if (!effective(p[1])) continue;
    // Below 30 a coordinate wraps modulo 65536, as in the pass over the records.
    strokes_[next[p[0]]++] = {grid_to_scale(static_cast<std::uint16_t>(field(p + 2) - 30)),
                              grid_to_scale(static_cast<std::uint16_t>(field(p + 4) - 30)),
                              p[1] != 'I'};
  }
}

const RecordIndex* build_record_index(dos::File* f) {
  if (!detail::index_on || !dos::kept_whole(f)) return nullptr;
  if (!f->derived) f->derived = std::make_unique<RecordIndex>(f->data.data(), f->data.size());
  // The stream holds nothing derived but this index.
  return static_cast<const RecordIndex*>(f->derived.get());
}

void use_record_index(bool on) { detail::index_on = on; }

void set_built_in_glyphs(const unsigned char* bytes, std::size_t size) {
  built_in = bytes;
  built_in_size = size;
}

void put_aside_oversized_glyph_file() {
  if (!built_in || !fp || dos::kept_whole(fp)) return;
  std::fprintf(stderr,
               "zarvik: data.dat has %lld bytes, far more than a glyph file needs; drawing with "
               "the built-in glyphs for the rest of the run\n",
               static_cast<long long>(fp->size));
  dos::fclose(fp);
  fp = dos::fopen_memory(built_in, built_in_size);
}

}  // namespace glyph
