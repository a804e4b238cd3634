#include "platform/terminal/terminal_picture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/bgi/palette.h"
#include "platform/backend/scaled_picture.h"

namespace platform::terminal {

namespace {

constexpr int kitty_partials_before_whole = 64;  // images laid over one another, then one whole
constexpr int whole_above_percent = 50;          // a change this large is sent as a whole frame

std::uint32_t rgba(const Rgb& c) {
  const std::uint8_t bytes[4] = {c.r, c.g, c.b, 0xFF};
  std::uint32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

// The colour of `present` (a mask of palette indices) nearest to a packed 0xRRGGBB.
std::uint32_t nearest_colour(std::uint32_t packed, unsigned present) {
  const int r = static_cast<int>(packed >> 16 & 0xFF), g = static_cast<int>(packed >> 8 & 0xFF),
            b = static_cast<int>(packed & 0xFF);
  if (present == 0) present = 0xFFFF;
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    if (!(present >> i & 1)) continue;
    const long dr = r - palette[i].r, dg = g - palette[i].g, db = b - palette[i].b;
    const long d = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return static_cast<std::uint32_t>(palette[best].r) << 16 |
         static_cast<std::uint32_t>(palette[best].g) << 8 | palette[best].b;
}

// The ANSI colour slot (black, red, green, yellow, blue, magenta, cyan, white, then the
// bright ones) of each EGA/VGA colour.
constexpr int ansi_slot[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The colour registers a sixel image defines at its start, "#n;2;r;g;b" in percent, with
// where each one's text is.
struct Register {
  int number;
  int r, g, b;
  std::size_t at, size;
};
std::vector<Register> sixel_registers(std::string_view sixel) {
  std::vector<Register> found;
  std::size_t p = sixel.find('#');
  while (p != std::string_view::npos && p < sixel.size()) {
    Register reg{};
    int used = 0;
    const std::string part(sixel.substr(p, 32));
    if (std::sscanf(part.c_str(), "#%d;2;%d;%d;%d%n", &reg.number, &reg.r, &reg.g, &reg.b,
                    &used) != 4)
      break;  // the first colour chosen for drawing: the definitions are over
    reg.at = p;
    reg.size = static_cast<std::size_t>(used);
    found.push_back(reg);
    p += reg.size;
  }
  return found;
}

int percent(std::uint8_t c) { return (c * 100 + 127) / 255; }

void move_to(int column, int row, std::string& out) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "\033[%d;%dH", row + 1, column + 1);
  out += buffer;
}

// chafa's threads pay for themselves on a whole picture only: a small image is done on
// this thread, a large one on a few (more only wait for each other on a busy machine).
void use_threads(long pixels) {
  static const int available = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int wanted = pixels < 100'000 ? 1 : std::min(4, available);
  if (chafa_get_n_threads() != wanted) chafa_set_n_threads(wanted);
}

int ceil_div(long a, long b) { return static_cast<int>((a + b - 1) / b); }

}  // namespace

Painter::Painter(Mode mode, ChafaTermInfo* info) : mode_(mode), info_(info) {
  chafa_term_info_ref(info_);
  for (int i = 0; i < 16; ++i) feed_[i] = rgba(palette[i]);
  if (mode_ == Mode::sixel) calibrate_sixel();
  if (mode_ == Mode::symbols) {
    symbols_ = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols_, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK |
                                                                       CHAFA_SYMBOL_TAG_SPACE));
  }
  resize(size_);
}

Painter::~Painter() {
  if (symbols_) chafa_symbol_map_unref(symbols_);
  chafa_term_info_unref(info_);
}

