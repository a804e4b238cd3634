#pragma once
// terminfo's functions, loaded with the terminal's other libraries (terminal_libraries.h),
// for the one file that reads capabilities. Its header defines a macro for every
// capability's name (`bell`, `lines`, `columns`), so it is included nowhere else.
#include <term.h>

#include "platform/terminal/terminal_libraries.h"

#define ZARVIK_TERMINFO_FUNCTIONS(X) \
  X(del_curterm) \
  X(set_curterm) \
  X(setupterm) \
  X(tigetnum) \
  X(tigetstr)

#define ZARVIK_TERMINFO_POINTER(name) extern decltype(&::name) zarvik_##name;
ZARVIK_TERMINFO_FUNCTIONS(ZARVIK_TERMINFO_POINTER)
#undef ZARVIK_TERMINFO_POINTER

#ifndef ZARVIK_TERMINAL_LOADER
#define del_curterm zarvik_del_curterm
#define set_curterm zarvik_set_curterm
#define setupterm zarvik_setupterm
#define tigetnum zarvik_tigetnum
#define tigetstr zarvik_tigetstr
#endif
