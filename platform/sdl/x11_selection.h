#pragma once
// The X clipboard or primary selection as the bytes it holds. SDL hands a paste over as a C
// string, so everything after a NUL in it would be lost; on X11 the selection is asked for
// here instead, with its length, over a connection of its own.
//
// That connection and the window the answers go to are kept for the whole run: an owner that
// answers late (or a large answer still coming in pieces) writes into a window that still
// exists, where a destroyed one would make the owner fail with BadWindow. The owner may be
// the shell's own window (SDL's clipboard window owns what was selected or copied there): so
// that SDL can answer meanwhile, `meanwhile` is called while the answer is awaited, and pumps
// SDL's events.
#include <cstddef>
#include <functional>
#include <string>

namespace platform::sdl {

// A paste larger than this is refused: its keys would take minutes to type.
constexpr std::size_t largest_paste = 1u << 20;

struct SelectionText {
  enum class Outcome {
    read,       // `text` is the selection's UTF-8 (NULs and all)
    not_read,   // SDL is not on X11, nobody owns the selection, no owner answered within a
                // second, or the text is not there as UTF-8: the caller takes SDL's
    too_large,  // more than largest_paste: nothing is pasted
  };
  Outcome outcome = Outcome::not_read;
  std::string text;
};

// Large selections come in pieces (INCR), each taken as it comes.
SelectionText read_x11_selection(bool primary, const std::function<void()>& meanwhile);

}  // namespace platform::sdl
