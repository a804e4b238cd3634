#pragma once
// libchafa (with the libglib it brings) and libtermkey, loaded when the terminal backend
// takes a terminal over rather than with the program: a run in the window or without one
// never maps them. Every call of theirs in this room goes through a pointer that
// load_terminal_libraries() fills; the names below stand for those pointers, so the code
// reads as plain chafa and termkey. terminfo's are in terminfo_library.h, kept apart
// because its header defines a macro for every capability's name.
#include <chafa.h>
#include <termkey.h>

#include <string>

namespace platform::terminal {

// Loads the terminal's libraries and finds each function, once; false with why (which
// library or function is missing, as the loader says) when it cannot. Not thread-safe:
// called from the shell's thread before any of the room's drawing or key work starts.
bool load_terminal_libraries(std::string& why);

// The same, for code that may run before the backend has loaded them (a Painter or a
// KeyDecoder made on its own): throws std::runtime_error with why when they cannot load.
void require_terminal_libraries();

}  // namespace platform::terminal

#define ZARVIK_CHAFA_FUNCTIONS(X) \
  X(chafa_canvas_config_new) \
  X(chafa_canvas_config_set_canvas_mode) \
  X(chafa_canvas_config_set_cell_geometry) \
  X(chafa_canvas_config_set_color_extractor) \
  X(chafa_canvas_config_set_dither_mode) \
  X(chafa_canvas_config_set_geometry) \
  X(chafa_canvas_config_set_pixel_mode) \
  X(chafa_canvas_config_set_preprocessing_enabled) \
  X(chafa_canvas_config_set_symbol_map) \
  X(chafa_canvas_config_unref) \
  X(chafa_canvas_draw_all_pixels) \
  X(chafa_canvas_get_char_at) \
  X(chafa_canvas_get_raw_colors_at) \
  X(chafa_canvas_new) \
  X(chafa_canvas_print) \
  X(chafa_canvas_set_char_at) \
  X(chafa_canvas_set_raw_colors_at) \
  X(chafa_canvas_unref) \
  X(chafa_get_n_threads) \
  X(chafa_set_n_threads) \
  X(chafa_symbol_map_add_by_range) \
  X(chafa_symbol_map_add_by_tags) \
  X(chafa_symbol_map_new) \
  X(chafa_symbol_map_unref) \
  X(chafa_term_db_detect) \
  X(chafa_term_db_get_default) \
  X(chafa_term_db_get_fallback_info) \
  X(chafa_term_info_have_seq) \
  X(chafa_term_info_ref) \
  X(chafa_term_info_supplement) \
  X(chafa_term_info_unref) \
  X(g_base64_encode) \
  X(g_free) \
  X(g_string_free)

#define ZARVIK_TERMKEY_FUNCTIONS(X) \
  X(termkey_destroy) \
  X(termkey_get_buffer_remaining) \
  X(termkey_get_buffer_size) \
  X(termkey_get_canonflags) \
  X(termkey_get_waittime) \
  X(termkey_getkey) \
  X(termkey_getkey_force) \
  X(termkey_interpret_csi) \
  X(termkey_new_abstract) \
  X(termkey_push_bytes) \
  X(termkey_set_buffer_size) \
  X(termkey_set_canonflags)

#define ZARVIK_TERMINAL_POINTER(name) extern decltype(&::name) zarvik_##name;
ZARVIK_CHAFA_FUNCTIONS(ZARVIK_TERMINAL_POINTER)
ZARVIK_TERMKEY_FUNCTIONS(ZARVIK_TERMINAL_POINTER)
#undef ZARVIK_TERMINAL_POINTER

#ifndef ZARVIK_TERMINAL_LOADER
#define chafa_canvas_config_new zarvik_chafa_canvas_config_new
#define chafa_canvas_config_set_canvas_mode zarvik_chafa_canvas_config_set_canvas_mode
#define chafa_canvas_config_set_cell_geometry zarvik_chafa_canvas_config_set_cell_geometry
#define chafa_canvas_config_set_color_extractor zarvik_chafa_canvas_config_set_color_extractor
#define chafa_canvas_config_set_dither_mode zarvik_chafa_canvas_config_set_dither_mode
#define chafa_canvas_config_set_geometry zarvik_chafa_canvas_config_set_geometry
#define chafa_canvas_config_set_pixel_mode zarvik_chafa_canvas_config_set_pixel_mode
#define chafa_canvas_config_set_preprocessing_enabled zarvik_chafa_canvas_config_set_preprocessing_enabled
#define chafa_canvas_config_set_symbol_map zarvik_chafa_canvas_config_set_symbol_map
#define chafa_canvas_config_unref zarvik_chafa_canvas_config_unref
#define chafa_canvas_draw_all_pixels zarvik_chafa_canvas_draw_all_pixels
#define chafa_canvas_get_char_at zarvik_chafa_canvas_get_char_at
#define chafa_canvas_get_raw_colors_at zarvik_chafa_canvas_get_raw_colors_at
#define chafa_canvas_new zarvik_chafa_canvas_new
#define chafa_canvas_print zarvik_chafa_canvas_print
#define chafa_canvas_set_char_at zarvik_chafa_canvas_set_char_at
#define chafa_canvas_set_raw_colors_at zarvik_chafa_canvas_set_raw_colors_at
#define chafa_canvas_unref zarvik_chafa_canvas_unref
#define chafa_get_n_threads zarvik_chafa_get_n_threads
#define chafa_set_n_threads zarvik_chafa_set_n_threads
#define chafa_symbol_map_add_by_range zarvik_chafa_symbol_map_add_by_range
#define chafa_symbol_map_add_by_tags zarvik_chafa_symbol_map_add_by_tags
#define chafa_symbol_map_new zarvik_chafa_symbol_map_new
#define chafa_symbol_map_unref zarvik_chafa_symbol_map_unref
#define chafa_term_db_detect zarvik_chafa_term_db_detect
#define chafa_term_db_get_default zarvik_chafa_term_db_get_default
#define chafa_term_db_get_fallback_info zarvik_chafa_term_db_get_fallback_info
#define chafa_term_info_have_seq zarvik_chafa_term_info_have_seq
#define chafa_term_info_ref zarvik_chafa_term_info_ref
#define chafa_term_info_supplement zarvik_chafa_term_info_supplement
#define chafa_term_info_unref zarvik_chafa_term_info_unref
#define g_base64_encode zarvik_g_base64_encode
#define g_free zarvik_g_free
#define g_string_free zarvik_g_string_free
#define termkey_destroy zarvik_termkey_destroy
#define termkey_get_buffer_remaining zarvik_termkey_get_buffer_remaining
#define termkey_get_buffer_size zarvik_termkey_get_buffer_size
#define termkey_get_canonflags zarvik_termkey_get_canonflags
#define termkey_get_waittime zarvik_termkey_get_waittime
#define termkey_getkey zarvik_termkey_getkey
#define termkey_getkey_force zarvik_termkey_getkey_force
#define termkey_interpret_csi zarvik_termkey_interpret_csi
#define termkey_new_abstract zarvik_termkey_new_abstract
#define termkey_push_bytes zarvik_termkey_push_bytes
#define termkey_set_buffer_size zarvik_termkey_set_buffer_size
#define termkey_set_canonflags zarvik_termkey_set_canonflags
#endif
