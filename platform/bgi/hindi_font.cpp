#include "platform/bgi/hindi_font.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/bgi/font_libraries.h"
#include "platform/bgi/kept_runs.h"
#include "platform/bgi/palette.h"

namespace platform {

namespace {

// The font's size and baseline in a console row, chosen by the legibility benchmark
// (docs/legibility.md). VGA: the signs above the headline keep their rows under the row's
// top and the lowest tips of the signs below reach its last row. EGA's 14 rows are too few
// for the same letters with every sign: there the signs are drawn closer to the letters, so
// that nothing of a row reaches its last pixel row and the hooks of one row never touch the
// signs below the row above it (tests/hindi_font_test.cpp measures every syllable of the
// chart).
struct RowFit {
  double width, height;  // the face's pixel size across and up (26.6 fractions allowed)
  int baseline;          // pixel rows from the row's top
  // The zones outside the letters' bodies, as the font draws them at this size (rows above
  // the headline, rows below the baseline) and as many rows as the console row keeps for
  // each: a zone kept in fewer rows has neighbouring rows drawn into one, the stronger pixel
  // winning, as a hinter moves the marks towards the body.
  int headline;          // rows of the body above the baseline
  int above, kept_above;
  int below, kept_below;
};
RowFit fit(int cell_height) {
  // At 13 pixels the body of the letters is 8 rows, the signs above it reach 4 rows higher
  // and those below 4 rows lower (ि ी े ॉ; ु ू ृ). VGA's 16 rows hold all of it; on EGA the
  // signs keep 3 rows above and 2 below, and the row's last pixel row stays empty.
  if (cell_height <= 14) return {13, 13, 11, 8, 4, 3, 4, 2};
  return {13, 13, 12, 8, 4, 4, 4, 4};
}

// Where a pixel row of the font's drawing, `source` rows below the baseline (negative above
// it), lands in the console row, in rows below the baseline.
int folded_row(const RowFit& f, int source) {
  if (source < -f.headline) {
    const int d = -f.headline - source;  // 1 for the first row above the headline
    return -f.headline - std::min(f.kept_above, (d * f.kept_above + f.above - 1) / f.above);
  }
  if (source >= 0) {
    const int d = source + 1;  // 1 for the first row below the baseline
    return std::min(f.kept_below, (d * f.kept_below + f.below - 1) / f.below) - 1;
  }
  return source;
}

// Glyphs are rasterised anti-aliased and their coverage drawn in three steps: the text's
// colour where a pixel is mostly covered, its darker step (palette.h) at the edges, nothing
// where little is covered. A colour with no darker step is drawn one bit a pixel from the
// same coverage.
// The thresholds were chosen by the legibility benchmark, as were the font's own hints (the
// TrueType instructions, which keep the headline and stems on whole pixels).
constexpr int full_coverage = 160;
constexpr int edge_coverage = 64;
constexpr int half_coverage = 128;
constexpr FT_Int32 load_flags = FT_LOAD_DEFAULT;

// One rasterised glyph, one byte of coverage (0 to 255) a pixel.
struct Bitmap {
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<std::uint8_t> coverage;
};

// The luminance of a palette colour, enough to order two colours by brightness.
int luminance(std::uint8_t colour) {
  const Rgb& c = palette[colour & 15];
  return 299 * c.r + 587 * c.g + 114 * c.b;
}

// The colour of an edge of `ink` text on `paper`: the darker step where it lies between the
// two in brightness, else `ink` (one bit).
std::uint8_t edge_colour(std::uint8_t ink, std::uint8_t paper) {
  const std::uint8_t step = darker_step(ink);
  const int lo = std::min(luminance(ink), luminance(paper));
  const int hi = std::max(luminance(ink), luminance(paper));
  const int l = luminance(step);
  return step != ink && l > lo && l < hi ? step : ink;
}

// HarfBuzz asks for a glyph's advance at every shaping, and FreeType answers it by loading
// the glyph through the hinting interpreter: most of a word's cost. The advances are the same
// every time at one size, so each is asked for once: a font over the FreeType one for each
// width the face is set to, which keeps what its parent answered.
struct SizedFont {
  hb_font_t* font = nullptr;
  std::vector<hb_position_t> advances;  // by glyph index; unknown as `unknown`
  static constexpr hb_position_t unknown = INT32_MIN;

