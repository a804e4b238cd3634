#include "glyph/glyph_rasters.h"

#include <algorithm>
#include <bit>

#include "glyph/line_runs.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"

namespace glyph {

namespace {

// T(g * size + k) == T(g * size) + k for every origin k from 0 to reach - 1.
bool moves_with_origin(float g, float scale) {
  const float at_zero = place(g, scale, 0.0f);
  if (!(at_zero >= 0.0f && at_zero < 65536.0f)) return false;
  const int base = static_cast<int>(at_zero);
  for (int k = 0; k < GlyphRasters::reach; ++k)
    if (static_cast<int>(place(g, scale, static_cast<float>(k))) != base + k) return false;
  return true;
}

}  // namespace

void GlyphRasters::work_out(const RecordIndex& index, std::uint8_t code, Entry& e) const {
  e.state = State::lines;
  // A glyph of very many strokes is left to its lines rather than checked point by point.
  if (index.strokes(code).size() > stroke_limit) return;
  std::vector<bgi::Segment> segments;
  int tx = 0, ty = 0;  // the pen starts at the origin itself
  for (const Stroke& s : index.strokes(code)) {
    if (!moves_with_origin(s.x, size_) || !moves_with_origin(s.y, size_)) return;
    const int x = static_cast<int>(place(s.x, size_, 0.0f));
    const int y = static_cast<int>(place(s.y, size_, 0.0f));
    if (s.line) segments.push_back({tx, ty, x, y});
    tx = x;
    ty = y;
  }
  int right = -1, bottom = -1;
  for (const bgi::Segment& l : segments) {
    right = std::max({right, l.x1, l.x2});
    bottom = std::max({bottom, l.y1, l.y2});
  }
  if (right >= width_ || bottom >= height_) return;  // never wholly on this screen
  for (const bgi::Segment& l : segments) bgi::line_pixels(l, width_, e.pixels);
  // All in one colour, so a pixel lit by two lines (where they meet, or cross) is written
  // once, and in the order of the picture's rows.
  std::sort(e.pixels.begin(), e.pixels.end());
  e.pixels.erase(std::unique(e.pixels.begin(), e.pixels.end()), e.pixels.end());
  e.pixels.shrink_to_fit();
  if (e.pixels.size() > pixel_limit) {
    std::vector<std::uint32_t>().swap(e.pixels);
    return;
  }
  e.right = right;
  e.bottom = bottom;
  e.raster = {e.pixels, segments.size(), e.pixels.empty() ? 0u : e.pixels.back(), std::max(0, bottom)};
  e.state = State::raster;
}

GlyphRasters::~GlyphRasters() { platform::screen().framebuffer.settle(); }

const GlyphRasters::Raster* GlyphRasters::find_first(const RecordIndex& index,
                                                     std::uint8_t code, std::int16_t kx,
                                                     std::int16_t ky, float size, int width,
                                                     int height) {
  if (std::bit_cast<std::uint32_t>(size) != std::bit_cast<std::uint32_t>(size_) ||
      width != width_ || height != height_) {
    pixels_going();  // before the lists it may still draw go
    entries_ = {};
    size_ = size;
    width_ = width;
    height_ = height;
  }
  if (kx < 0 || ky < 0 || kx >= reach || ky >= reach) return nullptr;
  Entry& e = entries_[code];
  if (e.state == State::unknown) work_out(index, code, e);
  if (e.state != State::raster || kx + e.right >= width || ky + e.bottom >= height) return nullptr;
  return &e.raster;
}

void index_lines(const RecordIndex& index, std::uint8_t code, std::int16_t ox, std::int16_t oy,
                 float scale, int up, std::vector<platform::Line>& out) {
  const float fx = ox, fy = oy;
  float tx = fx, ty = fy;  // a line before the glyph's first move starts at its origin
  for (const Stroke& s : index.strokes(code)) {
    const float x = place(s.x, scale, fx), y = place(s.y, scale, fy);
    if (s.line)
      out.push_back({static_cast<int>(tx), static_cast<int>(ty) - up, static_cast<int>(x),
                     static_cast<int>(y) - up});
    tx = x;
    ty = y;
  }
}

const GlyphRasters::Raster* GlyphRasters::shape(const RecordIndex& index, std::uint8_t code,
                                                float size, int width, int height, int& right,
                                                int& bottom) {
  find(index, code, 0, 0, size, width, height);  // worked out for this size and screen
  const Entry& e = entries_[code];
  right = e.right;
  bottom = e.bottom;
  return e.state == State::raster ? &e.raster : nullptr;
}

}  // namespace glyph
