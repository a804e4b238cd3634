// glyphsheet: every glyph of a glyph file on one PNG, for whoever designs glyphs, or one
// glyph as a scalable picture.
//
//   glyphsheet GLYPHFILE OUT.png
//   glyphsheet --svg KEY GLYPHFILE OUT.svg
//   glyphsheet --png SIZE KEY GLYPHFILE OUT.png
//
// Each glyph gets a cell: its key (AltGr and the key for a code with no key of its own), the glyph at the shell's scale, and the glyph eight times
// larger over a grey frame of its area (origin to one full advance and one line pitch).
// Below the cells, sample strings go through drawstr as the shell draws them, at its scale
// and three times larger. Any file is read, damaged or foreign ones too: the cells are the
// codes that have records, read exactly as the shell reads the file.
//
// --svg writes the strokes of one glyph as an SVG path, in the shell's yellow over a dark
// edge on a transparent ground, centred in a square: the program's icon is the glyph of Z.
// --png draws the same glyph as a small icon of SIZE pixels (8 to 64) for that size, on the
// pixel grid (small_icon.h): the 16 and 24 pixel icons.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "glyph/glyph.h"
#include "glyph/source.h"
#include "platform/backend/backend.h"
#include "platform/bgi/bgi.h"
#include "platform/backend/headless_backend.h"
#include "platform/bgi/palette.h"
#include "platform/bgi/screen.h"
#include "platform/bgi/screenshot.h"
#include "tools/glyphsheet/small_icon.h"
#include "unicode/chart.h"

namespace {

// Named as it was called: glyphsheet in the build tree, zarvik-glyphsheet installed.
const char* program = "glyphsheet";

constexpr int columns = 10;
constexpr int cell_w = 128, cell_h = 214;
constexpr int big = 8;  // enlargement of the glyph in its cell
constexpr float shell_size = 1.5f;

const char* const samples[] = {
    "FEH BDLFEH ZHAP LIKHO RNGBDL SAF",
    "HUQMFAIL  MOZUd NHI",
    "ka ki kI ko kO ke kE ku kU",
    "BaDaL kiTaB SuNO MERa GUR",
    "C:\\>  0123456789",
};

// The key that types a code: its own key, or the AltGr key of a code that has none.
std::string key_label(unsigned char code) {
  if (code >= 128)
    for (const ztext::KeyRow& row : ztext::builtin_chart().rows)
      if (row.codes.size() == 1 && row.codes[0] == code && row.altgr)
        return std::string("AltGr+") + row.altgr;
  return glyph::key_name(code);
}

void frame(int x, int y, int w, int h) {
  bgi::line(x, y, x + w, y);
  bgi::line(x + w, y, x + w, y + h);
  bgi::line(x + w, y + h, x, y + h);
  bgi::line(x, y + h, x, y);
}

// The records of a glyph file, read through the same text-mode stream the shell reads.
std::vector<lang> read_records(const char* path, std::vector<unsigned char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", program, path);
    std::exit(1);
  }
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  fp = dos::fopen_memory(bytes.data(), bytes.size());
  std::vector<lang> records;
  lang r;
  while (dos::fread(&r, sizeof r, 1, fp) == 1) records.push_back(r);
  return records;
}

