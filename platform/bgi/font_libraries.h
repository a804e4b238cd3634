#pragma once
// HarfBuzz and FreeType, loaded when a command's output first has Devanagari to draw rather
// than with the program: with the libraries they bring (glib, graphite2, brotli) they are
// most of what a run would map otherwise. Every call of theirs in hindi_font.cpp goes
// through a pointer that load_font_libraries() fills; the names below stand for those
// pointers, so the code reads as plain HarfBuzz and FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <string>

namespace platform {

// Loads both and finds each function, once; false with why when they cannot be (and then
// for the rest of the run). Not thread-safe: called where the font is first wanted.
bool load_font_libraries(std::string& why);

}  // namespace platform

#define ZARVIK_HARFBUZZ_FUNCTIONS(X) \
  X(hb_buffer_add_utf32) \
  X(hb_buffer_clear_contents) \
  X(hb_buffer_create) \
  X(hb_buffer_destroy) \
  X(hb_buffer_get_glyph_infos) \
  X(hb_buffer_get_glyph_positions) \
  X(hb_buffer_set_direction) \
  X(hb_buffer_set_language) \
  X(hb_buffer_set_script) \
  X(hb_font_destroy) \
  X(hb_font_create_sub_font) \
  X(hb_font_funcs_create) \
  X(hb_font_funcs_destroy) \
  X(hb_font_funcs_make_immutable) \
  X(hb_font_funcs_set_glyph_h_advance_func) \
  X(hb_font_get_glyph_h_advance) \
  X(hb_font_get_parent) \
  X(hb_font_set_funcs) \
  X(hb_ft_font_changed) \
  X(hb_ft_font_create_referenced) \
  X(hb_ft_font_set_load_flags) \
  X(hb_language_from_string) \
  X(hb_shape)

#define ZARVIK_FREETYPE_FUNCTIONS(X) \
  X(FT_Done_Face) \
  X(FT_Done_FreeType) \
  X(FT_Init_FreeType) \
  X(FT_Load_Glyph) \
  X(FT_New_Face) \
  X(FT_Render_Glyph) \
  X(FT_Set_Char_Size)

#define ZARVIK_FONT_POINTER(name) extern decltype(&::name) zarvik_##name;
ZARVIK_HARFBUZZ_FUNCTIONS(ZARVIK_FONT_POINTER)
ZARVIK_FREETYPE_FUNCTIONS(ZARVIK_FONT_POINTER)
#undef ZARVIK_FONT_POINTER

#ifndef ZARVIK_FONT_LOADER
#define hb_buffer_add_utf32 zarvik_hb_buffer_add_utf32
#define hb_buffer_clear_contents zarvik_hb_buffer_clear_contents
#define hb_buffer_create zarvik_hb_buffer_create
#define hb_buffer_destroy zarvik_hb_buffer_destroy
#define hb_buffer_get_glyph_infos zarvik_hb_buffer_get_glyph_infos
#define hb_buffer_get_glyph_positions zarvik_hb_buffer_get_glyph_positions
#define hb_buffer_set_direction zarvik_hb_buffer_set_direction
#define hb_buffer_set_language zarvik_hb_buffer_set_language
#define hb_buffer_set_script zarvik_hb_buffer_set_script
#define hb_font_destroy zarvik_hb_font_destroy
#define hb_font_create_sub_font zarvik_hb_font_create_sub_font
#define hb_font_funcs_create zarvik_hb_font_funcs_create
#define hb_font_funcs_destroy zarvik_hb_font_funcs_destroy
#define hb_font_funcs_make_immutable zarvik_hb_font_funcs_make_immutable
#define hb_font_funcs_set_glyph_h_advance_func zarvik_hb_font_funcs_set_glyph_h_advance_func
#define hb_font_get_glyph_h_advance zarvik_hb_font_get_glyph_h_advance
#define hb_font_get_parent zarvik_hb_font_get_parent
#define hb_font_set_funcs zarvik_hb_font_set_funcs
#define hb_ft_font_changed zarvik_hb_ft_font_changed
#define hb_ft_font_create_referenced zarvik_hb_ft_font_create_referenced
#define hb_ft_font_set_load_flags zarvik_hb_ft_font_set_load_flags
#define hb_language_from_string zarvik_hb_language_from_string
#define hb_shape zarvik_hb_shape
#define FT_Done_Face zarvik_FT_Done_Face
#define FT_Done_FreeType zarvik_FT_Done_FreeType
#define FT_Init_FreeType zarvik_FT_Init_FreeType
#define FT_Load_Glyph zarvik_FT_Load_Glyph
#define FT_New_Face zarvik_FT_New_Face
#define FT_Render_Glyph zarvik_FT_Render_Glyph
#define FT_Set_Char_Size zarvik_FT_Set_Char_Size
#endif
