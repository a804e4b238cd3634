// The picture as the terminal backend sends it: where it goes at every size, that only
// palette colours reach the terminal, that an unchanged screen sends nothing and a small
// change little, sixel and kitty frames decoded back (libsixel's sixel2png, zlib) to the
// screen's pixels, and what the Linux console and a VT100 are sent.
#include <gtest/gtest.h>

#include <chafa.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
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

using platform::terminal::Capabilities;
using platform::terminal::Colours;
using platform::terminal::Glyphs;
using platform::terminal::Layout;
using platform::terminal::Mode;
using platform::terminal::Painter;
using platform::terminal::TermSize;

struct LayoutCase {
  Mode mode;
  TermSize size;
  Layout want;  // column, row, columns, rows, cell width, cell height, picture width, height
};

TEST(TerminalLayout, FitsThePictureToTheTerminal) {
  const LayoutCase cases[] = {
      // Images: whole-number scale, centred in whole cells; sixel above the last row (kitty
      // leaves the cursor where it is, and takes every row).
      {Mode::sixel, {100, 40, 1000, 800}, {18, 7, 64, 24, 10, 20, 640, 480}},
      {Mode::kitty, {200, 61, 2000, 1220}, {36, 6, 128, 48, 10, 20, 1280, 960}},
      {Mode::sixel, {80, 32, 0, 0}, {0, 0, 80, 30, 8, 16, 640, 480}},  // no pixel size: 8x16 cells
      {Mode::kitty, {80, 30, 0, 0}, {0, 0, 80, 30, 8, 16, 640, 480}},
      // Too small for scale 1: scaled down to fit, in every row there is (xterm's 80x24 of
      // 6x13 pixels, a pseudo-terminal's of 8x16).
      {Mode::sixel, {40, 10, 400, 200}, {8, 0, 24, 9, 10, 20, 240, 180}},
      {Mode::sixel, {80, 24, 0, 0}, {9, 0, 62, 23, 8, 16, 490, 368}},
      {Mode::kitty, {80, 24, 0, 0}, {8, 0, 64, 24, 8, 16, 512, 384}},
      {Mode::sixel, {80, 24, 484, 316}, {6, 0, 67, 23, 6, 13, 398, 299}},
      {Mode::kitty, {80, 24, 484, 316}, {5, 0, 70, 24, 6, 13, 416, 312}},
      {Mode::sixel, {100, 40, 600, 520}, {0, 1, 100, 36, 6, 13, 600, 450}},
      {Mode::kitty, {1, 1, 0, 0}, {0, 0, 1, 1, 8, 16, 8, 6}},
      // Huge: the picture at 4 times at most, the cells at most 1024 pixels.
      {Mode::kitty, {10000, 10000, 0, 0}, {4840, 4940, 320, 120, 8, 16, 2560, 1920}},
      {Mode::sixel, {1, 1, 65535, 65535}, {0, 0, 1, 1, 1024, 1024, 640, 480}},
      // Symbols: the most cells in the 4:3 shape, at most one for two pixels.
      {Mode::symbols, {160, 50, 0, 0}, {13, 0, 133, 50, 8, 16, 0, 0}},
      {Mode::symbols, {100, 60, 1000, 1200}, {0, 11, 100, 38, 8, 16, 0, 0}},
      {Mode::symbols, {10000, 10000, 0, 0}, {4840, 4940, 320, 120, 8, 16, 0, 0}},
  };
  for (const LayoutCase& c : cases) {
    const Layout l = platform::terminal::layout_for(c.mode, c.size);
    EXPECT_EQ(std::tie(l.column, l.row, l.columns, l.rows, l.cell_width, l.cell_height, l.width,
                       l.height),
              std::tie(c.want.column, c.want.row, c.want.columns, c.want.rows,
                       c.want.cell_width, c.want.cell_height, c.want.width, c.want.height))
        << platform::terminal::mode_name(c.mode) << " " << c.size.columns << "x" << c.size.rows
        << " " << c.size.pixel_width << "x" << c.size.pixel_height;
  }
}