  static hb_position_t advance(hb_font_t* font, void* data, hb_codepoint_t glyph, void*) {
    auto& self = *static_cast<SizedFont*>(data);
    if (glyph >= self.advances.size())
      return hb_font_get_glyph_h_advance(hb_font_get_parent(font), glyph);
    hb_position_t& kept = self.advances[glyph];
    if (kept == unknown) kept = hb_font_get_glyph_h_advance(hb_font_get_parent(font), glyph);
    return kept;
  }
};

// The bound on the runs kept: a few thousand words of a console row.
constexpr std::size_t kept_run_bytes = 4u << 20;

}  // namespace

struct HindiFont::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* font = nullptr;
  hb_buffer_t* buffer = nullptr;
  RowFit row = {};
  int cell_height = 0;
  int x_size = 0;  // the face's width now in 1/64 pixels; squeezed text narrows it
  std::map<std::uint64_t, Bitmap> glyphs;  // by x size and glyph index
  hb_font_funcs_t* sized_funcs = nullptr;
  std::map<int, SizedFont> sized;          // by x size
  KeptRuns runs{kept_run_bytes};

  ~Impl() {
    for (auto& [size, f] : sized) hb_font_destroy(f.font);
    if (sized_funcs) hb_font_funcs_destroy(sized_funcs);
    if (buffer) hb_buffer_destroy(buffer);
    if (font) hb_font_destroy(font);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  // The natural width of the face, in 1/64 pixels.
  int natural_width() const { return static_cast<int>(row.width * 64 + 0.5); }

  void set_width(int size) {
    if (size == x_size) return;
    FT_Set_Char_Size(face, size, static_cast<FT_F26Dot6>(row.height * 64 + 0.5), 72, 72);
    hb_ft_font_changed(font);
    x_size = size;
  }

  // The font to shape with at the face's size now, made with that size's scale.
  hb_font_t* shaping_font() {
    SizedFont& f = sized[x_size];
    if (!f.font) {
      if (!sized_funcs) {
        sized_funcs = hb_font_funcs_create();
        hb_font_funcs_set_glyph_h_advance_func(sized_funcs, &SizedFont::advance, nullptr, nullptr);
        hb_font_funcs_make_immutable(sized_funcs);
      }
      f.advances.assign(static_cast<std::size_t>(std::max<FT_Long>(0, face->num_glyphs)),
                        SizedFont::unknown);
      f.font = hb_font_create_sub_font(font);
      hb_font_set_funcs(f.font, sized_funcs, &f, nullptr);
    }
    return f.font;
  }

  // Shapes `text` at the face's size now; gives the glyphs and the total advance in pixels.
  int shape(std::u32string_view text, unsigned& count, hb_glyph_info_t*& info,
            hb_glyph_position_t*& pos) {
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()),
                        static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_DEVANAGARI);
    hb_buffer_set_language(buffer, hb_language_from_string("hi", -1));
    hb_shape(shaping_font(), buffer, nullptr, 0);
    info = hb_buffer_get_glyph_infos(buffer, &count);
    pos = hb_buffer_get_glyph_positions(buffer, &count);
    hb_position_t width = 0;
    for (unsigned i = 0; i < count; ++i) width += pos[i].x_advance;
    return (width + 63) / 64;
  }

  const Bitmap& glyph(unsigned index) {
    const std::uint64_t key = (static_cast<std::uint64_t>(x_size) << 32) | index;
    auto found = glyphs.find(key);
    if (found != glyphs.end()) return found->second;
    Bitmap& b = glyphs[key];
    if (FT_Load_Glyph(face, index, load_flags) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
      return b;
    const FT_Bitmap& bm = face->glyph->bitmap;
    b.left = face->glyph->bitmap_left;
    b.top = face->glyph->bitmap_top;
    b.width = static_cast<int>(bm.width);
    b.rows = static_cast<int>(bm.rows);
    b.coverage.resize(static_cast<std::size_t>(b.width) * b.rows);
    for (int r = 0; r < b.rows; ++r)
      std::memcpy(b.coverage.data() + static_cast<std::size_t>(r) * b.width,
                  bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch, static_cast<std::size_t>(b.width));
    return b;
  }
};

