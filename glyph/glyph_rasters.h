#pragma once
// The pixels of each glyph, kept once its lines are known not to depend on where it stands.
//
// A glyph drawn at origin (kx, ky) has its line ends at T(g * size + k) for the scaled grid
// points g of its records, T truncating toward zero. For most glyphs that is T(g * size) + k
// for every origin on the screen, float rounding aside; then the glyph's lines, and so its
// pixels, are those at origin (0, 0) moved by (kx, ky), the line steps depending only on the
// ends' differences. Such a glyph's pixels are worked out once (by the same steps as the
// lines) and written straight from the list wherever the glyph lies wholly on the screen.
// A glyph for which some origin rounds differently, or one drawn at an origin off the
// screen or reaching past its edge, is drawn line by line. The lists are kept with the
// index and dropped with it (an edited glyph file is indexed again); a change of `size` or
// of the screen's size drops them too.
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "glyph/record_index.h"
#include "platform/bgi/framebuffer.h"

namespace glyph {

// The screen point of a scaled grid coordinate from an origin: the drawing's own arithmetic.
inline float place(float g, float scale, float origin) { return g * scale + origin; }

// The lines of `code`'s strokes from the index at origin (ox, oy), each end truncated toward
// zero as drawsingle draws them, moved up by `up` rows; appended to `out`.
void index_lines(const RecordIndex& index, std::uint8_t code, std::int16_t ox, std::int16_t oy,
                 float scale, int up, std::vector<platform::Line>& out);

class GlyphRasters {
 public:
  GlyphRasters() = default;
  GlyphRasters(const GlyphRasters&) = delete;
  GlyphRasters& operator=(const GlyphRasters&) = delete;
  // The framebuffer may still hold pixels of these lists to draw: it draws them first.
  ~GlyphRasters();
  struct Raster {
    std::span<const std::uint32_t> pixels;  // y * width + x of each pixel from the origin
    unsigned long lines;                    // the lines it stands for
    std::uint32_t furthest;                 // the greatest of pixels
    int bottom;                             // the lowest row of a pixel, from the origin
  };
  // The pixels of `code` at origin (kx, ky), or null where it is to be drawn line by line.
  // Inline for a glyph already worked out at this size and screen: every glyph drawn asks.
  const Raster* find(const RecordIndex& index, std::uint8_t code, std::int16_t kx,
                     std::int16_t ky, float size, int width, int height) {
    if (std::bit_cast<std::uint32_t>(size) == std::bit_cast<std::uint32_t>(size_) &&
        width == width_ && height == height_ && kx >= 0 && ky >= 0 && kx < reach && ky < reach) {
      const Entry& e = entries_[code];
      if (e.state == State::raster)
        return kx + e.right < width && ky + e.bottom < height ? &e.raster : nullptr;
      if (e.state == State::lines) return nullptr;
    }
    return find_first(index, code, kx, ky, size, width, height);
  }

  // What find gives for `code` at every origin (kx, ky) with 0 <= kx, ky < reach,
  // kx + right < width and ky + bottom < height: its pixels, or null where it is drawn line
  // by line at any origin.
  const Raster* shape(const RecordIndex& index, std::uint8_t code, float size, int width,
                      int height, int& right, int& bottom);

  // Origins from 0 to reach - 1 on either axis are the ones checked.
  static constexpr int reach = 1024;
  static constexpr std::size_t stroke_limit = 512, pixel_limit = 1 << 16;

 private:
  enum class State : std::uint8_t { unknown, lines, raster };
  struct Entry {
    State state = State::unknown;
    int right = -1, bottom = -1;  // the greatest x and y of a line end from the origin
    std::vector<std::uint32_t> pixels;
    Raster raster{};
  };
  void work_out(const RecordIndex& index, std::uint8_t code, Entry& e) const;
  const Raster* find_first(const RecordIndex& index, std::uint8_t code, std::int16_t kx,
                           std::int16_t ky, float size, int width, int height);

  std::array<Entry, 256> entries_{};
  float size_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace glyph