TEST(TerminalCapabilities, ColoursAndCharactersAsTheTerminalHasThem) {
  const struct {
    const char* term;
    const char* colorterm;
    int terminfo_colours;
    bool utf8;
    Colours colours;
    Glyphs glyphs;
  } cases[] = {
      {"xterm-256color", "truecolor", 256, true, Colours::direct, Glyphs::blocks},
      {"xterm-256color", nullptr, 256, true, Colours::xterm256, Glyphs::blocks},
      {"tmux-256color", "24bit", 256, true, Colours::direct, Glyphs::blocks},
      {"xterm-16color", nullptr, 16, true, Colours::ansi16, Glyphs::blocks},
      {"linux", nullptr, 8, true, Colours::ansi8, Glyphs::cp437},
      {"vt100", nullptr, -1, true, Colours::none, Glyphs::ascii},
      {"vt220", nullptr, -1, true, Colours::none, Glyphs::ascii},
      {"xterm", nullptr, 8, false, Colours::ansi8, Glyphs::ascii},  // a locale without UTF-8
      {"no-such-terminal", nullptr, -2, true, Colours::ansi16, Glyphs::blocks},
  };
  for (const auto& c : cases) {
    const Capabilities got =
        platform::terminal::capabilities_of(c.term, c.colorterm, c.terminfo_colours, c.utf8);
    EXPECT_EQ(got.colours, c.colours) << c.term;
    EXPECT_EQ(got.glyphs, c.glyphs) << c.term;
  }
}

TEST(TerminalResample, EnlargesExactlyAndShrinksKeepingEveryLine) {
  // A picture with a horizontal and a vertical line one pixel wide, and a dot.
  std::vector<std::uint8_t> pixels(640 * 480, 0);
  for (int x = 0; x < 640; ++x) pixels[101 * 640 + x] = 2;
  for (int y = 0; y < 480; ++y) pixels[y * 640 + 333] = 14;
  pixels[400 * 640 + 500] = 15;
  std::vector<const std::uint8_t*> rows;
  for (int y = 0; y < 480; ++y) rows.push_back(&pixels[y * 640]);
  std::uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = static_cast<std::uint32_t>(i);
  for (const auto& [w, h] : {std::pair{1280, 960}, {448, 336}, {490, 368}, {213, 160}, {8, 6}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h, 99);
    platform::terminal::resample(rows.data(), 640, 480, colours, w, h, 0, h, out.data(), w);
    auto at = [&](int x, int y) { return out[static_cast<std::size_t>(y) * w + x]; };
    if (w >= 640) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(at(x, y), pixels[y * 480 / h * 640 + x * 640 / w]);
      continue;
    }
    // Each line unbroken in one row or column of the smaller picture; the dot kept.
    int line_row = -1, line_column = -1, dots = 0;
    for (int y = 0; y < h; ++y) {
      int n = 0;
      for (int x = 0; x < w; ++x) n += at(x, y) == 2;
      if (n >= w - 1) line_row = y;
    }
    for (int x = 0; x < w; ++x) {
      int n = 0;
      for (int y = 0; y < h; ++y) n += at(x, y) == 14;
      if (n >= h - 1) line_column = x;
      for (int y = 0; y < h; ++y) dots += at(x, y) == 15;
    }
    EXPECT_GE(line_row, 0);
    EXPECT_GE(line_column, 0);
    EXPECT_EQ(dots, 1);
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
    painter.set_zoom(false);  // the zoomed part moving to the key is TerminalZoom's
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
  painter.set_zoom(false);  // every band of the picture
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
      const int scale = l.width / 640;
      const int px = (left + x) / scale, py = (top + y) / scale;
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
    ASSERT_EQ(whole.image.height, l.rows * l.cell_height);  // whole cells, whole bands
    EXPECT_EQ(wrong_pixels(whole, pic, l), 0);
    for (int y = 201; y < 215; ++y)  // a change across a cell boundary
      for (int x = 300; x < 309; ++x) pic.set(x, y, (x + y) % 2 ? 15 : 4);
    const Decoded key = decode_sixel(paint(painter, pic));
    ASSERT_GT(key.image.width, 0);
    EXPECT_LT(key.image.width * key.image.height * 20, whole.image.width * whole.image.height);
    EXPECT_EQ(key.image.width % l.cell_width, 0);
    EXPECT_EQ(key.image.height % l.cell_height, 0);
    EXPECT_EQ(wrong_pixels(key, pic, l), 0);
  }
}