HindiFont* HindiFont::for_rows(int cell_height) {
  static std::map<int, std::unique_ptr<HindiFont>> fonts;
  static bool missing = false;
  if (missing) return nullptr;
  auto found = fonts.find(cell_height);
  if (found != fonts.end()) return found->second.get();
  if (std::string why; !load_font_libraries(why)) {
    std::fprintf(stderr, "zarvik: %s; drawing it with the shell's glyphs\n",
                 why.c_str());
    missing = true;
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->cell_height = cell_height;
  impl->row = fit(cell_height);
  if (FT_Init_FreeType(&impl->library) != 0 ||
      FT_New_Face(impl->library, hindi_font_file, 0, &impl->face) != 0) {
    missing = true;
    return nullptr;
  }
  impl->font = hb_ft_font_create_referenced(impl->face);
  hb_ft_font_set_load_flags(impl->font, load_flags);
  impl->buffer = hb_buffer_create();
  impl->set_width(impl->natural_width());
  HindiFont* font = new HindiFont(impl.release());
  fonts[cell_height].reset(font);
  return font;
}

HindiFont::~HindiFont() { delete impl_; }

HindiFont::Extent HindiFont::extent(std::u32string_view text) {
  Impl& f = *impl_;
  f.set_width(f.natural_width());
  unsigned count;
  hb_glyph_info_t* info;
  hb_glyph_position_t* pos;
  Extent e;
  e.advance = f.shape(text, count, info, pos);
  bool inked = false;
  hb_position_t pen = 0;
  for (unsigned i = 0; i < count; ++i) {
    const Bitmap& b = f.glyph(info[i].codepoint);
    const int gx = (pen + pos[i].x_offset) / 64 + b.left;
    const int gy = f.row.baseline - pos[i].y_offset / 64 - b.top;
    pen += pos[i].x_advance;
    for (int r = 0; r < b.rows; ++r)
      for (int c = 0; c < b.width; ++c) {
        if (b.coverage[static_cast<std::size_t>(r) * b.width + c] < edge_coverage) continue;
        const int row = f.row.baseline + folded_row(f.row, gy + r - f.row.baseline);
        if (!inked) e.left = e.right = gx + c, e.top = e.bottom = row, inked = true;
        e.left = std::min(e.left, gx + c), e.right = std::max(e.right, gx + c + 1);
        e.top = std::min(e.top, row), e.bottom = std::max(e.bottom, row + 1);
      }
  }
  return e;
}

void HindiFont::draw(Framebuffer& fb, int x, int y, int width, std::u32string_view text,
                     std::uint8_t ink, std::uint8_t paper) {
  Impl& f = *impl_;
  f.set_width(f.natural_width());
  unsigned count;
  hb_glyph_info_t* info;
  hb_glyph_position_t* pos;
  const int natural = f.shape(text, count, info, pos);
  if (natural > width && width > 0) {
    // Narrower letters, the same height: the text keeps to the cells its columns own.
    f.set_width(std::max(64, f.natural_width() * width / natural));
    f.shape(text, count, info, pos);
  }
  const std::uint8_t edge = edge_colour(ink, paper);
  const int full = edge == ink ? half_coverage : full_coverage;
  const int least = edge == ink ? half_coverage : edge_coverage;
  const int x_begin = std::max(0, x), x_end = std::min(fb.width(), x + width);
  const int y_begin = std::max(0, y), y_end = std::min(fb.height(), y + f.cell_height);
  hb_position_t pen = 0;
  for (unsigned i = 0; i < count; ++i) {
    const Bitmap& b = f.glyph(info[i].codepoint);
    const int gx = x + (pen + pos[i].x_offset) / 64 + b.left;
    const int gy = y + f.row.baseline - pos[i].y_offset / 64 - b.top;
    for (int r = 0; r < b.rows; ++r) {
      const int py = y + f.row.baseline + folded_row(f.row, gy + r - y - f.row.baseline);
      if (py < y_begin || py >= y_end) continue;
      std::uint8_t* line = fb.row(py);
      const std::uint8_t* cover = b.coverage.data() + static_cast<std::size_t>(r) * b.width;
      for (int c = std::max(0, x_begin - gx); c < b.width && gx + c < x_end; ++c) {
        // Overlapping glyphs (a sign on its letter) keep the stronger of their two pixels.
        const int v = cover[c];
        if (v >= full) line[gx + c] = ink;
        else if (v >= least && line[gx + c] != ink) line[gx + c] = edge;
      }
    }
    pen += pos[i].x_advance;
  }
}

}  // namespace platform

