// The picture as the terminal backend sends it: where it goes, that only palette colours
// reach the terminal, that an unchanged screen sends nothing and a small change little, and
// a sixel frame decoded back (libsixel's sixel2png) shows the screen's pixels.
#include <gtest/gtest.h>

#include <chafa.h>

#include <cstdlib>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/bgi/palette.h"
#include "platform/terminal/terminal_picture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/png_read.h"

namespace {

using platform::terminal::Layout;
using platform::terminal::Mode;
using platform::terminal::Painter;
using platform::terminal::TermSize;

struct LayoutCase {
  Mode mode;
  TermSize size;
  Layout want;  // column, row, columns, rows, cell width, cell height, scale
};

TEST(TerminalLayout, FitsThePictureToTheTerminal) {
  const LayoutCase cases[] = {
      // Images: whole-number scale above the last row, centred in whole cells.
      {Mode::sixel, {100, 40, 1000, 800}, {18, 7, 64, 24, 10, 20, 1}},
      {Mode::kitty, {200, 61, 2000, 1220}, {36, 6, 128, 48, 10, 20, 2}},
      {Mode::sixel, {80, 32, 0, 0}, {0, 0, 80, 30, 8, 16, 1}},  // no pixel size: 8x16 cells
      {Mode::kitty, {80, 31, 0, 0}, {0, 0, 80, 30, 8, 16, 1}},
      {Mode::sixel, {40, 10, 400, 200}, {0, 0, 40, 8, 10, 20, 1}},  // too small: cut off
      // Symbols: the most cells in the 4:3 shape.
      {Mode::symbols, {160, 50, 0, 0}, {13, 0, 133, 50, 8, 16, 1}},
      {Mode::symbols, {100, 60, 1000, 1200}, {0, 11, 100, 38, 8, 16, 1}},
  };
  for (const LayoutCase& c : cases) {
    const Layout l = platform::terminal::layout_for(c.mode, c.size);
    EXPECT_EQ(std::tie(l.column, l.row, l.columns, l.rows, l.cell_width, l.cell_height, l.scale),
              std::tie(c.want.column, c.want.row, c.want.columns, c.want.rows,
                       c.want.cell_width, c.want.cell_height, c.want.scale))
        << platform::terminal::mode_name(c.mode) << " " << c.size.columns << "x" << c.size.rows;
  }
}

// A VGA screen with every colour in bands, and a painter for it.
// Or, `sparse`, nearly all black with a small green prompt, whose colour an adaptive
// palette mixes with the black.
struct Picture {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(640 * 480, 0);
  std::vector<const std::uint8_t*> rows;
  explicit Picture(bool sparse = false) {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (sparse ? x < 40 && y < 10 && (x + y) % 3 == 0 : (x / 8 + y / 16) % 3 == 0)
          pixels[y * 640 + x] = static_cast<std::uint8_t>(sparse ? 2 : x / 40);
    for (int y = 0; y < 480; ++y) rows.push_back(&pixels[y * 640]);
  }
  void set(int x, int y, int c) { pixels[y * 640 + x] = static_cast<std::uint8_t>(c); }
};

ChafaTermInfo* term_info() {
  return chafa_term_db_get_fallback_info(chafa_term_db_get_default());
}

std::string paint(Painter& p, Picture& pic) {
  std::string out;
  p.paint(pic.rows.data(), 640, 480, out);
  return out;
}

bool in_palette(int r, int g, int b, int tolerance) {
  for (const platform::Rgb& c : platform::palette)
    if (std::abs(r - c.r) <= tolerance && std::abs(g - c.g) <= tolerance &&
        std::abs(b - c.b) <= tolerance)
      return true;
  return false;
}

TEST(TerminalPainter, EachModeSendsOnlyWhatChanged) {
  for (Mode mode : {Mode::sixel, Mode::kitty, Mode::symbols}) {
    SCOPED_TRACE(platform::terminal::mode_name(mode));
    ChafaTermInfo* info = term_info();
    Painter painter(mode, info);
    chafa_term_info_unref(info);
    painter.resize({200, 61, 2000, 1220});
    Picture pic;
    const std::string whole = paint(painter, pic);
    EXPECT_EQ(paint(painter, pic), "");  // nothing changed, nothing sent
    for (int y = 200; y < 216; ++y)  // one typed key's cell
      for (int x = 300; x < 308; ++x) pic.set(x, y, (x + y) % 2 ? 15 : 0);
    const std::string key = paint(painter, pic);
    ASSERT_FALSE(key.empty());
    EXPECT_LT(key.size() * 5, whole.size()) << key.size() << " of " << whole.size();
    EXPECT_EQ(key.compare(0, 2, "\033["), 0);  // placed where it changed
  }
}

TEST(TerminalPainter, SymbolsUseOnlyThePaletteColours) {
  ChafaTermInfo* info = term_info();
  Painter painter(Mode::symbols, info);
  chafa_term_info_unref(info);
  painter.resize({160, 50, 0, 0});
  Picture pic;
  const std::string out = paint(painter, pic);
  // Every 24-bit colour of the SGR sequences, foreground (38;2;r;g;b) and background (48;2).
  std::set<std::tuple<int, int, int>> seen;
  for (std::size_t at = out.find("8;2;"); at != std::string::npos; at = out.find("8;2;", at + 1)) {
    int r, g, b;
    if (at > 0 && (out[at - 1] == '3' || out[at - 1] == '4') &&
        std::sscanf(out.c_str() + at, "8;2;%d;%d;%d", &r, &g, &b) == 3)
      seen.insert({r, g, b});
  }
  ASSERT_GE(seen.size(), 8u);  // the bands' colours are there
  for (const auto& [r, g, b] : seen) EXPECT_TRUE(in_palette(r, g, b, 0)) << r << "," << g << "," << b;
}

// The sixel image in `out` (the first one), decoded by libsixel, and the cell it is put at.
struct Decoded {
  testing_support::RgbImage image;
  int column = -1, row = -1;
};
Decoded decode_sixel(const std::string& out) {
  Decoded d;
  const std::size_t start = out.find("\033P"), end = out.find("\033\\", start);
  const std::size_t at = out.rfind("\033[", start);
  if (start == std::string::npos || end == std::string::npos || at == std::string::npos) return d;
  std::sscanf(out.c_str() + at, "\033[%d;%dH", &d.row, &d.column);
  const std::string dir = testing_support::temp_dir("sixel");
  testing_support::write_file(dir + "/frame.six", out.substr(start, end + 2 - start));
  if (std::system(("sixel2png -i " + dir + "/frame.six -o " + dir + "/frame.png").c_str()) == 0)
    testing_support::read_rgb_png(dir + "/frame.png", d.image);
  return d;
}

// Terminal pixels of `d` that do not show the picture's colour (black below and right of
// it), up to the protocol's steps of 1 % per channel.
long wrong_pixels(const Decoded& d, const Picture& pic, const Layout& l) {
  const int left = (d.column - 1 - l.column) * l.cell_width, top = (d.row - 1 - l.row) * l.cell_height;
  long wrong = 0;
  for (int y = 0; y < d.image.height; ++y) {
    for (int x = 0; x < d.image.width; ++x) {
      const int px = (left + x) / l.scale, py = (top + y) / l.scale;
      const platform::Rgb want =
          px < 640 && py < 480 ? platform::palette[pic.pixels[py * 640 + px]] : platform::Rgb{0, 0, 0};
      const std::uint8_t* got = &d.image.pixels[(static_cast<std::size_t>(y) * d.image.width + x) * 3];
      if (std::abs(got[0] - want.r) > 3 || std::abs(got[1] - want.g) > 3 || std::abs(got[2] - want.b) > 3)
        ++wrong;
    }
  }
  return wrong;
}

TEST(TerminalPainter, SixelFramesDecodeToTheScreensPixels) {
  if (std::system("command -v sixel2png >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "sixel2png (libsixel-bin) decodes the frames; scripts/install-deps installs it";
  // Cells of 10x20 at scale 2, and xterm's 6x13, whose rows are no multiple of sixel's bands.
  for (const bool sparse : {false, true})
  for (const TermSize size : {TermSize{200, 61, 2000, 1220}, TermSize{120, 46, 720, 598}}) {
    SCOPED_TRACE(std::to_string(size.columns) + (sparse ? " sparse" : " bands"));
    ChafaTermInfo* info = term_info();
    Painter painter(Mode::sixel, info);
    chafa_term_info_unref(info);
    painter.resize(size);
    const Layout& l = painter.layout();
    Picture pic(sparse);
    const Decoded whole = decode_sixel(paint(painter, pic));
    ASSERT_EQ(whole.image.width, l.columns * l.cell_width);
    ASSERT_EQ(whole.image.height, 480 * l.scale);
    EXPECT_EQ(wrong_pixels(whole, pic, l), 0);
    for (int y = 201; y < 215; ++y)  // a change across a cell boundary
      for (int x = 300; x < 309; ++x) pic.set(x, y, (x + y) % 2 ? 15 : 4);
    const Decoded key = decode_sixel(paint(painter, pic));
    ASSERT_GT(key.image.width, 0);
    EXPECT_LT(key.image.width * key.image.height * 20, whole.image.width * whole.image.height);
    EXPECT_EQ(wrong_pixels(key, pic, l), 0);
  }
}

}  // namespace
