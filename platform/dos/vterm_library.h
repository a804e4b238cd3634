#pragma once
// libvterm, loaded when the first command runs in graphics mode rather than with the
// program. Every call of it in command_terminal.cpp goes through a pointer that
// load_vterm() fills; the names below stand for those pointers, so the code reads as plain
// libvterm.
#include <vterm.h>

#include <string>

namespace dos {

// Loads libvterm and finds each function, once; false with why when it cannot be (and then
// for the rest of the run). Not thread-safe: called before a command's terminal is made.
bool load_vterm(std::string& why);

}  // namespace dos

#define ZARVIK_VTERM_FUNCTIONS(X) \
  X(vterm_get_size) \
  X(vterm_input_write) \
  X(vterm_keyboard_end_paste) \
  X(vterm_keyboard_key) \
  X(vterm_keyboard_start_paste) \
  X(vterm_keyboard_unichar) \
  X(vterm_mouse_button) \
  X(vterm_mouse_move) \
  X(vterm_new) \
  X(vterm_obtain_state) \
  X(vterm_output_set_callback) \
  X(vterm_set_size) \
  X(vterm_set_utf8) \
  X(vterm_state_convert_color_to_rgb) \
  X(vterm_state_get_cursorpos) \
  X(vterm_state_reset) \
  X(vterm_state_set_callbacks)

#define ZARVIK_VTERM_POINTER(name) extern decltype(&::name) zarvik_##name;
ZARVIK_VTERM_FUNCTIONS(ZARVIK_VTERM_POINTER)
#undef ZARVIK_VTERM_POINTER

#ifndef ZARVIK_VTERM_LOADER
#define vterm_get_size zarvik_vterm_get_size
#define vterm_input_write zarvik_vterm_input_write
#define vterm_keyboard_end_paste zarvik_vterm_keyboard_end_paste
#define vterm_keyboard_key zarvik_vterm_keyboard_key
#define vterm_keyboard_start_paste zarvik_vterm_keyboard_start_paste
#define vterm_keyboard_unichar zarvik_vterm_keyboard_unichar
#define vterm_mouse_button zarvik_vterm_mouse_button
#define vterm_mouse_move zarvik_vterm_mouse_move
#define vterm_new zarvik_vterm_new
#define vterm_obtain_state zarvik_vterm_obtain_state
#define vterm_output_set_callback zarvik_vterm_output_set_callback
#define vterm_set_size zarvik_vterm_set_size
#define vterm_set_utf8 zarvik_vterm_set_utf8
#define vterm_state_convert_color_to_rgb zarvik_vterm_state_convert_color_to_rgb
#define vterm_state_get_cursorpos zarvik_vterm_state_get_cursorpos
#define vterm_state_reset zarvik_vterm_state_reset
#define vterm_state_set_callbacks zarvik_vterm_state_set_callbacks
#endif