// A screen of text: 30 rows of 80 stroke glyphs in two colours, as ZHAP leaves it.
struct TextScreen : Picture {
  TextScreen() {
    std::fill(pixels.begin(), pixels.end(), 0);
    for (int row = 0; row < 30; ++row)
      for (int column = 0; column < 80; ++column)
        glyph(column, row, (row + column) % 7 ? 2 : 14, (row * 80 + column) % 5);
  }
  void glyph(int column, int row, int colour, int shape) {
    const int x = column * 8, y = row * 16 + 2;
    for (int i = 0; i < 7; ++i) set(x + i, y, colour);  // head bar
    for (int i = 0; i < 12; ++i) set(x + 2 + shape, y + i, colour);
    for (int i = 0; i < 5; ++i) set(x + i, y + 6 + i, colour);
  }
};

// Every cursor position "ESC [ row ; column H" in `out`, counted from 1.
std::vector<std::pair<int, int>> cursor_moves(const std::string& out) {
  std::vector<std::pair<int, int>> moves;
  for (std::size_t at = out.find("\033["); at != std::string::npos; at = out.find("\033[", at + 1)) {
    int row, column, used = 0;
    if (std::sscanf(out.c_str() + at, "\033[%d;%dH%n", &row, &column, &used) == 2 && used > 0)
      moves.emplace_back(row, column);
  }
  return moves;
}

TEST(TerminalPainter, EveryModeAtEverySize) {
  // Small terminals (xterm's default 80x24 among them), huge ones, with and without a pixel
  // size (8x16 cells are taken then), and pixel sizes of 6x13 cells and of 65535 pixels.
  const std::pair<int, int> cells[] = {{80, 24}, {100, 30}, {120, 46}, {1, 1}, {10000, 10000}};
  for (const Mode mode : {Mode::sixel, Mode::kitty, Mode::symbols})
    for (const auto& [columns, rows] : cells)
      for (const int pixels : {0, 1, 2}) {
        const TermSize size =
            pixels == 0   ? TermSize{columns, rows, 0, 0}
            : pixels == 1 ? TermSize{columns, rows, std::min(65535, columns * 6), std::min(65535, rows * 13)}
                          : TermSize{columns, rows, 65535, 65535};
        SCOPED_TRACE(std::string(platform::terminal::mode_name(mode)) + " " +
                     std::to_string(columns) + "x" + std::to_string(rows) + " pixels " +
                     std::to_string(size.pixel_width) + "x" + std::to_string(size.pixel_height));
        ChafaTermInfo* info = term_info();
        Painter painter(mode, info);
        chafa_term_info_unref(info);
        painter.resize(size);
        const Layout& l = painter.layout();
        EXPECT_LE(l.column + l.columns, columns);
        EXPECT_LE(l.row + l.rows, rows);
        if (mode != Mode::symbols) {
          EXPECT_LE(l.width, 2560);
          EXPECT_LE(l.width, l.columns * l.cell_width);
          EXPECT_LE(l.height, l.rows * l.cell_height);
          EXPECT_LE(std::abs(l.width * 3 - l.height * 4), 4);  // 4:3
        }
        TextScreen pic;
        const std::string whole = paint(painter, pic);
        EXPECT_FALSE(whole.empty());
        pic.glyph(40, 12, 15, 3);
        const std::string key = paint(painter, pic);
        if (columns > 1) {
          EXPECT_FALSE(key.empty());  // one cell may show the key as before
        }
        for (const std::string* frame : {&whole, &key})
          for (const auto& [row, column] : cursor_moves(*frame)) {
            EXPECT_GE(row, 1);
            EXPECT_LE(row, rows);
            EXPECT_GE(column, 1);
            EXPECT_LE(column, columns);
          }
      }
}