// chafa's own sixel palette is made for photographs: its median cut mixes the colours of a
// picture that is nearly all black (a small green prompt came out 52 % green, not 67 %). Its
// fixed 16-colour palette maps every pixel to a register exactly instead. So the picture is
// given to chafa in the colours of that palette, each screen colour as its ANSI slot, and
// the 16 registers of every image are then defined as the screen's own colours.
void Painter::calibrate_sixel() {
  // One cell of one band, black.
  const std::vector<std::uint32_t> black(static_cast<std::size_t>(layout_.cell_width) * 6,
                                         rgba({0, 0, 0}));
  std::string probe;
  calibrating_ = true;
  encode(black.data(), layout_.cell_width, 6, layout_.cell_width * 4, 1, 1, 6, probe);
  calibrating_ = false;
  const std::vector<Register> registers = sixel_registers(probe);
  if (registers.size() < 16) return;  // not the form known here: chafa's own colours then
  for (int i = 0; i < 16; ++i) {
    const Register& reg = registers[static_cast<std::size_t>(ansi_slot[i])];
    if (reg.number != ansi_slot[i]) return;
    feed_[i] = rgba({static_cast<std::uint8_t>((reg.r * 255 + 50) / 100),
                     static_cast<std::uint8_t>((reg.g * 255 + 50) / 100),
                     static_cast<std::uint8_t>((reg.b * 255 + 50) / 100)});
  }
  fixed_sixel_palette_ = true;
}

void Painter::resize(const TermSize& size) {
  size_ = size;
  layout_ = layout_for(mode_, size);
  cleared_ = false;
  last_.clear();
  symbol_rows_.clear();
}

void Painter::paint(const std::uint8_t* const* rows, int width, int height, std::string& out) {
  if (width <= 0 || height <= 0) return;
  bool whole = last_.empty() || width != last_width_ || height != last_height_;
  // The rectangle of source pixels that changed: [x0, x1) x [y0, y1).
  int x0 = width, y0 = height, x1 = 0, y1 = 0;
  if (!whole) {
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* now = rows[y];
      const std::uint8_t* was = &last_[static_cast<std::size_t>(y) * width];
      if (std::memcmp(now, was, static_cast<std::size_t>(width)) == 0) continue;
      int first = 0, end = width;
      while (now[first] == was[first]) ++first;
      while (now[end - 1] == was[end - 1]) --end;
      x0 = std::min(x0, first);
      x1 = std::max(x1, end);
      y0 = std::min(y0, y);
      y1 = y + 1;
    }
    if (y1 == 0) return;  // nothing changed
    whole = static_cast<long>(x1 - x0) * (y1 - y0) * 100 >
            static_cast<long>(width) * height * whole_above_percent;
  }
  last_.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    std::memcpy(&last_[static_cast<std::size_t>(y) * width], rows[y],
                static_cast<std::size_t>(width));
  last_width_ = width;
  last_height_ = height;

  if (!cleared_) {
    out += "\033[0;40m\033[2J\033[0m";  // black bars around the picture, as in the window
    if (mode_ == Mode::kitty) out += "\033_Ga=d,d=A\033\\";
    cleared_ = true;
  }
  if (mode_ == Mode::symbols) paint_symbols(rows, width, height, whole, y0, y1, out);
  else paint_image(rows, width, height, whole, x0, y0, x1, y1, out);
}

void Painter::encode(const std::uint32_t* pixels, int width, int height, int stride, int columns,
                     int rows, int cell_height, std::string& out) {
  use_threads(static_cast<long>(width) * height);
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_pixel_mode(
      config, mode_ == Mode::sixel ? CHAFA_PIXEL_MODE_SIXELS : CHAFA_PIXEL_MODE_KITTY);
  chafa_canvas_config_set_canvas_mode(config, mode_ == Mode::sixel && (fixed_sixel_palette_ || calibrating_)
                                                  ? CHAFA_CANVAS_MODE_INDEXED_16
                                                  : CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_geometry(config, columns, rows);
  chafa_canvas_config_set_cell_geometry(config, layout_.cell_width, cell_height);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                               reinterpret_cast<const guint8*>(pixels), width, height, stride);
  GString* text = chafa_canvas_print(canvas, info_);
  const std::string_view printed(text->str, text->len);
  if (fixed_sixel_palette_) {
    // The registers of chafa's palette become the screen's colours.
    std::size_t done = 0;
    for (const Register& reg : sixel_registers(printed)) {
      out.append(printed.substr(done, reg.at - done));
      done = reg.at + reg.size;
      int vga = 0;
      while (vga < 16 && ansi_slot[vga] != reg.number) ++vga;
      const Rgb c = vga < 16 ? palette[vga] : Rgb{0, 0, 0};
      char definition[40];
      std::snprintf(definition, sizeof definition, "#%d;2;%d;%d;%d", reg.number, percent(c.r),
                    percent(c.g), percent(c.b));
      out += definition;
    }
    out.append(printed.substr(done));
  } else {
    out.append(printed);
  }
  g_string_free(text, TRUE);
  chafa_canvas_unref(canvas);
}

