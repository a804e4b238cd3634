#include "platform/bgi/hindi_font.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/bgi/font_libraries.h"
#include "platform/bgi/kept_runs.h"

namespace platform {

namespace {

// The font's size and baseline in a console row, chosen by the legibility benchmark
// (docs/legibility.md): the signs above the headline keep their rows under the row's top;
// on EGA the lowest tip of a sign below the letters may be cut, which reads better than a
// smaller font.
struct RowFit {
  int pixel_size;
  int baseline;  // pixel rows from the row's top
};
RowFit fit(int cell_height) {
  if (cell_height <= 14) return {12, 12};
  return {13, 12};
}

// One rasterised glyph, one byte a pixel: how much of it the glyph covers (0 or 255 in
// FreeType's one-bit rendering).
struct Bitmap {
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<std::uint8_t> bits;
};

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
  hb_font_t* font = nullptr;  // FreeType's own
  hb_font_funcs_t* sized_funcs = nullptr;
  hb_buffer_t* buffer = nullptr;
  RowFit row = {};
  int cell_height = 0;
  int x_size = 0;  // the face's width in pixels now; squeezed text narrows it
  std::map<std::uint64_t, Bitmap> glyphs;  // by x size and glyph index
  std::map<int, SizedFont> sized;          // by x size
  KeptRuns runs{kept_run_bytes};
  std::vector<std::uint8_t> scratch;

  ~Impl() {
    for (auto& [size, f] : sized) hb_font_destroy(f.font);
    if (sized_funcs) hb_font_funcs_destroy(sized_funcs);
    if (buffer) hb_buffer_destroy(buffer);
    if (font) hb_font_destroy(font);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  void set_width(int size) {
    if (size == x_size) return;
    FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(size), static_cast<FT_UInt>(row.pixel_size));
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
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
      return b;
    const FT_Bitmap& bm = face->glyph->bitmap;
    b.left = face->glyph->bitmap_left;
    b.top = face->glyph->bitmap_top;
    b.width = static_cast<int>(bm.width);
    b.rows = static_cast<int>(bm.rows);
    b.bits.assign(static_cast<std::size_t>(b.width) * b.rows, 0);
    for (int r = 0; r < b.rows; ++r)
      for (int c = 0; c < b.width; ++c)
        b.bits[static_cast<std::size_t>(r) * b.width + c] =
            ((bm.buffer[r * bm.pitch + c / 8] >> (7 - c % 8)) & 1) ? 255 : 0;
    return b;
  }

  // `text` laid into `cells` cells, as coverage: centred when narrower, squeezed when wider.
  std::vector<std::uint8_t> lay_out(std::u32string_view text, int cells) {
    const int room = cells * 8;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(room) * cell_height, 0);
    set_width(row.pixel_size);
    unsigned count;
    hb_glyph_info_t* info;
    hb_glyph_position_t* pos;
    const int natural = shape(text, count, info, pos);
    const int left = natural < room ? (room - natural) / 2 : 0;
    const int width = room - left;
    if (natural > width && width > 0) {
      // Narrower letters, the same height: the text keeps to the cells its columns own.
      set_width(std::max(1, row.pixel_size * width / natural));
      shape(text, count, info, pos);
    }
    hb_position_t pen = 0;
    for (unsigned i = 0; i < count; ++i) {
      const Bitmap& b = glyph(info[i].codepoint);
      const int gx = left + (pen + pos[i].x_offset) / 64 + b.left;
      const int gy = row.baseline - pos[i].y_offset / 64 - b.top;
      for (int r = 0; r < b.rows; ++r) {
        const int py = gy + r;
        if (py < 0 || py >= cell_height) continue;
        std::uint8_t* line = &out[static_cast<std::size_t>(py) * room];
        for (int c = 0; c < b.width; ++c) {
          const int px = gx + c;
          const std::uint8_t cover = b.bits[static_cast<std::size_t>(r) * b.width + c];
          if (px >= left && px < room && cover) line[px] = std::max(line[px], cover);
        }
      }
      pen += pos[i].x_advance;
    }
    return out;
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
  hb_ft_font_set_load_flags(impl->font, FT_LOAD_TARGET_MONO);
  impl->buffer = hb_buffer_create();
  impl->set_width(impl->row.pixel_size);
  HindiFont* font = new HindiFont(impl.release());
  fonts[cell_height].reset(font);
  return font;
}

HindiFont::~HindiFont() { delete impl_; }

int HindiFont::measure(std::u32string_view text) {
  impl_->set_width(impl_->row.pixel_size);
  unsigned count;
  hb_glyph_info_t* info;
  hb_glyph_position_t* pos;
  return impl_->shape(text, count, info, pos);
}

const std::uint8_t* HindiFont::coverage(std::u32string_view text, int cells) {
  Impl& f = *impl_;
  if (cells <= 0) return nullptr;
  if (const std::vector<std::uint8_t>* kept = f.runs.find(text, cells)) return kept->data();
  return f.runs.keep(text, cells, f.lay_out(text, cells)).data();
}

}  // namespace platform