TEST(TerminalZoom, SymbolsTooCoarseToReadShowAPartEnlarged) {
  struct Case {
    TermSize size;
    int zoom;  // 1: the whole picture
  };
  const Case cases[] = {
      {{320, 120, 0, 0}, 1},    {{400, 150, 0, 0}, 1}, {{10000, 10000, 0, 0}, 1},
      {{260, 90, 0, 0}, 2},     {{300, 200, 0, 0}, 2}, {{200, 61, 2000, 1220}, 3},
      {{130, 49, 0, 0}, 4},     {{120, 46, 0, 0}, 4},  {{100, 30, 0, 0}, 4},
      {{80, 24, 0, 0}, 4},      {{1, 1, 0, 0}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows));
    EXPECT_EQ(platform::terminal::symbol_zoom(platform::terminal::layout_for(Mode::symbols, c.size)),
              c.zoom);
    ChafaTermInfo* info = term_info();
    Painter painter(Mode::symbols, info);
    chafa_term_info_unref(info);
    painter.resize(c.size);
    TextScreen pic;
    paint(painter, pic);
    const Painter::Window& w = painter.window();
    EXPECT_EQ(std::tie(w.x, w.y, w.width, w.height), std::make_tuple(0, 0, 640 / c.zoom, 480 / c.zoom));
    painter.set_zoom(false);  // the whole screen again
    paint(painter, pic);
    EXPECT_EQ(std::tie(painter.window().width, painter.window().height), std::make_tuple(640, 480));
  }
  // Images are never zoomed: they show every pixel.
  ChafaTermInfo* info = term_info();
  Painter kitty(Mode::kitty, info);
  chafa_term_info_unref(info);
  kitty.resize({80, 24, 0, 0});
  EXPECT_EQ(kitty.zoom(), 1);
}

TEST(TerminalZoom, TheShownPartFollowsTheDrawing) {
  using platform::terminal::follow;
  // position, window, size, changed [from, to) -> position
  const int cases[][6] = {
      {0, 320, 640, 100, 108, 0},      // inside: stays
      {0, 320, 640, 400, 408, 244},    // outside: centred on it
      {244, 320, 640, 630, 640, 320},  // near the end: as far as the picture goes
      {320, 320, 640, 0, 8, 0},        // back at the start of a line
      {100, 320, 640, 0, 640, 100},    // larger than the part and over it: stays
      {0, 160, 480, 300, 480, 310},    // larger, elsewhere: centred, within the picture
      {50, 320, 640, 0, 0, 50},        // nothing changed
      {900, 320, 640, 0, 0, 320},      // a picture that shrank: within it again
      {0, 700, 640, 10, 20, 0},        // a part wider than the picture
  };
  for (const auto& c : cases)
    EXPECT_EQ(follow(c[0], c[1], c[2], c[3], c[4]), c[5])
        << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << "-" << c[4];

  // Typing in the lower right of a screen shown in 130x49 cells brings the part there, and
  // the zoomed frame shows what was typed and writes only within the terminal.
  ChafaTermInfo* info = term_info();
  Painter painter(Mode::symbols, info);
  chafa_term_info_unref(info);
  painter.resize({130, 49, 0, 0});
  ASSERT_EQ(painter.zoom(), 4);
  TextScreen pic;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pic.set(x, y, 0);
  paint(painter, pic);
  pic.glyph(70, 27, 15, 1);  // pixels 560-566 x 434-445
  const std::string key = paint(painter, pic);
  const Painter::Window w = painter.window();
  EXPECT_EQ(std::tie(w.x, w.y, w.width, w.height), std::make_tuple(480, 360, 160, 120));
  EXPECT_NE(key.find("38;2;255;255;255"), std::string::npos);  // the white glyph
  for (const auto& [row, column] : cursor_moves(key)) {
    EXPECT_GE(row, 1);
    EXPECT_LE(row, 49);
    EXPECT_GE(column, 1);
    EXPECT_LE(column, 130);
  }
  // A small change within the part sends only its rows and leaves the part where it is.
  pic.glyph(69, 27, 15, 2);
  const std::string next = paint(painter, pic);
  EXPECT_EQ(std::make_tuple(painter.window().x, painter.window().y), std::make_tuple(480, 360));
  EXPECT_GE(cursor_moves(next).size(), 1u);
  EXPECT_LE(cursor_moves(next).size(), 6u);
  // Back at the start of the screen: the part goes there.
  pic.glyph(0, 1, 15, 0);
  paint(painter, pic);
  EXPECT_EQ(std::tie(painter.window().x, painter.window().y), std::make_tuple(0, 0));
}