void Painter::paint_image(const std::uint8_t* const* rows, int width, int height, bool whole,
                          int x0, int y0, int x1, int y1, std::string& out) {
  const Layout& l = layout_;
  // Below the cells, room for a sixel image's last band (see below).
  const int image_width = l.columns * l.cell_width, image_height = l.rows * l.cell_height + 6;
  // Kept from frame to frame: only the rows that changed are widened again.
  if (rgba_.size() != static_cast<std::size_t>(image_width) * image_height)
    rgba_.assign(static_cast<std::size_t>(image_width) * image_height, rgba({0, 0, 0}));
  const long shown = static_cast<long>(shown_height) * l.scale;  // the picture's pixel rows
  if (mode_ == Mode::kitty && !whole && ++partial_images_ > kitty_partials_before_whole)
    whole = true;
  // The cells [cx0, cx1) x [cy0, cy1) are sent, down to the terminal pixel row `bottom`.
  int cx0 = 0, cy0 = 0, cx1 = l.columns, cy1 = l.rows;
  long top = 0, bottom = shown;
  if (whole) {
    if (mode_ == Mode::kitty) {
      out += "\033_Ga=d,d=A\033\\";  // the images laid before are freed
      partial_images_ = 0;
    }
  } else {
    // Source pixels to terminal pixels (each source column `scale` wide; each source row
    // the shown rows that repeat it), then to whole cells around them.
    top = (static_cast<long>(y0) * shown + height - 1) / height;
    bottom = (static_cast<long>(y1) * shown + height - 1) / height;
    cx0 = static_cast<int>(static_cast<long>(x0) * l.scale / l.cell_width);
    cx1 = std::min(l.columns, ceil_div(static_cast<long>(x1) * l.scale, l.cell_width));
    cy0 = static_cast<int>(top / l.cell_height);
    cy1 = std::min(l.rows, ceil_div(bottom, l.cell_height));
    if (cx1 <= cx0 || cy1 <= cy0) return;  // the change is outside what the terminal shows
  }
  // The same whole-number widening as the window, into RGBA bytes: the changed rows only
  // (the placement moved up, the target cut to them).
  const Placement at = {0, static_cast<int>(-top), shown_width * l.scale,
                             static_cast<int>(shown), l.scale};
  draw_scaled(rows, width, height, feed_, at,
                   {rgba_.data() + static_cast<std::size_t>(top) * image_width, image_width * 4,
                    image_width, static_cast<int>(bottom - top)});
  move_to(l.column + cx0, l.row + cy0, out);
  const std::uint32_t* first =
      rgba_.data() + static_cast<std::size_t>(cy0) * l.cell_height * image_width +
      static_cast<std::size_t>(cx0) * l.cell_width;
  const int columns = cx1 - cx0;
  if (mode_ == Mode::kitty) {
    // kitty fits the image to the cells it is given: exactly their pixels, nothing scaled.
    encode(first, columns * l.cell_width, (cy1 - cy0) * l.cell_height, image_width * 4, columns,
           cy1 - cy0, l.cell_height, out);
    return;
  }
  // chafa makes a sixel image a whole number of 6-pixel bands high, scaling what it is
  // given to that. So it is given exactly that: the rows from the top of the cells down past
  // the change to the next multiple of 6, the last band reaching at most 5 pixels into the
  // row below, with the picture's own pixels (or the black below it). A whole picture is
  // 480 x scale rows high, a multiple of 6 already.
  const long from = static_cast<long>(cy0) * l.cell_height;
  const int band_height = static_cast<int>((bottom - from + 5) / 6 * 6);
  encode(first, columns * l.cell_width, band_height, image_width * 4, columns, 1, band_height,
         out);
}

