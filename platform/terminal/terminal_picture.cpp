#include "platform/terminal/terminal_picture.h"

#include "platform/terminal/terminal_libraries.h"

#include <glib.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/bgi/palette.h"
#include "platform/terminal/terminal_colours.h"

namespace platform::terminal {

namespace {

constexpr int shown_width = 640;  // every mode in the shape of 640x480
constexpr int shown_height = 480;
constexpr int kitty_partials_before_whole = 64;  // images laid over one another, then one whole
constexpr int whole_above_percent = 50;          // a change this large is sent as a whole frame
constexpr std::size_t kitty_chunk = 4096;        // base64 bytes of one kitty escape at most
constexpr int symbol_pixels = 8;                 // chafa's pixels across and down a cell

std::uint32_t rgba(const Rgb& c) {
  const std::uint8_t bytes[4] = {c.r, c.g, c.b, 0xFF};
  std::uint32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

// The colour of `present` (a mask of palette indices) nearest to a packed 0xRRGGBB.
int nearest_colour(std::uint32_t packed, unsigned present) {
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
  return best;
}

std::uint32_t packed_rgb(int colour) {
  const Rgb& c = palette[colour & 15];
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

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

long ceil_div(long a, long b) { return (a + b - 1) / b; }
int round_up(int a, int step) { return static_cast<int>(ceil_div(a, step) * step); }


// The pixels [first, end) of an axis of `out` pixels that show any of the source pixels
// [from, to) of `in` (resample's mapping, with one pixel to spare either side).
void touched(long from, long to, long in, long out, int& first, int& end) {
  first = static_cast<int>(std::max(0L, from * out / in - 1));
  end = static_cast<int>(std::min(out, ceil_div(to * out, in) + 1));
}

}  // namespace

void resample(const std::uint8_t* const* rows, int width, int height,
              const std::uint32_t (&colours)[16], int out_width, int out_height, int top,
              int bottom, std::uint32_t* out, int stride) {
  if (width <= 0 || height <= 0 || out_width <= 0 || out_height <= 0) return;
  top = std::max(0, top);
  bottom = std::min(bottom, out_height);
  // Output column x shows the source columns [span[x], span_end[x]).
  static thread_local std::vector<int> span, span_end;
  static thread_local std::vector<std::uint32_t> line;
  span.resize(static_cast<std::size_t>(out_width));
  span_end.resize(static_cast<std::size_t>(out_width));
  line.resize(static_cast<std::size_t>(out_width));
  for (int x = 0; x < out_width; ++x) {
    span[x] = static_cast<int>(static_cast<long>(x) * width / out_width);
    span_end[x] = std::max(span[x] + 1,
                           static_cast<int>(static_cast<long>(x + 1) * width / out_width));
  }
  int line_row = -1;  // the source row `line` holds, widened
  for (int y = top; y < bottom; ++y) {
    const int sy = static_cast<int>(static_cast<long>(y) * height / out_height);
    const int sy_end =
        std::max(sy + 1, static_cast<int>(static_cast<long>(y + 1) * height / out_height));
    if (sy_end == sy + 1 && out_width >= width) {
      if (line_row != sy) {
        const std::uint8_t* src = rows[sy];
        for (int x = 0; x < out_width; ++x) line[x] = colours[src[span[x]] & 15];
        line_row = sy;
      }
    } else {
      line_row = -1;
      for (int x = 0; x < out_width; ++x) {
        int count[16] = {};
        for (int r = sy; r < sy_end; ++r) {
          const std::uint8_t* src = rows[r];
          for (int c = span[x]; c < span_end[x]; ++c) ++count[src[c] & 15];
        }
        int ink = 0;
        for (int c = 1; c < 16; ++c)
          if (count[c] > count[ink] || (ink == 0 && count[c] > 0)) ink = c;
        line[x] = colours[ink];
      }
    }
    std::memcpy(out + static_cast<std::size_t>(y - top) * stride, line.data(),
                static_cast<std::size_t>(out_width) * sizeof(std::uint32_t));
  }
}

Painter::Painter(Mode mode, ChafaTermInfo* info, Capabilities caps)
    : mode_(mode), info_(info), caps_(caps) {
  require_terminal_libraries();
  chafa_term_info_ref(info_);
  for (int i = 0; i < 16; ++i) feed_[i] = rgba(palette[i]);
  if (mode_ == Mode::sixel) calibrate_sixel();
  if (mode_ == Mode::symbols) {
    symbols_ = chafa_symbol_map_new();
    switch (caps_.glyphs) {
      case Glyphs::blocks:
        chafa_symbol_map_add_by_tags(symbols_, static_cast<ChafaSymbolTags>(
                                                   CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
        break;
      case Glyphs::cp437:
        // ▀ ▄ █ ▌ ▐ ░ ▒ ▓ and the space: the blocks of code page 437.
        for (const gunichar c : {0x20u, 0x2580u, 0x2584u, 0x2588u, 0x258Cu, 0x2590u})
          chafa_symbol_map_add_by_range(symbols_, c, c);
        chafa_symbol_map_add_by_range(symbols_, 0x2591, 0x2593);
        break;
      case Glyphs::ascii:
        chafa_symbol_map_add_by_tags(symbols_, static_cast<ChafaSymbolTags>(
                                                   CHAFA_SYMBOL_TAG_ASCII | CHAFA_SYMBOL_TAG_SPACE));
        break;
    }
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
  const std::vector<std::uint32_t> black(8 * 6, rgba({0, 0, 0}));
  std::string probe;
  calibrating_ = true;
  encode_sixel(black.data(), 8, 6, 8 * 4, probe);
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

void Painter::set_zoom(bool on) {
  if (on == zoom_on_) return;
  zoom_on_ = on;
  resize(size_);
}

void Painter::resize(const TermSize& size) {
  size_ = size;
  layout_ = layout_for(mode_, size);
  zoom_ = mode_ == Mode::symbols ? symbol_zoom(layout_) : 1;
  seen_.clear();
  window_ = {};
  cleared_ = false;
  last_.clear();
  rgba_.clear();
  symbol_rows_.clear();
}

void Painter::paint(const std::uint8_t* const* rows, int width, int height, std::string& out) {
  if (width <= 0 || height <= 0) return;
  if (zoom() <= 1) {
    window_ = {0, 0, width, height};
    paint_shown(rows, width, height, out);
    return;
  }
  // The part shown follows the pixels that changed since the last frame: where the shell
  // draws, its cursor and what it types, with no help from the shell.
  const int z = zoom();
  const int ww = std::max(1, width / z), wh = std::max(1, height / z);
  const bool first = seen_.empty() || width != seen_width_ || height != seen_height_ ||
                     window_.width != ww || window_.height != wh;
  int x0 = width, y0 = height, x1 = 0, y1 = 0;
  if (first) {
    window_ = {0, 0, ww, wh};  // the top left, where a cleared screen is written first
  } else {
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* now = rows[y];
      const std::uint8_t* was = &seen_[static_cast<std::size_t>(y) * width];
      if (std::memcmp(now, was, static_cast<std::size_t>(width)) == 0) continue;
      int a = 0, b = width;
      while (now[a] == was[a]) ++a;
      while (now[b - 1] == was[b - 1]) --b;
      x0 = std::min(x0, a);
      x1 = std::max(x1, b);
      y0 = std::min(y0, y);
      y1 = y + 1;
    }
    window_.x = follow(window_.x, ww, width, x0, x1);
    window_.y = follow(window_.y, wh, height, y0, y1);
  }
  seen_.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    std::memcpy(&seen_[static_cast<std::size_t>(y) * width], rows[y],
                static_cast<std::size_t>(width));
  seen_width_ = width;
  seen_height_ = height;
  window_rows_.resize(static_cast<std::size_t>(wh));
  for (int y = 0; y < wh; ++y)
    window_rows_[static_cast<std::size_t>(y)] = seen_.data() +
        static_cast<std::size_t>(window_.y + y) * width + window_.x;
  paint_shown(window_rows_.data(), ww, wh, out);
}

void Painter::paint_shown(const std::uint8_t* const* rows, int width, int height,
                          std::string& out) {  bool whole = last_.empty() || width != last_width_ || height != last_height_;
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
    // Black bars around the picture, as in the window (a terminal without colours clears to
    // its own background).
    out += mode_ == Mode::symbols && caps_.colours == Colours::none ? "\033[0m\033[2J"
                                                                    : "\033[0;40m\033[2J\033[0m";
    if (mode_ == Mode::kitty) {
      out += "\033_Ga=d,d=A,q=2\033\\";
      kitty_partials_ = 0;
    }
    cleared_ = true;
  }
  if (mode_ == Mode::symbols) paint_symbols(rows, width, height, whole, x0, y0, x1, y1, out);
  else paint_image(rows, width, height, whole, x0, y0, x1, y1, out);
}

void Painter::encode_sixel(const std::uint32_t* pixels, int width, int height, int stride,
                           std::string& out) {
  use_threads(static_cast<long>(width) * height);
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
  chafa_canvas_config_set_canvas_mode(config, fixed_sixel_palette_ || calibrating_
                                                  ? CHAFA_CANVAS_MODE_INDEXED_16
                                                  : CHAFA_CANVAS_MODE_TRUECOLOR);
  // One cell of exactly the image's pixels: nothing is scaled.
  chafa_canvas_config_set_geometry(config, 1, 1);
  chafa_canvas_config_set_cell_geometry(config, width, height);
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

// A kitty image (`stride` pixels a row) from RGB bytes compressed with zlib (o=z), placed at the cursor over
// `columns` x `rows` cells without moving it; `image` is its id (sending the same id again
// replaces it), `z` its place in the stack. q=2: the terminal answers nothing, so no reply
// lands among the keys.
void Painter::encode_kitty(const std::uint32_t* pixels, int width, int height, int stride,
                           int columns, int rows, int image, int z, std::string& out) {
  const std::size_t raw = static_cast<std::size_t>(width) * height * 3;
  packed_.resize(raw + compressBound(static_cast<uLong>(raw)));
  unsigned char* rgb = packed_.data();
  for (int y = 0; y < height; ++y) {
    const auto* src = reinterpret_cast<const unsigned char*>(pixels + static_cast<std::size_t>(y) * stride);
    unsigned char* dst = rgb + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  unsigned char* compressed = rgb + raw;
  uLongf size = static_cast<uLongf>(packed_.size() - raw);
  // Level 6 makes a whole frame a fifth smaller than level 1, for twice the time.
  if (compress2(compressed, &size, rgb, static_cast<uLong>(raw), 6) != Z_OK) return;
  gchar* base64 = g_base64_encode(compressed, size);
  const std::string_view payload(base64);
  char control[160];
  std::snprintf(control, sizeof control,
                "a=T,f=24,o=z,s=%d,v=%d,c=%d,r=%d,i=%d,p=1,z=%d,C=1,q=2", width, height,
                columns, rows, image, z);
  for (std::size_t at = 0; at < payload.size() || at == 0; at += kitty_chunk) {
    const bool more = at + kitty_chunk < payload.size();
    out += "\033_G";
    if (at == 0) out += control, out += ',';
    out += more ? "m=1;" : "m=0;";
    out.append(payload.substr(at, kitty_chunk));
    out += "\033\\";
  }
  g_free(base64);
}

void Painter::paint_image(const std::uint8_t* const* rows, int width, int height, bool whole,
                          int x0, int y0, int x1, int y1, std::string& out) {
  const Layout& l = layout_;
  const bool sixel = mode_ == Mode::sixel;
  const int cells_height = l.rows * l.cell_height;
  // Exactly the cells' pixels: a sixel image whose cells are not whole bands has its last
  // band cut short, so that it never reaches into the row below (the terminal's last).
  const int image_width = l.columns * l.cell_width, image_height = cells_height;
  // Kept from frame to frame: only the rows that changed are resampled again.
  if (rgba_.size() != static_cast<std::size_t>(image_width) * image_height)
    rgba_.assign(static_cast<std::size_t>(image_width) * image_height, rgba({0, 0, 0}));
  if (mode_ == Mode::kitty && !whole && kitty_partials_ >= kitty_partials_before_whole)
    whole = true;
  // The cells [cx0, cx1) x [cy0, cy1) are sent; the picture's rows [top, bottom) changed.
  int cx0 = 0, cy0 = 0, cx1 = l.columns, cy1 = l.rows;
  int top = 0, bottom = l.height, left = 0, right = l.width;
  if (!whole) {
    touched(y0, y1, height, l.height, top, bottom);
    touched(x0, x1, width, l.width, left, right);
    cx0 = left / l.cell_width;
    cx1 = static_cast<int>(std::min<long>(l.columns, ceil_div(right, l.cell_width)));
    cy0 = top / l.cell_height;
    cy1 = static_cast<int>(std::min<long>(l.rows, ceil_div(bottom, l.cell_height)));
    if (sixel) {
      // Whole bands over whole cells, so that the image covers every cell it touches.
      const int step = sixel_row_step(l.cell_height);
      cy0 = cy0 / step * step;
      cy1 = std::min(l.rows, round_up(cy1, step));
    }
    if (cx1 <= cx0 || cy1 <= cy0) return;
  }
  resample(rows, width, height, feed_, l.width, l.height, top, std::min(bottom, cells_height),
           rgba_.data() + static_cast<std::size_t>(top) * image_width, image_width);
  move_to(l.column + cx0, l.row + cy0, out);
  const std::uint32_t* first =
      rgba_.data() + static_cast<std::size_t>(cy0) * l.cell_height * image_width +
      static_cast<std::size_t>(cx0) * l.cell_width;
  const int region_width = (cx1 - cx0) * l.cell_width, region_height = (cy1 - cy0) * l.cell_height;
  if (sixel) {
    const int band_height = std::min(round_up(region_height, 6),
                                     image_height - cy0 * l.cell_height);
    encode_sixel(first, region_width, band_height, image_width * 4, out);
    return;
  }
  if (whole) {
    // The whole picture replaces image 1; the images laid over it go.
    encode_kitty(first, region_width, region_height, image_width, cx1 - cx0, cy1 - cy0, 1, 0, out);
    char remove[48];
    for (int i = 0; i < kitty_partials_; ++i) {
      std::snprintf(remove, sizeof remove, "\033_Ga=d,d=I,i=%d,q=2\033\\", 2 + i);
      out += remove;
    }
    kitty_partials_ = 0;
    return;
  }
  ++kitty_partials_;
  encode_kitty(first, region_width, region_height, image_width, cx1 - cx0, cy1 - cy0,
               1 + kitty_partials_, kitty_partials_, out);
}

ChafaCanvasMode Painter::symbol_canvas_mode() const {
  switch (caps_.colours) {
    case Colours::direct: return CHAFA_CANVAS_MODE_TRUECOLOR;
    case Colours::xterm256: return CHAFA_CANVAS_MODE_INDEXED_240;
    case Colours::ansi16: return CHAFA_CANVAS_MODE_INDEXED_16;
    case Colours::ansi8: return CHAFA_CANVAS_MODE_INDEXED_8;
    case Colours::none: return CHAFA_CANVAS_MODE_FGBG_BGFG;
  }
  return CHAFA_CANVAS_MODE_TRUECOLOR;
}

void Painter::paint_symbols(const std::uint8_t* const* rows, int width, int height, bool whole,
                            int x0, int y0, int x1, int y1, std::string& out) {
  const Layout& l = layout_;
  // Shown row dy (of 480) lies in cell row dy * rows / 480. Only the cells that show a
  // changed source pixel are made again: rows [r0, r1), from the shown rows [top, bottom),
  // and columns [c0, c1), so that a key costs chafa a few cells, not whole rows of them.
  int r0 = 0, r1 = l.rows, c0 = 0, c1 = l.columns;
  if (!whole) {
    const long first = (static_cast<long>(y0) * shown_height + height - 1) / height;
    const long last = (static_cast<long>(y1) * shown_height + height - 1) / height - 1;
    r0 = static_cast<int>(first * l.rows / shown_height);
    r1 = std::min(l.rows, static_cast<int>(last * l.rows / shown_height) + 1);
    // Columns as resample maps them, one picture pixel to spare either side.
    int left, right;
    touched(x0, x1, width, static_cast<long>(l.columns) * symbol_pixels, left, right);
    c0 = left / symbol_pixels;
    c1 = std::min(l.columns, static_cast<int>(ceil_div(right, symbol_pixels)));
  }
  const int top = static_cast<int>(ceil_div(static_cast<long>(r0) * shown_height, l.rows));
  const int bottom = std::min<int>(shown_height, static_cast<int>(ceil_div(static_cast<long>(r1) * shown_height, l.rows)));
  if (bottom <= top || r1 <= r0 || c1 <= c0) return;
  // chafa looks at 8x8 pixels of each cell; the picture is made that size here, keeping its
  // thin lines, since chafa's own scaling would average them away into the black.
  const int picture_width = l.columns * symbol_pixels, picture_height = l.rows * symbol_pixels;
  if (rgba_.size() != static_cast<std::size_t>(picture_width) * picture_height)
    rgba_.assign(static_cast<std::size_t>(picture_width) * picture_height, rgba({0, 0, 0}));
  resample(rows, width, height, feed_, picture_width, picture_height, r0 * symbol_pixels,
           r1 * symbol_pixels,
           rgba_.data() + static_cast<std::size_t>(r0) * symbol_pixels * picture_width,
           picture_width);

  const int band = r1 - r0, band_columns = c1 - c0;
  use_threads(static_cast<long>(band_columns) * symbol_pixels * band * symbol_pixels);
  // The symbols are chosen in 24-bit colour, from the screen's own colours; a terminal with
  // fewer colours gets the same symbols in its nearest ones.
  auto new_canvas = [&](ChafaCanvasMode mode) {
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_canvas_mode(config, mode);
    chafa_canvas_config_set_geometry(config, band_columns, band);
    chafa_canvas_config_set_symbol_map(config, symbols_);
    chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    return canvas;
  };
  ChafaCanvas* chosen = new_canvas(CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_draw_all_pixels(
      chosen, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
      reinterpret_cast<const guint8*>(rgba_.data() + static_cast<std::size_t>(r0) * symbol_pixels * picture_width +
                                      static_cast<std::size_t>(c0) * symbol_pixels),
      band_columns * symbol_pixels, band * symbol_pixels, picture_width * 4);
  const ChafaCanvasMode canvas_mode = symbol_canvas_mode();
  ChafaCanvas* canvas = chosen;
  if (canvas_mode != CHAFA_CANVAS_MODE_TRUECOLOR) {
    canvas = new_canvas(canvas_mode);
    // A canvas prints only once it has been drawn; one black pixel, every cell set below.
    const std::uint32_t black = rgba({0, 0, 0});
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                                 reinterpret_cast<const guint8*>(&black), 1, 1, 4);
  }
  // chafa mixes a cell's colours from the pixels it covers; each is then moved to the
  // nearest of the colours those pixels have, so the terminal shows only the screen's own
  // colours (or the nearest it has), and only where the screen has them.
  std::vector<unsigned>& present = cell_colours_;
  present.assign(static_cast<std::size_t>(band_columns) * band, 0);
  const int dx0 = static_cast<int>(ceil_div(static_cast<long>(c0) * shown_width, l.columns));
  const int dx1 = std::min<int>(shown_width, static_cast<int>(ceil_div(static_cast<long>(c1) * shown_width, l.columns)));
  for (int dy = top; dy < bottom; ++dy) {
    const std::uint8_t* src = rows[static_cast<long>(dy) * height / shown_height];
    const int cell_row =
        std::min(band - 1, static_cast<int>(static_cast<long>(dy) * l.rows / shown_height) - r0);
    unsigned* line = &present[static_cast<std::size_t>(cell_row) * band_columns];
    for (int dx = dx0; dx < dx1; ++dx) {
      const int cell = std::min(band_columns - 1, static_cast<int>(static_cast<long>(dx) * l.columns / shown_width) - c0);
      line[cell] |= 1u << (src[static_cast<long>(dx) * width / shown_width] & 15);
    }
  }
  int pen[16];
  for (int i = 0; i < 16; ++i) {
    switch (canvas_mode) {
      case CHAFA_CANVAS_MODE_INDEXED_240: pen[i] = xterm240_pen(palette[i]); break;
      case CHAFA_CANVAS_MODE_INDEXED_16: pen[i] = ansi_slot[i]; break;
      case CHAFA_CANVAS_MODE_INDEXED_8: pen[i] = ansi8_slot[i]; break;
      default: pen[i] = static_cast<int>(packed_rgb(i)); break;
    }
  }
  for (int y = 0; y < band; ++y) {
    for (int x = 0; x < band_columns; ++x) {
      const unsigned mask = present[static_cast<std::size_t>(y) * band_columns + x];
      gint fg, bg;
      chafa_canvas_get_raw_colors_at(chosen, x, y, &fg, &bg);
      const int f = nearest_colour(static_cast<std::uint32_t>(fg), mask),
                b = nearest_colour(static_cast<std::uint32_t>(bg), mask);
      if (canvas != chosen) chafa_canvas_set_char_at(canvas, x, y, chafa_canvas_get_char_at(chosen, x, y));
      if (canvas_mode == CHAFA_CANVAS_MODE_FGBG_BGFG) {
        // Lit on black, or black on lit (reverse video); all lit or all black is a space.
        const bool lit_fg = f != 0, lit_bg = b != 0;
        if (lit_fg == lit_bg) chafa_canvas_set_char_at(canvas, x, y, ' ');
        chafa_canvas_set_raw_colors_at(canvas, x, y, lit_fg && !lit_bg ? 0 : -1,
                                       lit_bg && !lit_fg ? 0 : (lit_fg && lit_bg ? 0 : -1));
      } else {
        chafa_canvas_set_raw_colors_at(canvas, x, y, pen[f], pen[b]);
      }
    }
  }
  if (canvas != chosen) chafa_canvas_unref(chosen);
  GString* text = chafa_canvas_print(canvas, info_);
  const std::string_view printed(text->str, text->len);
  // Each row of the print stands alone (it sets its colours and resets them at its end), so
  // a row that prints as before is left as it is on the screen. A part of a row is sent as
  // it is, and what the row printed as whole is then no longer known.
  const bool whole_rows = c0 == 0 && c1 == l.columns;
  if (whole || symbol_rows_.size() != static_cast<std::size_t>(l.rows))
    symbol_rows_.assign(static_cast<std::size_t>(l.rows), std::string());
  std::size_t start = 0;
  for (int y = r0; y < r1 && start <= printed.size(); ++y) {
    std::size_t end = printed.find('\n', start);
    if (end == std::string_view::npos) end = printed.size();
    const std::string_view row = printed.substr(start, end - start);
    start = end + 1;
    std::string& was = symbol_rows_[static_cast<std::size_t>(y)];
    if (whole_rows) {
      if (!whole && row == was) continue;
      was.assign(row);
    } else {
      was.clear();
    }
    move_to(l.column + c0, l.row + y, out);
    out += "\033[0m";
    out.append(row);
  }
  g_string_free(text, TRUE);
  chafa_canvas_unref(canvas);
}

}  // namespace platform::terminal
