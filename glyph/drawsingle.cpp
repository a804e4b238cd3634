// One glyph from the stroke file: rewind, then the glyph's records from the index of the
// stream's kept bytes, or, where it keeps none, every record of the file in order.
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "glyph/glyph.h"
#include "glyph/glyph_rasters.h"
#include "glyph/record_index.h"
#include "glyph/scan.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "platform/backend/stop.h"

static_assert(std::endian::native == std::endian::little,
              "records are read straight into lng; its x and y are little-endian");

namespace {

// Applies one record of the glyph: each step of the transform is computed in double and
// stored as a float before the next, as the PC's floating-point code did (glyph::to_screen
// gets the same floats faster).
inline void apply(const lang& r, std::int16_t kx, std::int16_t ky, float& tx, float& ty) {
  const bool move = r.control == 'I';
  const bool draw = r.control == 'l' || r.control == 'L';
  if (!move && !draw) return;  // an inert record leaves the pen where it is
  // Below 30 the subtraction wraps modulo 65536, far right of or below the origin.
  const float x = glyph::to_screen(static_cast<std::uint16_t>(r.x - 30), kx);
  const float y = glyph::to_screen(static_cast<std::uint16_t>(r.y - 30), ky);
  if (draw)  // int conversion truncates toward zero: -13.625 is pixel -13
    bgi::line(static_cast<int>(tx), static_cast<int>(ty), static_cast<int>(x),
              static_cast<int>(y));
  tx = x;
  ty = y;
}

// Looked up once: every glyph drawn needs the screen.
platform::Framebuffer& the_framebuffer = platform::screen().framebuffer;

// The glyph's strokes from the index: its kept pixels where it lies wholly on the screen
// (see glyph/glyph_rasters.h), otherwise its lines.
void draw_indexed(const glyph::RecordIndex& index, std::int16_t kx, std::int16_t ky,
                  std::uint8_t lchr) {
  const float scale = size;
  if (!bgi::recording() && bgi::graphics_initialised()) [[likely]] {
    const platform::Framebuffer& fb = the_framebuffer;
    const int w = fb.width();
    if (const glyph::GlyphRasters::Raster* r =
            index.rasters().find(index, lchr, kx, ky, scale, w, fb.height())) [[likely]] {
      bgi::pixels(r->pixels.data(), r->pixels.size(), r->furthest,
                  static_cast<std::size_t>(ky) * static_cast<std::size_t>(w) +
                      static_cast<std::size_t>(kx),
                  ky + r->bottom, r->lines);
      return;
    }
  }
  static std::vector<bgi::Segment> segments;  // one glyph's lines; drawsingle is not re-entered
  segments.clear();
  glyph::index_lines(index, lchr, kx, ky, scale, 0, segments);
  bgi::lines(segments.data(), segments.size());
}

}  // namespace

void drawsingle(std::int16_t kx, std::int16_t ky, std::uint8_t lchr) {
  // Unlike the PC, a missing glyph stream draws no strokes instead of reading through null.
  if (lchr >= '0' && lchr <= '9') {
    if (fp) {
      dos::fseek(fp, 0, SEEK_SET);
      glyph::bound_glyph_file();
      dos::fread(&lng, sizeof lng, 1, fp);
    }
    const char txx[2] = {static_cast<char>(lchr), '\0'};
    bgi::outtextxy(kx, ky + 2, txx);
    return;
  }
  if (!fp) return;
  dos::fseek(fp, 0, SEEK_SET);
  glyph::bound_glyph_file();  // a huge file, were it read through, would cost seconds a glyph
  // A glyph from the index (its records, or its pixels) leaves lng and the stream as the
  // read of the first record and the pass over the rest would: nothing of that is redone.
  if (const glyph::RecordIndex* index = glyph::record_index(fp);
      index && fp->data.size() >= sizeof lng) [[likely]] {
    draw_indexed(*index, kx, ky, lchr);
    glyph::leave_as_read_through(*index);
    return;
  }
  dos::fread(&lng, sizeof lng, 1, fp);
  if (dos::feof(fp)) return;  // not even one whole record

  // A line before the glyph's first move starts at the glyph's origin.
  float tx = kx, ty = ky;
  while (!dos::feof(fp)) {
    if (lng.aksh == lchr) apply(lng, kx, ky, tx, ty);
    // The rest of the buffered records are taken straight from the stream's buffer: the
    // records of other glyphs are passed over (glyph::skip, with vector compares; this is
    // the whole cost of most glyphs), and the glyph's own are applied from where they lie.
    // Reading each into lng first would only overwrite lng, and reading a field of lng
    // just after the 7-byte copy into it stalls on the store. lng is given the last
    // record afterwards, as if each had been read; whatever is left short of a record, or
    // not yet buffered, goes through fread, which also sets the end-of-file flag.
    const unsigned char* const base = fp->data.data();
    const unsigned char* const end = base + fp->data.size();
    const unsigned char* const start = base + fp->pos;
    const unsigned char* p = start;
    for (;;) {
      p = glyph::skip(p, end, lchr);
      if (end - p < 7) break;
      lang r;
      std::memcpy(&r, p, sizeof r);
      apply(r, kx, ky, tx, ty);
      p += sizeof r;
    }
    fp->pos = static_cast<std::size_t>(p - base);
    if (p != start) std::memcpy(&lng, p - 7, sizeof lng);
    dos::fread(&lng, sizeof lng, 1, fp);
    // A stop ends the scan of a glyph file too big to hold at its next block; a file held
    // whole is one pass anyway, so what is drawn while the run ends is still whole.
    if (platform::stop_requested()) break;
  }
}