void Painter::paint_symbols(const std::uint8_t* const* rows, int width, int height, bool whole,
                            int y0, int y1, std::string& out) {
  const Layout& l = layout_;
  // Shown row dy (of 480) lies in cell row dy * rows / 480. Only the cell rows that show a
  // changed source row are made again: [r0, r1), from the shown rows [top, bottom).
  int r0 = 0, r1 = l.rows;
  if (!whole) {
    const long first = (static_cast<long>(y0) * shown_height + height - 1) / height;
    const long last = (static_cast<long>(y1) * shown_height + height - 1) / height - 1;
    r0 = static_cast<int>(first * l.rows / shown_height);
    r1 = static_cast<int>(last * l.rows / shown_height) + 1;
  }
  const int top = ceil_div(static_cast<long>(r0) * shown_height, l.rows);
  const int bottom = std::min(shown_height, ceil_div(static_cast<long>(r1) * shown_height, l.rows));
  if (rgba_.size() != static_cast<std::size_t>(shown_width) * shown_height)
    rgba_.assign(static_cast<std::size_t>(shown_width) * shown_height, rgba({0, 0, 0}));
  draw_scaled(rows, width, height, feed_, {0, -top, shown_width, shown_height, 1},
                   {rgba_.data() + static_cast<std::size_t>(top) * shown_width, shown_width * 4,
                    shown_width, bottom - top});

  const int band = r1 - r0;
  use_threads(static_cast<long>(shown_width) * (bottom - top));
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_geometry(config, l.columns, band);
  chafa_canvas_config_set_symbol_map(config, symbols_);
  chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  chafa_canvas_draw_all_pixels(
      canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
      reinterpret_cast<const guint8*>(rgba_.data() + static_cast<std::size_t>(top) * shown_width),
      shown_width, bottom - top, shown_width * 4);
  // chafa mixes a cell's colours from the pixels it covers; each is then moved to the
  // nearest of the colours those pixels have, so the terminal shows only the screen's own
  // colours, and only where the screen has them.
  std::vector<unsigned>& present = cell_colours_;
  present.assign(static_cast<std::size_t>(l.columns) * band, 0);
  for (int dy = top; dy < bottom; ++dy) {
    const std::uint8_t* src = rows[static_cast<long>(dy) * height / shown_height];
    unsigned* line =
        &present[static_cast<std::size_t>(dy * l.rows / shown_height - r0) * l.columns];
    for (int dx = 0; dx < shown_width; ++dx)
      line[dx * l.columns / shown_width] |= 1u << (src[static_cast<long>(dx) * width / shown_width] & 15);
  }
  for (int y = 0; y < band; ++y) {
    for (int x = 0; x < l.columns; ++x) {
      const unsigned mask = present[static_cast<std::size_t>(y) * l.columns + x];
      gint fg, bg;
      chafa_canvas_get_raw_colors_at(canvas, x, y, &fg, &bg);
      chafa_canvas_set_raw_colors_at(
          canvas, x, y, static_cast<gint>(nearest_colour(static_cast<std::uint32_t>(fg), mask)),
          static_cast<gint>(nearest_colour(static_cast<std::uint32_t>(bg), mask)));
    }
  }
  GString* text = chafa_canvas_print(canvas, info_);
  const std::string_view printed(text->str, text->len);
  // Each row of the print stands alone (it sets its colours and resets them at its end), so
  // a row that prints as before is left as it is on the screen.
  if (whole || symbol_rows_.size() != static_cast<std::size_t>(l.rows))
    symbol_rows_.assign(static_cast<std::size_t>(l.rows), std::string());
  std::size_t start = 0;
  for (int y = r0; y < r1 && start <= printed.size(); ++y) {
    std::size_t end = printed.find('\n', start);
    if (end == std::string_view::npos) end = printed.size();
    const std::string_view row = printed.substr(start, end - start);
    start = end + 1;
    std::string& was = symbol_rows_[static_cast<std::size_t>(y)];
    if (!whole && row == was) continue;
    was.assign(row);
    move_to(l.column, l.row + y, out);
    out += "\033[0m";
    out.append(row);
  }
  g_string_free(text, TRUE);
  chafa_canvas_unref(canvas);
}

}  // namespace platform::terminal
