#pragma once
// The records of each glyph code, found once from the glyph stream's kept bytes.
//
// drawsingle must draw what a pass over every record of the file would draw, leaving `lng`
// and the stream as that pass leaves them. A glyph's effective records (moves and lines, in
// file order) are all that pass acts on: inert records leave the pen alone and records of
// other codes are only read. So the index keeps, per code, those records with their points
// already turned into scale units (the first step of glyph::to_screen, exact as a float),
// and drawsingle takes the end state from the bytes themselves. It is built on the first
// glyph drawn after the stream (re)loads its bytes and is dropped with them; a stream that
// does not keep its whole content (a file too large, read in blocks) has none.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "glyph/globals.h"
#include "glyph/lang.h"
#include "platform/dos/textfile.h"

namespace glyph {

class GlyphRasters;

struct Stroke {
  float x, y;  // grid_to_scale of the record's point
  bool line;   // a line to the point; otherwise a move
};

class RecordIndex : public dos::Derived {
 public:
  RecordIndex(const unsigned char* bytes, std::size_t length);
  ~RecordIndex() override;
  std::span<const Stroke> strokes(std::uint8_t code) const {
    return {strokes_.data() + first_[code], strokes_.data() + first_[code + 1u]};
  }
  // The pixels of glyphs drawn from this index, dropped with it.
  GlyphRasters& rasters() const { return *rasters_; }
  // lng as the pass over every record leaves it: the last whole record, with what is left
  // short of a record read over its first bytes.
  const lang& end_record() const { return end_record_; }

 private:
  lang end_record_{};
  std::array<std::uint32_t, 257> first_{};  // code c's strokes are [first_[c], first_[c+1])
  std::vector<Stroke> strokes_;
  std::unique_ptr<GlyphRasters> rasters_;
};

// The index of `f`'s kept bytes, built now if they have none yet; null where the stream
// keeps no whole content, or while the index is switched off.
const RecordIndex* build_record_index(dos::File* f);
namespace detail {
extern bool index_on;
}
inline const RecordIndex* record_index(dos::File* f) {
  // The stream holds nothing derived but this index.
  if (detail::index_on && f->derived && dos::kept_whole(f))
    return static_cast<const RecordIndex*>(f->derived.get());
  return build_record_index(f);
}

// The stream and lng as the pass over every record leaves them: lng is the file's last whole
// record with the remains of a partial one read over it, the stream is at the end of its
// data with the end-of-file flag set. Both are worked out once with the index.
inline void leave_as_read_through(const RecordIndex& index) {
  lng = index.end_record();
  dos::stand_at_end(fp);
}

// Tests and benchmarks: false makes drawsingle take the full pass over every record.
void use_record_index(bool on);

// A glyph file larger than a stream keeps whole (no glyph set comes near it; a data.dat
// padded to gigabytes would) would cost a pass over all of it for every glyph drawn. Once
// the glyphs the program carries are given here, such a file is put aside for them, at
// start and whenever it has grown so since, with one line on standard error: a glyph then
// costs what one from a small file costs. Null bytes: such a file is read through as it is.
void set_built_in_glyphs(const unsigned char* bytes, std::size_t size);
// The check, after every rewind of `fp`: nothing to do while the stream keeps it whole.
void put_aside_oversized_glyph_file();
inline void bound_glyph_file() {
  if (fp && !dos::kept_whole(fp)) put_aside_oversized_glyph_file();
}

}  // namespace glyph
