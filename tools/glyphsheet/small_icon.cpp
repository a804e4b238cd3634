#include "tools/glyphsheet/small_icon.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/bgi/palette.h"

namespace glyphsheet {

namespace {

constexpr int grid = 14;  // glyph grid units to one pixel of the shell's screen

struct Segment {
  int x0, y0, x1, y1;  // grid units
};

// The lines the renderer draws for `code`: the pen starts at the origin, 'I' moves it, 'l'
// and 'L' draw to the point.
std::vector<Segment> strokes(const std::vector<lang>& records, unsigned char code) {
  std::vector<Segment> out;
  int pen_x = 0, pen_y = 0;
  for (const lang& r : records) {
    if (r.aksh != code) continue;
    const bool move = r.control == 'I', draw = r.control == 'l' || r.control == 'L';
    if (!move && !draw) continue;
    const int x = r.x - 30, y = r.y - 30;
    if (draw) out.push_back({pen_x, pen_y, x, y});
    pen_x = x;
    pen_y = y;
  }
  return out;
}

}  // namespace

std::vector<unsigned char> small_icon(const std::vector<lang>& records, unsigned char code, int size) {
  const std::vector<Segment> lines = strokes(records, code);
  if (lines.empty() || size < 8) return {};
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
  for (const Segment& s : lines) {
    x0 = std::min({x0, s.x0, s.x1}), x1 = std::max({x1, s.x0, s.x1});
    y0 = std::min({y0, s.y0, s.y1}), y1 = std::max({y1, s.y0, s.y1});
  }
  // A stroke as thick as the picture is larger than the shell's 16 (one pixel at 16, two at
  // 24), and the points spread so that the strokes and the edge around them fill the square.
  const int thick = std::max(1, static_cast<int>(std::lround(size / 16.0)));
  const int room = size - 2 - thick;  // the edge on both sides, the last stroke's thickness
  const int span = std::max({x1 - x0, y1 - y0, grid});
  const double scale = std::min(1.0 * room * grid / span, 1.0 * room);
  auto at = [&](int units) { return static_cast<int>(std::lround(units * scale / grid)); };
  const int left = (size - at(x1 - x0) - thick) / 2, top = (size - at(y1 - y0) - thick) / 2;

  std::vector<unsigned char> lit(static_cast<std::size_t>(size) * size, 0);
  auto stamp = [&](int x, int y) {
    for (int dy = 0; dy < thick; ++dy)
      for (int dx = 0; dx < thick; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < size && py < size) lit[py * size + px] = 1;
      }
  };
  for (const Segment& s : lines) {  // Bresenham, as the screen's own lines
    int x = left + at(s.x0 - x0), y = top + at(s.y0 - y0);
    const int xe = left + at(s.x1 - x0), ye = top + at(s.y1 - y0);
    const int dx = std::abs(xe - x), dy = -std::abs(ye - y);
    const int sx = x < xe ? 1 : -1, sy = y < ye ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      stamp(x, y);
      if (x == xe && y == ye) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
  }

  // Yellow where a stroke is, the dark edge (as the SVG's) on every pixel beside one.
  const platform::Rgb yellow = platform::palette[14];
  std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      unsigned char* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      if (lit[y * size + x]) {
        p[0] = yellow.r, p[1] = yellow.g, p[2] = yellow.b, p[3] = 255;
        continue;
      }
      bool beside = false;
      for (int dy = -1; dy <= 1 && !beside; ++dy)
        for (int dx = -1; dx <= 1 && !beside; ++dx) {
          const int nx = x + dx, ny = y + dy;
          beside = nx >= 0 && ny >= 0 && nx < size && ny < size && lit[ny * size + nx];
        }
      if (beside) p[3] = 217;  // black at 0.85
    }
  return rgba;
}

bool write_rgba_png(const std::string& path, const std::vector<unsigned char>& rgba, int size) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace glyphsheet