// The images of a kitty frame, each decoded: zlib inside base64 (o=z) of RGB (f=24).
struct KittyImage {
  int width = 0, height = 0, columns = 0, rows = 0, id = 0, z = 0;
  int cursor_row = 0, cursor_column = 0;
  std::vector<std::uint8_t> rgb;
};
std::vector<KittyImage> kitty_images(const std::string& out) {
  std::vector<KittyImage> images;
  std::string payload;
  KittyImage image;
  for (std::size_t at = out.find("\033_G"); at != std::string::npos; at = out.find("\033_G", at + 1)) {
    const std::size_t semicolon = out.find(';', at), end = out.find("\033\\", at);
    if (end == std::string::npos) break;
    const std::string control = out.substr(at + 3, std::min(semicolon, end) - at - 3);
    if (control.rfind("a=T", 0) == 0) {
      image = {};
      payload.clear();
      EXPECT_NE(control.find(",f=24,o=z,"), std::string::npos) << control;
      EXPECT_NE(control.find(",C=1,q=2,"), std::string::npos) << control;
      std::sscanf(control.c_str() + control.find("s="), "s=%d,v=%d,c=%d,r=%d,i=%d,p=1,z=%d",
                  &image.width, &image.height, &image.columns, &image.rows, &image.id, &image.z);
      const std::size_t move = out.rfind("\033[", at);
      std::sscanf(out.c_str() + move, "\033[%d;%dH", &image.cursor_row, &image.cursor_column);
    }
    if (semicolon < end) payload += out.substr(semicolon + 1, end - semicolon - 1);
    if (control.find("m=0") != std::string::npos) {
      gsize size = 0;
      guchar* compressed = g_base64_decode(payload.c_str(), &size);
      image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
      uLongf got = image.rgb.size();
      EXPECT_EQ(uncompress(image.rgb.data(), &got, compressed, size), Z_OK);
      EXPECT_EQ(got, image.rgb.size());
      g_free(compressed);
      images.push_back(image);
    }
  }
  return images;
}

// Pixels of `image` that do not show the picture at the layout's whole-number scale.
long wrong_kitty_pixels(const KittyImage& image, const Picture& pic, const Layout& l) {
  const int scale = l.width / 640;
  const int left = (image.cursor_column - 1 - l.column) * l.cell_width,
            top = (image.cursor_row - 1 - l.row) * l.cell_height;
  long wrong = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const int px = (left + x) / scale, py = (top + y) / scale;
      const platform::Rgb want =
          px < 640 && py < 480 ? platform::palette[pic.pixels[py * 640 + px]] : platform::Rgb{0, 0, 0};
      const std::uint8_t* got = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
      wrong += got[0] != want.r || got[1] != want.g || got[2] != want.b;
    }
  return wrong;
}

TEST(TerminalPainter, KittyFramesAreCompressedAndSmall) {
  ChafaTermInfo* info = term_info();
  Painter painter(Mode::kitty, info);
  chafa_term_info_unref(info);
  painter.resize({200, 61, 2000, 1220});  // scale 2: 1280x960
  const Layout& l = painter.layout();
  TextScreen pic;
  const std::string whole = paint(painter, pic);
  const std::vector<KittyImage> first = kitty_images(whole);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].id, 1);
  EXPECT_EQ(first[0].width, l.columns * l.cell_width);  // exactly the cells' pixels
  EXPECT_EQ(first[0].height, l.rows * l.cell_height);
  EXPECT_EQ(std::tie(first[0].columns, first[0].rows), std::tie(l.columns, l.rows));
  EXPECT_EQ(wrong_kitty_pixels(first[0], pic, l), 0);
  EXPECT_LE(whole.size(), 100'000u);
  // Each key: one small image over the cells it changed, each over the one before.
  for (int n = 0; n < 70; ++n) {
    SCOPED_TRACE(n);
    pic.glyph(10 + n, 20, n % 2 ? 15 : 12, n % 5);
    const std::string key = paint(painter, pic);
    const std::vector<KittyImage> images = kitty_images(key);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(wrong_kitty_pixels(images[0], pic, l), 0);
    EXPECT_LE(key.size(), images[0].id == 1 ? 100'000u : 2'000u);
    if (images[0].id == 1) {
      // After 64 images laid over it, the whole picture again, and those 64 freed.
      EXPECT_EQ(n, 64);
      EXPECT_NE(key.find("\033_Ga=d,d=I,i=65,q=2\033\\"), std::string::npos);
    } else {
      EXPECT_EQ(images[0].id, 2 + n % 65);
      EXPECT_EQ(images[0].z, images[0].id - 1);
    }
  }
}