namespace platform {

const std::uint8_t* HindiFont::coverage(std::u32string_view text, int cells) {
  Impl& f = *impl_;
  if (cells <= 0) return nullptr;
  if (const std::vector<std::uint8_t>* kept = f.runs.find(text, cells)) return kept->data();
  // From its first cell, as the command laid it out, so that the gaps between words are
  // the command's own; moved right only as far as its ink needs to stay inside its cells.
  const int room = cells * 8;
  const Extent e = extent(text);
  int left = 0;
  if (e.advance < room && e.left < e.right) {
    if (e.left < 0) left = -e.left;
    if (left + e.right > room) left = (room - e.advance) / 2;
    left = std::clamp(left, 0, room - e.advance);
  }
  // As draw() lays it out, into coverage instead of colours.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(room) * f.cell_height, 0);
  const int width = room - left;
  f.set_width(f.natural_width());
  unsigned count;
  hb_glyph_info_t* info;
  hb_glyph_position_t* pos;
  const int natural = f.shape(text, count, info, pos);
  if (natural > width && width > 0) {
    f.set_width(std::max(64, f.natural_width() * width / natural));
    f.shape(text, count, info, pos);
  }
  hb_position_t pen = 0;
  for (unsigned i = 0; i < count; ++i) {
    const Bitmap& b = f.glyph(info[i].codepoint);
    const int gx = left + (pen + pos[i].x_offset) / 64 + b.left;
    const int gy = f.row.baseline - pos[i].y_offset / 64 - b.top;
    for (int r = 0; r < b.rows; ++r) {
      const int py = f.row.baseline + folded_row(f.row, gy + r - f.row.baseline);
      if (py < 0 || py >= f.cell_height) continue;
      std::uint8_t* line = &out[static_cast<std::size_t>(py) * room];
      const std::uint8_t* cover = b.coverage.data() + static_cast<std::size_t>(r) * b.width;
      for (int c = std::max(0, left - gx); c < b.width && gx + c < room; ++c)
        line[gx + c] = std::max(line[gx + c], cover[c]);
    }
    pen += pos[i].x_advance;
  }
  return f.runs.keep(text, cells, std::move(out)).data();
}

void HindiFont::colour(const std::uint8_t* coverage, int width, std::uint8_t ink,
                       std::uint8_t paper, std::uint8_t* out) {
  // The stronger of overlapping glyphs' pixels wins in draw(), which is what the kept
  // coverage's greatest gives.
  const std::uint8_t edge = edge_colour(ink, paper);
  const int full = edge == ink ? half_coverage : full_coverage;
  const int least = edge == ink ? half_coverage : edge_coverage;
  for (int i = 0; i < width; ++i) {
    const int v = coverage[i];
    out[i] = v >= full ? ink : v >= least ? edge : paper;
  }
}

}  // namespace platform