// The glyph of `code` as the renderer draws it: the pen starts at the origin, 'I' moves it,
// 'l' and 'L' draw to the point, other records leave it where it is. The shell lights the
// pixel below and right of each point, and the source puts its points on a lattice of 14
// grid units, one pixel; so the path is a stroke 14 units wide moved 7 down and right, and
// its square ends and mitred corners keep the shape of those pixels.
int write_svg(const std::vector<lang>& records, unsigned char code, const char* out_path) {
  std::string path;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
  int pen_x = 0, pen_y = 0;
  bool pen_shown = false;  // the pen's point is already in the path
  for (const lang& r : records) {
    if (r.aksh != code) continue;
    const bool move = r.control == 'I', draw = r.control == 'l' || r.control == 'L';
    if (!move && !draw) continue;
    const int x = r.x - 30, y = r.y - 30;
    if (draw) {
      if (!pen_shown) path += "M" + std::to_string(pen_x) + " " + std::to_string(pen_y);
      path += "L" + std::to_string(x) + " " + std::to_string(y);
      for (int px : {pen_x, x}) x0 = std::min(x0, px), x1 = std::max(x1, px);
      for (int py : {pen_y, y}) y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
    pen_x = x;
    pen_y = y;
    pen_shown = draw;  // after a move the next line starts a new piece of the path
  }
  if (path.empty()) {
    std::fprintf(stderr, "%s: the glyph file draws nothing for %s\n", program,
                 glyph::key_name(code).c_str());
    return 1;
  }
  // The stroke is one pixel of the shell's screen; a thin dark edge goes around it, so the
  // yellow shows on a light panel too. The square leaves a pixel free around the glyph, and
  // it is a whole number of pixels starting on one, so that at 16 pixels per side (ज़ is
  // 12 by 14 of them) every pixel of the glyph is one pixel of the picture.
  constexpr int pixel = 14, edge = 6;
  const int width = x1 - x0 + pixel, height = y1 - y0 + pixel;  // the glyph's pixels
  const int side = std::max(width, height) + 2 * pixel;
  const int vx = x0 - (side - width) / 2 / pixel * pixel;
  const int vy = y0 - (side - height) / 2 / pixel * pixel;
  const platform::Rgb yellow = platform::palette[14];
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02X%02X%02X", yellow.r, yellow.g, yellow.b);

  std::FILE* out = std::fopen(out_path, "w");
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", program, out_path);
    return 1;
  }
  std::fprintf(out,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!-- The glyph of %s from the glyph file, as glyphsheet writes it. -->\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
               "viewBox=\"%d %d %d %d\">\n"
               "  <g fill=\"none\" stroke-linecap=\"square\" stroke-linejoin=\"miter\" "
               "transform=\"translate(%d %d)\">\n"
               "    <path stroke=\"#000000\" stroke-opacity=\"0.85\" stroke-width=\"%d\" d=\"%s\"/>\n"
               "    <path stroke=\"%s\" stroke-width=\"%d\" d=\"%s\"/>\n"
               "  </g>\n"
               "</svg>\n",
               glyph::key_name(code).c_str(), vx, vy, side, side, pixel / 2, pixel / 2,
               pixel + 2 * edge, path.c_str(), colour, pixel, path.c_str());
  const bool ok = std::fclose(out) == 0;
  if (!ok) std::fprintf(stderr, "%s: cannot write %s\n", program, out_path);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 0 && argv[0][0]) {
    program = argv[0];
    if (const char* slash = std::strrchr(program, '/')) program = slash + 1;
  }
  if (argc == 5 && std::string(argv[1]) == "--svg") {
    const int code = glyph::key_code(argv[2]);
    if (code < 0) {
      std::fprintf(stderr, "%s: %s is not a key of the glyph source\n", program, argv[2]);
      return 2;
    }
    std::vector<unsigned char> bytes;
    return write_svg(read_records(argv[3], bytes), static_cast<unsigned char>(code), argv[4]);
  }
  if (argc == 6 && std::string(argv[1]) == "--png") {
    char* end = nullptr;
    const long icon_size = std::strtol(argv[2], &end, 10);
    const int code = glyph::key_code(argv[3]);
    if (*end != '\0' || icon_size < 8 || icon_size > 64 || code < 0) {
      std::fprintf(stderr, "%s: --png takes a size from 8 to 64 and a key of the glyph source\n",
                   program);
      return 2;
    }
    std::vector<unsigned char> bytes;
    const std::vector<unsigned char> icon = glyphsheet::small_icon(
        read_records(argv[4], bytes), static_cast<unsigned char>(code), static_cast<int>(icon_size));
    if (icon.empty()) {
      std::fprintf(stderr, "%s: the glyph file draws nothing for %s\n", program, argv[3]);
      return 1;
    }
    if (!glyphsheet::write_rgba_png(argv[5], icon, static_cast<int>(icon_size))) {
      std::fprintf(stderr, "%s: cannot write %s\n", program, argv[5]);
      return 1;
    }
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s GLYPHFILE OUT.png\n"
                         "       %s --svg KEY GLYPHFILE OUT.svg\n"
                         "       %s --png SIZE KEY GLYPHFILE OUT.png\n", program, program, program);
    return 2;
  }
  std::vector<unsigned char> bytes;
  const std::vector<lang> records = read_records(argv[1], bytes);

  // The codes with records, found through the same text-mode stream the shell reads.
  std::set<unsigned char> codes;
  for (const lang& r : records) codes.insert(r.aksh);

  const int rows = (static_cast<int>(codes.size()) + columns - 1) / columns;
  const int samples_top = rows * cell_h + 10;
  const int width = columns * cell_w;
  const int height = samples_top + static_cast<int>(std::size(samples)) * 100 + 10;

  platform::set_backend(std::make_unique<platform::HeadlessBackend>());
  std::int16_t driver = bgi::detect, mode = 0;
  bgi::initgraph(&driver, &mode, "");
  platform::screen().framebuffer.reset(width, height);

  int i = 0;
  for (unsigned char code : codes) {
    const int cx = (i % columns) * cell_w, cy = (i / columns) * cell_h;
    ++i;
    bgi::setcolor(8);
    frame(cx, cy, cell_w - 1, cell_h - 1);
    // The enlarged glyph's area: one full advance wide, one line pitch high.
    const int ox = cx + 22, oy = cy + 16;
    frame(ox, oy, static_cast<int>(7.5 * shell_size * big), static_cast<int>(14.7 * shell_size * big));
    bgi::setcolor(7);
    const std::string label = key_label(code) + " " + std::to_string(code);
    bgi::outtextxy(cx + 3, cy + 4, label.c_str());
    bgi::setcolor(15);
    size = shell_size;
    drawsingle(static_cast<std::int16_t>(cx + 4), static_cast<std::int16_t>(cy + 18), code);
    bgi::setcolor(14);
    size = shell_size * big;
    drawsingle(static_cast<std::int16_t>(ox), static_cast<std::int16_t>(oy), code);
  }

  int y = samples_top;
  for (const char* s : samples) {
    const auto* text = reinterpret_cast<const unsigned char*>(s);
    bgi::setcolor(10);
    size = shell_size;
    drawstr(10, static_cast<std::int16_t>(y + 12), text);
    bgi::setcolor(15);
    size = shell_size * 3;
    drawstr(10, static_cast<std::int16_t>(y + 40), text);
    y += 100;
  }
  size = shell_size;

  std::string why;
  if (!platform::write_screenshot(argv[2], platform::screen().framebuffer, why)) {
    std::fprintf(stderr, "%s: %s not written: %s\n", program, argv[2], why.c_str());
    return 1;
  }
  return 0;
}