// The SGR parameters of `out` and its characters outside escape sequences.
struct Sent {
  std::set<int> sgr;
  std::set<std::uint32_t> characters;  // code points
  bool other_sequences = false;        // anything but SGR and cursor moves
};
Sent sent(const std::string& out) {
  Sent s;
  for (std::size_t i = 0; i < out.size();) {
    if (out[i] == '\033') {
      std::size_t j = i + 1;
      if (j < out.size() && out[j] == '[') {
        ++j;
        while (j < out.size() && (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';')) ++j;
        const std::string params = out.substr(i + 2, j - i - 2);
        if (j < out.size() && out[j] == 'm') {
          std::size_t p = 0;
          while (p <= params.size()) {
            const std::size_t q = std::min(params.find(';', p), params.size());
            s.sgr.insert(q > p ? std::stoi(params.substr(p, q - p)) : 0);
            p = q + 1;
          }
        } else if (j >= out.size() || (out[j] != 'H' && !(out[j] == 'J' && params == "2"))) {
          s.other_sequences = true;
        }
        i = j + 1;
        continue;
      }
      s.other_sequences = true;
      ++i;
      continue;
    }
    const auto c = static_cast<unsigned char>(out[i]);
    int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? c : c & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < out.size(); ++k)
      code = code << 6 | (static_cast<unsigned char>(out[i + k]) & 0x3F);
    s.characters.insert(code);
    i += static_cast<std::size_t>(length);
  }
  return s;
}

TEST(TerminalPainter, TheLinuxConsoleAndAVT100GetOnlyWhatTheyShow) {
  const struct {
    const char* term;
    Capabilities caps;
    std::set<int> sgr;                // every SGR parameter it may be sent
    std::set<std::uint32_t> allowed;  // every character beyond ASCII
    bool ascii_letters;               // symbols may be letters and signs
  } cases[] = {
      // 8 colours (terminfo says so of the Linux console), code page 437's blocks.
      {"linux", {Colours::ansi8, Glyphs::cp437},
       {0, 30, 31, 32, 33, 34, 35, 36, 37, 40, 41, 42, 43, 44, 45, 46, 47},
       {0x2580, 0x2584, 0x2588, 0x258C, 0x2590, 0x2591, 0x2592, 0x2593}, false},
      // No colours, ASCII: reverse video at most.
      {"vt100", {Colours::none, Glyphs::ascii}, {0, 7, 27}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    const char* env[] = {nullptr, nullptr};
    const std::string term = std::string("TERM=") + c.term;
    env[0] = term.c_str();
    ChafaTermDb* db = chafa_term_db_get_default();
    ChafaTermInfo* info = chafa_term_db_detect(db, const_cast<gchar**>(env));
    ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(db);
    chafa_term_info_supplement(info, fallback);  // as the backend does
    chafa_term_info_unref(fallback);
    Painter painter(Mode::symbols, info, c.caps);
    chafa_term_info_unref(info);
    painter.resize({80, 25, 0, 0});
    Picture bands;  // every colour
    std::string out = paint(painter, bands);
    TextScreen text;
    out += paint(painter, text);
    text.glyph(40, 12, 15, 3);
    out += paint(painter, text);
    const Sent got = sent(out);
    EXPECT_FALSE(got.other_sequences);
    for (const int p : got.sgr) EXPECT_TRUE(c.sgr.count(p)) << "SGR " << p;
    std::set<std::uint32_t> symbols;
    for (const std::uint32_t ch : got.characters) {
      if (ch >= 0x80) EXPECT_TRUE(c.allowed.count(ch)) << std::hex << ch;
      else EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "control " << ch;
      if (ch > 0x20) symbols.insert(ch);
    }
    EXPECT_GE(symbols.size(), 3u);  // more than a space and a full block
    if (c.ascii_letters) {
      EXPECT_TRUE(std::all_of(symbols.begin(), symbols.end(), [](auto ch) { return ch < 0x7F; }));
    }
  }
}

}  // namespace
