// glyphsheet: every glyph of a glyph file on one PNG, for whoever designs glyphs.
//
//   glyphsheet GLYPHFILE OUT.png
//
// Each glyph gets a cell: its key (AltGr and the key for a code with no key of its own), the glyph at the shell's scale, and the glyph eight times
// larger over a grey frame of its area (origin to one full advance and one line pitch).
// Below the cells, sample strings go through drawstr as the shell draws them, at its scale
// and three times larger. Any file is read, damaged or foreign ones too: the cells are the
// codes that have records, read exactly as the shell reads the file.
#include <cstdio>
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
#include "platform/bgi/screen.h"
#include "platform/bgi/screenshot.h"
#include "unicode/chart.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: glyphsheet GLYPHFILE OUT.png\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "glyphsheet: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  fp = dos::fopen_memory(bytes.data(), bytes.size());

  // The codes with records, found through the same text-mode stream the shell reads.
  std::set<unsigned char> codes;
  lang r;
  while (dos::fread(&r, sizeof r, 1, fp) == 1) codes.insert(r.aksh);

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
    std::fprintf(stderr, "glyphsheet: %s not written: %s\n", argv[2], why.c_str());
    return 1;
  }
  return 0;
}
